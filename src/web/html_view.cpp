#include "web/html_view.h"

#include "web/url_policy.h"

#include <QStackedLayout>
#include <QUrl>

#ifdef SB_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#else
#include <QTextBrowser>
#endif

namespace sb::web {

namespace {

QUrl LocalUrl(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

#ifdef SB_HAVE_WEBENGINE
// Blocks every request that would leave the machine.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QByteArray scheme = info.requestUrl().scheme().toUtf8();
        if (!ViewMayLoadScheme(std::string_view(scheme.constData(), static_cast<std::size_t>(scheme.size()))))
            info.block(true);
    }
};
#endif

}  // namespace

HtmlView::HtmlView(QWidget* parent) : QWidget(parent) {
    layout_ = new QStackedLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

HtmlView::~HtmlView() {
#ifdef SB_HAVE_WEBENGINE
    // The page must go before the profile it belongs to.
    delete view_;
    view_ = nullptr;
    delete profile_;
    profile_ = nullptr;
#endif
}

bool HtmlView::hasWebEngine() {
#ifdef SB_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

bool HtmlView::isCreated() const { return view_ != nullptr; }

void HtmlView::ensureBrowser() {
    if (view_) return;
#ifdef SB_HAVE_WEBENGINE
    // An off-the-record profile of our own: no cookies or cache on disk, and
    // the interceptor applies to this view only.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setUrlRequestInterceptor(new LocalOnlyInterceptor(profile_));

    QWebEngineSettings* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);

    view_ = new QWebEngineView(this);
    auto* page = new QWebEnginePage(profile_, view_);
    view_->setPage(page);
    connect(view_, &QWebEngineView::loadFinished, this, &HtmlView::loadFinished);
#else
    view_ = new QTextBrowser(this);
    view_->setOpenLinks(false);
    view_->setOpenExternalLinks(false);
    connect(view_, &QTextBrowser::sourceChanged, this, [this] { emit loadFinished(true); });
#endif
    layout_->addWidget(view_);
}

void HtmlView::navigate(const std::filesystem::path& file) {
    ensureBrowser();
    view_->setVisible(true);
#ifdef SB_HAVE_WEBENGINE
    view_->load(LocalUrl(file));
#else
    view_->setSource(LocalUrl(file), QTextDocument::HtmlResource);
#endif
}

void HtmlView::refresh() {
    if (!view_) return;
#ifdef SB_HAVE_WEBENGINE
    view_->reload();
#else
    view_->reload();
#endif
}

void HtmlView::stop() {
#ifdef SB_HAVE_WEBENGINE
    if (view_) view_->stop();
#endif
}

void HtmlView::clear() {
    if (!view_) return;
#ifdef SB_HAVE_WEBENGINE
    view_->setHtml(QString());
#else
    view_->clear();
#endif
}

QString HtmlView::pageTitle() const {
    if (!view_) return {};
#ifdef SB_HAVE_WEBENGINE
    return view_->title();
#else
    return view_->documentTitle();
#endif
}

}  // namespace sb::web
