#pragma once
// The main window's commands that take the clip on show out of the
// program (export, print, links, documents) and hand jobs to Ravelin and
// the category publisher. Given only the widgets and services it needs.
#include "app/clip_session.h"
#include "settings/options.h"
#include "store/env.h"
#include "tool/command_file.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string>

class QLabel;
class QTextEdit;
class QWidget;

namespace sb::platform {
class Launcher;
}
namespace sb::app {
class Dialogs;
}

namespace sb::exporting {

class ExportController {
public:
    struct Widgets {
        QTextEdit* Memo1;
        QLabel* Image1;
    };
    struct Services {
        app::Dialogs& dialogs;
        platform::Launcher& launcher;
        store::Env& env;
        const settings::Options& options;  // the web site and support addresses
    };
    ExportController(Widgets widgets, Services services, std::filesystem::path dataFolder,
                     const app::ClipSession& session);

    // The clip's whole text while the viewer shows some line of it only in
    // part (nullopt otherwise): export and mail then take it instead of
    // the editor's text.
    void setWholeText(std::function<std::optional<std::string>()> wholeText) { wholeText_ = std::move(wholeText); }

    void SpeedButton6Click();   // export the clip
    void SpeedButton18Click();  // print the clip
    void Setasweblink1Click();  // the selected text as an address
    void Setasemail1Click();    // mail to the selected text
    void ReadMeFile1Click();
    void N13Click();       // help
    void N14Click();       // the maker's web site
    void Support1Click();  // the maker's support mail

    void BackupTheDatabase1Click();
    void SpeedButton22Click();                  // mail the clip on show
    void SpeedButton37Click();                  // mail the web page of the clip on show
    void OutPutThisCategoryasHtmlFlie1Click();  // category publisher

private:
    bool HaveClip();
    void OpenDocument(const char* name);
    void StartTool(const tool::ToolCommand* mailJob);
    std::string PlainText() const;
    QString Path(const std::filesystem::path& p) const { return QString::fromStdString(p.string()); }

    Widgets ui_;
    Services s_;
    std::filesystem::path dataFolder_;
    const app::ClipSession& session_;  // the clip on show and its view
    std::function<std::optional<std::string>()> wholeText_;
};

}  // namespace sb::exporting
