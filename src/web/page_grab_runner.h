#pragma once
// Runs a page grab off the main thread. The window keeps repainting with the
// busy cursor shown. A grab that takes more than a moment (a cache of many
// thousand entries, a page of many references) shows a progress window with
// a "Stop" button, modal to the main window: Stop ends the grab at its next
// reference, and the page is saved with what was grabbed by then. Until that
// window shows, keys and clicks wait, so a short grab ends exactly as a grab
// on the main thread would.
#include "web/cache/url_cache.h"
#include "web/page_grab.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace sb::web {

struct GrabJob {
    GrabInput input;
    // The value of the caches setting in option.ini ("" means every
    // browser cache under the user's cache folder and the sandboxed
    // browsers' cache folders in the home folder).
    std::string cacheSetting;
    std::string cacheRoot;  // the user's cache folder
    std::string home;       // the user's home folder
    // When set, opens the caches instead of the setting (on the worker).
    std::function<std::unique_ptr<cache::UrlCache>()> openCaches;
};

// The title and the button of the progress window.
inline constexpr const char* kGrabProgressText = "Grabbing the web page from the browser caches...";
inline constexpr const char* kGrabStopButton = "Stop";

// Runs the grab and returns when it is done or stopped. `parent` is the
// window the progress window belongs to (may be null).
GrabResult RunGrab(GrabJob job, QWidget* parent);

// The setting as option.ini in the data folder holds it.
std::string ReadCacheSetting(const std::filesystem::path& dataFolder);

}  // namespace sb::web
