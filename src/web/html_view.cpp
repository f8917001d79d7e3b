#include "web/html_view.h"

#include "web/html_engine.h"
#include "web/url_policy.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QUrl>

#include <dlfcn.h>

#include <mutex>
#include <vector>

// Qt's global share context, which the web engine's own start-up uses too.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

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

QUrl LocalUrl(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

// Blocks every request that would leave the machine, and every local file
// outside the folders the page may read.
bool MayLoad(HtmlView::ReadableFolders& folders, const QUrl& url) {
    const QByteArray scheme = url.scheme().toUtf8();
    if (!ViewMayLoadScheme(std::string_view(scheme.constData(), static_cast<std::size_t>(scheme.size()))))
        return false;
    return !url.isLocalFile() || folders.mayRead(std::filesystem::path(url.toLocalFile().toStdString()));
}

// The text browser loads the page's pictures itself: it too reads local
// files only where the page may.
class LocalTextBrowser : public QTextBrowser {
public:
    LocalTextBrowser(std::function<bool(const QUrl&)> mayLoad, QWidget* parent)
        : QTextBrowser(parent), mayLoad_(std::move(mayLoad)) {}
    QVariant loadResource(int type, const QUrl& name) override {
        const QUrl url = source().resolved(name);
        if (!url.isLocalFile() || !mayLoad_(url)) return {};
        return QTextBrowser::loadResource(type, name);
    }

private:
    std::function<bool(const QUrl&)> mayLoad_;
};

// Where the web engine's plugin is missing: local pages as plain rich text.
class TextBrowserEngine : public HtmlEngine {
public:
    TextBrowserEngine(QWidget* parent, const HtmlEngineCallbacks& callbacks)
        : view_(new LocalTextBrowser(callbacks.mayLoad, parent)) {
        view_->setOpenLinks(false);
        view_->setOpenExternalLinks(false);
        if (callbacks.loadFinished)
            QObject::connect(view_, &QTextBrowser::sourceChanged, view_, [done = callbacks.loadFinished] { done(true); });
    }
    ~TextBrowserEngine() override { delete view_; }
    QWidget* widget() override { return view_; }
    void load(const QUrl& url) override { view_->setSource(url, QTextDocument::HtmlResource); }
    void reload() override { view_->reload(); }
    void stop() override {}
    void setHtml(const QString& html) override { view_->setHtml(html); }
    QString title() const override { return view_->documentTitle(); }

private:
    QTextBrowser* view_;
};

// The plugin lies next to the program (and next to the tests' programs in a
// build). It stays loaded: the browser's code lives in it.
CreateHtmlEngineFunction LoadEnginePlugin() {
    static CreateHtmlEngineFunction create = [] () -> CreateHtmlEngineFunction {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return nullptr;
        const std::filesystem::path plugin = self.parent_path() / kHtmlEnginePlugin;
        void* handle = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qWarning("Scrapbinder: the web engine cannot be loaded (%s); the HTML tab shows pages as plain rich text.",
                     ::dlerror());
            return nullptr;
        }
        return reinterpret_cast<CreateHtmlEngineFunction>(::dlsym(handle, kCreateHtmlEngineSymbol));
    }();
    return create;
}

}  // namespace

HtmlView::HtmlView(QWidget* parent) : QWidget(parent), folders_(std::make_shared<ReadableFolders>()) {
    layout_ = new QStackedLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

HtmlView::~HtmlView() {
    delete engine_;
    engine_ = nullptr;
}

bool HtmlView::hasWebEngine() {
#ifdef SB_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

void HtmlView::deferEngineStartUp() {
    // The web engine's library asks for a global OpenGL share context when
    // the application starts (so does Qt with AA_ShareOpenGLContexts): that
    // loads the GL driver, about 55 MB and 0.2 s, at every start, although
    // most sessions never show the HTML tab. Both skip it while a share
    // context is set; the placeholder is replaced by EnsureShareContext.
    if (startUpPlaceholder || QCoreApplication::instance()) return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    startUpPlaceholder = new QOpenGLContext;
    qt_gl_set_global_share_context(startUpPlaceholder);
}

bool HtmlView::isCreated() const { return engine_ != nullptr; }

void HtmlView::ensureBrowser() {
    if (engine_) return;
    HtmlEngineCallbacks callbacks;
    callbacks.loadFinished = [this](bool ok) { emit loadFinished(ok); };
    callbacks.mayLoad = [folders = folders_](const QUrl& url) { return MayLoad(*folders, url); };
    if (hasWebEngine()) {
        // Before the engine's library is opened: its start-up looks for it.
        EnsureShareContext();
        if (CreateHtmlEngineFunction create = LoadEnginePlugin()) engine_ = create(this, callbacks);
    }
    if (!engine_) engine_ = new TextBrowserEngine(this, callbacks);
    layout_->addWidget(engine_->widget());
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
    engine_->widget()->setVisible(true);
    engine_->load(LocalUrl(file));
}

void HtmlView::refresh() {
    if (engine_) engine_->reload();
}

void HtmlView::stop() {
    if (engine_) engine_->stop();
}

void HtmlView::clear() {
    if (engine_) engine_->setHtml(QString());
}

QString HtmlView::pageTitle() const { return engine_ ? engine_->title() : QString(); }

}  // namespace sb::web
