#include "web/html_view.h"

#include "web/url_policy.h"

#include <QStackedLayout>
#include <QUrl>

#include <mutex>
#include <vector>

#ifdef SB_HAVE_WEBENGINE
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#else
#include <QTextBrowser>
#endif

#ifdef SB_HAVE_WEBENGINE
// Qt's global share context, which the web engine's own start-up uses too.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE
#endif

namespace sb::web {

// The folders the page on show may read files from; the engine asks from
// its own threads.
struct HtmlView::ReadableFolders {
    std::mutex mutex;
    std::filesystem::path dataFolder;
    std::filesystem::path pageFolder;

    bool mayRead(const std::filesystem::path& file) {
        std::lock_guard lock(mutex);
        std::vector<std::filesystem::path> roots;
        if (!dataFolder.empty()) roots.push_back(dataFolder);
        if (!pageFolder.empty()) roots.push_back(pageFolder);
        return ViewMayReadFile(file, roots);
    }
};

namespace {

#ifdef SB_HAVE_WEBENGINE
// Stands in for the global share context from start-up until the first
// browser: never created, so it opens no driver.
QOpenGLContext* startUpPlaceholder = nullptr;

QOpenGLContext* ownShareContext = nullptr;

// Runs while the application is closing, before the window system goes
// (the engine's own context is gone by then: its clean-up was added later).
void DeleteShareContext() {
    if (qt_gl_global_share_context() == ownShareContext) qt_gl_set_global_share_context(nullptr);
    delete ownShareContext;
    ownShareContext = nullptr;
}

// The real share context, made just before the first browser, as Qt would
// have made it at start-up.
void EnsureShareContext() {
    QOpenGLContext* current = qt_gl_global_share_context();
    if (current && current != startUpPlaceholder) return;
    ownShareContext = new QOpenGLContext;
    ownShareContext->setFormat(QSurfaceFormat::defaultFormat());
    // Without OpenGL the engine draws in software; it says so itself.
    ownShareContext->create();
    qt_gl_set_global_share_context(ownShareContext);
    qAddPostRoutine(DeleteShareContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    delete startUpPlaceholder;
    startUpPlaceholder = nullptr;
}
#endif

QUrl LocalUrl(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

#ifdef SB_HAVE_WEBENGINE
// Blocks every request that would leave the machine, and every local file
// outside the folders the page may read.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    LocalOnlyInterceptor(std::shared_ptr<HtmlView::ReadableFolders> folders, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), folders_(std::move(folders)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QByteArray scheme = url.scheme().toUtf8();
        if (!ViewMayLoadScheme(std::string_view(scheme.constData(), static_cast<std::size_t>(scheme.size())))) {
            info.block(true);
            return;
        }
        if (url.isLocalFile() && !folders_->mayRead(std::filesystem::path(url.toLocalFile().toStdString())))
            info.block(true);
    }

private:
    std::shared_ptr<HtmlView::ReadableFolders> folders_;
};
#else
// Without the web engine the text browser loads the page's pictures itself:
// it too reads local files only where the page may.
class LocalTextBrowser : public QTextBrowser {
public:
    LocalTextBrowser(std::shared_ptr<HtmlView::ReadableFolders> folders, QWidget* parent)
        : QTextBrowser(parent), folders_(std::move(folders)) {}
    QVariant loadResource(int type, const QUrl& name) override {
        const QUrl url = source().resolved(name);
        if (!url.isLocalFile() || !folders_->mayRead(std::filesystem::path(url.toLocalFile().toStdString())))
            return {};
        return QTextBrowser::loadResource(type, name);
    }

private:
    std::shared_ptr<HtmlView::ReadableFolders> folders_;
};
#endif

}  // namespace

HtmlView::HtmlView(QWidget* parent) : QWidget(parent), folders_(std::make_shared<ReadableFolders>()) {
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

void HtmlView::deferEngineStartUp() {
#ifdef SB_HAVE_WEBENGINE
    // The web engine's library asks for a global OpenGL share context when
    // the application starts (so does Qt with AA_ShareOpenGLContexts): that
    // loads the GL driver, about 55 MB and 0.2 s, at every start, although
    // most sessions never show the HTML tab. Both skip it while a share
    // context is set; the placeholder is replaced by EnsureShareContext.
    if (startUpPlaceholder || QCoreApplication::instance()) return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    startUpPlaceholder = new QOpenGLContext;
    qt_gl_set_global_share_context(startUpPlaceholder);
#endif
}

bool HtmlView::isCreated() const { return view_ != nullptr; }

void HtmlView::ensureBrowser() {
    if (view_) return;
#ifdef SB_HAVE_WEBENGINE
    EnsureShareContext();
    // An off-the-record profile of our own: no cookies or cache on disk, and
    // the interceptor applies to this view only.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setUrlRequestInterceptor(new LocalOnlyInterceptor(folders_, profile_));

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
    view_ = new LocalTextBrowser(folders_, this);
    view_->setOpenLinks(false);
    view_->setOpenExternalLinks(false);
    connect(view_, &QTextBrowser::sourceChanged, this, [this] { emit loadFinished(true); });
#endif
    layout_->addWidget(view_);
}

void HtmlView::setDataFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(folders_->mutex);
    folders_->dataFolder = std::filesystem::absolute(folder);
}

void HtmlView::navigate(const std::filesystem::path& file) {
    {
        std::lock_guard lock(folders_->mutex);
        folders_->pageFolder = std::filesystem::absolute(file).parent_path();
    }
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
