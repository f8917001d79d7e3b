#pragma once
// The browser of the viewer's HTML tab. The web engine costs a few hundred
// megabytes, so it is created on first use, not with the window, from its
// plugin (web/html_engine.h); a plain text browser stands in where the plugin
// is missing. Copied pages are shown inert: no script runs, no plug-in loads,
// nothing is fetched from the network, and no local file is read but those
// in the folder of the page on show and in the data folder.
#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>

class QStackedLayout;

namespace sb::web {

class HtmlEngine;

class HtmlView : public QWidget {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);
    ~HtmlView() override;

    // The folder whose files every page may read besides its own folder's.
    void setDataFolder(const std::filesystem::path& folder);
    // Shows the local file (creating the browser on first use); a new call
    // replaces what is shown. The page may read the files of its folder.
    void navigate(const std::filesystem::path& file);
    void refresh();
    void stop();
    // Shows an empty page; does nothing before the browser exists.
    void clear();

    // Whether the browser has been created yet.
    bool isCreated() const;
    // Whether the program was built with the web engine's plugin (else the
    // browser is a plain text browser).
    static bool hasWebEngine();
    // Called before the application object exists: keeps Qt and the web
    // engine from opening OpenGL at start-up; the first browser does it.
    static void deferEngineStartUp();
    // Title of the page on show (empty before the first page).
    QString pageTitle() const;

    struct ReadableFolders;

signals:
    void loadFinished(bool ok);

private:
    void ensureBrowser();

    std::shared_ptr<ReadableFolders> folders_;
    QStackedLayout* layout_ = nullptr;
    HtmlEngine* engine_ = nullptr;  // owned
};

}  // namespace sb::web
