// The HTML tab's browser on Qt WebEngine, built as the plugin the program
// opens on first use (see web/html_engine.h). Copied pages are shown inert:
// no script runs, no plug-in loads, and every request the program's policy
// refuses is blocked.
#include "web/html_engine.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

using sb::web::HtmlEngineCallbacks;

class PolicyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    PolicyInterceptor(std::function<bool(const QUrl&)> mayLoad, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), mayLoad_(std::move(mayLoad)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!mayLoad_ || !mayLoad_(info.requestUrl())) info.block(true);
    }

private:
    std::function<bool(const QUrl&)> mayLoad_;
};

class WebEngineHtmlEngine : public sb::web::HtmlEngine {
public:
    WebEngineHtmlEngine(QWidget* parent, const HtmlEngineCallbacks& callbacks) {
        // An off-the-record profile of our own: no cookies or cache on disk,
        // and the interceptor applies to this view only.
        profile_ = new QWebEngineProfile(parent);
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile_->setUrlRequestInterceptor(new PolicyInterceptor(callbacks.mayLoad, profile_));

        QWebEngineSettings* settings = profile_->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);

        view_ = new QWebEngineView(parent);
        view_->setPage(new QWebEnginePage(profile_, view_));
        if (callbacks.loadFinished)
            QObject::connect(view_, &QWebEngineView::loadFinished, view_, callbacks.loadFinished);
    }
    ~WebEngineHtmlEngine() override {
        // The page must go before the profile it belongs to.
        delete view_;
        delete profile_;
    }

    QWidget* widget() override { return view_; }
    void load(const QUrl& url) override { view_->load(url); }
    void reload() override { view_->reload(); }
    void stop() override { view_->stop(); }
    void setHtml(const QString& html) override { view_->setHtml(html); }
    QString title() const override { return view_->title(); }

private:
    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* view_ = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) sb::web::HtmlEngine* sb_create_html_engine(
    QWidget* parent, const HtmlEngineCallbacks& callbacks) {
    return new WebEngineHtmlEngine(parent, callbacks);
}
