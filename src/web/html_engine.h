#pragma once
// The browser behind the HTML tab, as the program sees it. The web engine
// lives in a library of its own (kHtmlEnginePlugin, next to the program) that
// is opened the first time the tab shows a page: linked into the program, Qt
// WebEngine and the Quick, Qml and OpenGL libraries it brings cost every start
// some ninety shared objects and about 18 MB, also for a session that never
// shows a web page.
#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace sb::web {

class HtmlEngine {
public:
    virtual ~HtmlEngine() = default;
    // The browser widget (a child of the parent given at creation).
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void setHtml(const QString& html) = 0;
    virtual QString title() const = 0;
};

struct HtmlEngineCallbacks {
    std::function<void(bool ok)> loadFinished;
    // Whether the page may load this address; every other request is blocked.
    std::function<bool(const QUrl& url)> mayLoad;
};

// The plugin's one entry point, `extern "C"`; nullptr when the engine cannot start.
using CreateHtmlEngineFunction = HtmlEngine* (*)(QWidget* parent, const HtmlEngineCallbacks& callbacks);
inline constexpr const char* kCreateHtmlEngineSymbol = "sb_create_html_engine";
inline constexpr const char* kHtmlEnginePlugin = "scrapbinder-webengine.so";

}  // namespace sb::web
