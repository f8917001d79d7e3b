#pragma once
// Runs a page grab off the main thread. Reading a few thousand cache entries
// takes long enough to be seen, so the window keeps repainting meanwhile
// with the busy cursor shown; keys and clicks wait until the grab is done,
// so the grab ends exactly as a grab on the main thread would.
#include "web/page_grab.h"

#include <string>

namespace sb::web {

struct GrabJob {
    GrabInput input;
    // The value of the caches setting in option.ini ("" means every
    // browser cache under the user's cache folder).
    std::string cacheSetting;
    std::string cacheRoot;  // the user's cache folder
};

// Runs the grab and returns when it is done.
GrabResult RunGrabWithBusyCursor(GrabJob job);

// The setting as option.ini in the data folder holds it.
std::string ReadCacheSetting(const std::filesystem::path& dataFolder);

}  // namespace sb::web
