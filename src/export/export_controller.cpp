/*
 * Handles the export, print, link, help and tool actions of the clip window. Each handler reads
 * the current clip from the session and the viewer widgets. It then writes a file, hands a path or
 * URL to the desktop launcher, or starts the Ravelin tool. Failures end in a warning dialog and
 * stop the action. Clip-bound actions first pass HaveClip. Mailing writes the mail text and then
 * the command file into the data folder before the tool is launched.
 */
#include "export/export_controller.h"

#include "browse/rich_text_qt.h"
#include "browse/rtf_writer.h"
#include "export/category_page.h"
#include "export/handoff.h"
#include "platform/desktop.h"
#include "app/dialogs.h"
#include "store/data_folder.h"

#include <QBuffer>
#include <QLabel>
#include <QPixmap>
#include <QTextCursor>
#include <QTextEdit>

namespace sb::exporting {

ExportController::ExportController(Widgets widgets, Services services, std::filesystem::path dataFolder,
                                   const app::ClipSession& session)
    : ui_(widgets), s_(services), dataFolder_(std::move(dataFolder)), session_(session) {}

// Gate for actions that need a selected clip: it warns and returns false when none is in the
// viewer.
bool ExportController::HaveClip() {
    if (session_.clipInViewer()) return true;
    s_.dialogs.warn(QStringLiteral("Select a clip first."));
    return false;
}

void ExportController::SpeedButton6Click() {
    if (!HaveClip()) return;
    // The clip kind decides the filter, the default extension and which of the three byte sources
    // below is used.
    const ExportFormat format = ExportFormatFor(session_.record().Kind);
    // The dialog proposes "clipsave" every time.
    const auto chosen =
        s_.dialogs.saveFile(QStringLiteral("Export Selected Clip"), "clipsave", QString::fromStdString(format.filter));
    if (!chosen) return;
    const std::filesystem::path path = WithDefaultExtension(*chosen, format);
    std::string bytes;
    switch (format.content) {
    case ExportContent::RichText: bytes = browse::WriteRtf(browse::FromDocument(*ui_.Memo1->document())); break;
    case ExportContent::Bitmap: {
        QByteArray data;
        QBuffer out(&data);
        out.open(QIODevice::WriteOnly);
        // The null check comes first, so an empty picture never reaches toImage. A failed BMP
        // encoding also returns before any file is written.
        if (ui_.Image1->pixmap().isNull() || !ui_.Image1->pixmap().toImage().save(&out, "BMP")) {
            s_.dialogs.warn(QStringLiteral("The picture could not be exported."));
            return;
        }
        bytes = data.toStdString();
        break;
    }
    case ExportContent::PlainText: bytes = PlainText(); break;
    }
    if (store::Status st = s_.env.ReplaceFileAtomically(path, bytes); !st)
        s_.dialogs.warn(QString::fromStdString(st.message()));
}

// When wholeText_ is set and returns a value, that text is used. An empty optional or no hook
// falls back to the memo's text.
std::string ExportController::PlainText() const {
    if (wholeText_)
        if (std::optional<std::string> whole = wholeText_()) return *whole;
    return ui_.Memo1->toPlainText().toStdString();
}

void ExportController::SpeedButton18Click() {
    if (!HaveClip()) return;
    s_.dialogs.print(*ui_.Memo1->document(), QString::fromStdString(session_.record().Title));
}

void ExportController::Setasweblink1Click() {
    // The selection unchanged, spaces and all; the desktop decides.
    s_.launcher.openUrl(ui_.Memo1->textCursor().selectedText().toStdString());
}

void ExportController::Setasemail1Click() {
    // The selection is appended unchanged after the mailto: prefix.
    s_.launcher.openUrl("mailto:" + ui_.Memo1->textCursor().selectedText().toStdString());
}

void ExportController::OpenDocument(const char* name) {
    // The name is matched case-insensitively in the data folder, so a file with different casing
    // is still found.
    const std::filesystem::path path = s_.env.ResolveCaseInsensitive(dataFolder_, name);
    if (!s_.env.FileExists(path)) {
        s_.dialogs.warn(QStringLiteral("\"%1\" is not in the data folder.").arg(Path(path)));
        return;
    }
    s_.launcher.openUrl(path.string());
}

void ExportController::ReadMeFile1Click() { OpenDocument(kReadMeFile); }
void ExportController::N13Click() { OpenDocument(kHelpFile); }
void ExportController::N14Click() { s_.launcher.openUrl(s_.options.WebSiteAddress); }
void ExportController::Support1Click() { s_.launcher.openUrl(SupportMailLocation(s_.options.SupportAddress)); }

void ExportController::StartTool(const tool::ToolCommand* mailJob) {
    const std::filesystem::path program = DataFolderProgram(s_.env, dataFolder_, kToolProgram);
    // A program whose FileSize result is false counts as absent, and no command file is written.
    if (!s_.env.FileSize(program)) {
        s_.dialogs.warn(QStringLiteral("Ravelin, the backup and mail tool, is not in the data folder \"%1\". "
                                       "Copy the program Ravelin that came with Scrapbinder there.")
                            .arg(Path(dataFolder_)));
        return;
    }
    const std::filesystem::path commandFile = s_.env.ResolveCaseInsensitive(dataFolder_, tool::kCommandFileName);
    // With no mail job the command file asks for a backup. Either way it is rewritten before every
    // start.
    const store::Status written = mailJob ? tool::WriteMailCommand(s_.env, commandFile, *mailJob)
                                          : tool::WriteToolAction(s_.env, commandFile, tool::kActionBackup);
    // A tool started on an old command would do the wrong job.
    if (!written) {
        s_.dialogs.warn(QString::fromStdString(written.message()));
        return;
    }
    // Ravelin works on the data folder it is told, as this program does.
    qputenv("SCRAPBINDER_DATA_FOLDER", QByteArray::fromStdString(dataFolder_.string()));
    if (!s_.launcher.startDetached(program))
        s_.dialogs.warn(QStringLiteral("Ravelin (\"%1\") could not be started.").arg(Path(program)));
}

void ExportController::BackupTheDatabase1Click() { StartTool(nullptr); }

void ExportController::SpeedButton22Click() {
    if (!HaveClip()) return;
    // The mail text is written before StartTool, and a failure returns before the command file is
    // touched.
    const tool::ToolCommand job = MailClipCommand(dataFolder_, session_.record());
    const std::filesystem::path textFile = s_.env.ResolveCaseInsensitive(dataFolder_, kMailTextFile);
    // Mailing an older text instead of this clip would be worse than not mailing.
    if (store::Status st = s_.env.ReplaceFileAtomically(textFile, PlainText()); !st) {
        s_.dialogs.warn(QString::fromStdString(st.message()));
        return;
    }
    StartTool(&job);
}

void ExportController::SpeedButton37Click() {
    if (!HaveClip()) return;
    tool::ToolCommand job = MailPageCommand(s_.env, dataFolder_, session_.record());
    // The page's text opens the mail; when it cannot be written the mail
    // goes without it (never with an older clip's text).
    const std::filesystem::path textFile = s_.env.ResolveCaseInsensitive(dataFolder_, kMailTextFile);
    // Unlike SpeedButton22Click, this always takes the memo text and never the wholeText_ hook. A
    // failed write only sets textFile to "None", and the tool still starts.
    if (!s_.env.ReplaceFileAtomically(textFile, ui_.Memo1->toPlainText().toStdString())) job.textFile = "None";
    StartTool(&job);
}

void ExportController::OutPutThisCategoryasHtmlFlie1Click() {
    const std::filesystem::path publisher = DataFolderProgram(s_.env, dataFolder_, kPublisherProgram);
    // A publisher program in the data folder takes over the whole job; the page is built here only
    // when there is none.
    if (s_.env.FileSize(publisher)) {
        if (!s_.launcher.startDetached(publisher))
            s_.dialogs.warn(QStringLiteral("\"%1\" could not be started.").arg(Path(publisher)));
        return;
    }
    const QString name = QString::fromStdString(session_.view().Caption);
    const auto chosen = s_.dialogs.saveFile(QStringLiteral("Category Publisher"),
                                            (name.isEmpty() ? QStringLiteral("clips") : name).toStdString() + ".html",
                                            QStringLiteral("Web pages (*.html);;All files (*)"));
    if (!chosen) return;
    // Applies the .html default extension to the chosen name through the same rule used for clip
    // export.
    const std::filesystem::path path = WithDefaultExtension(*chosen, {ExportContent::PlainText, "", ".html"});
    const store::DataFolder folder(s_.env, dataFolder_);
    // The heading is the raw caption, so an empty caption gives an empty title; the file-name
    // fallback above does not apply here.
    const std::string page = CategoryPageHtml(folder, name.toStdString(), session_.view().IndexPrefix, session_.view().ImageFolder);
    if (store::Status st = s_.env.ReplaceFileAtomically(path, page); !st) {
        s_.dialogs.warn(QString::fromStdString(st.message()));
        return;
    }
    // Only a page that was written without error is opened, through the desktop's handler for its
    // path.
    s_.launcher.openUrl(path.string());
}

}  // namespace sb::exporting
