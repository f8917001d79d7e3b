/*
 * Implements the application's dialog interface with Qt. Both message boxes share one caption,
 * each chooser turns a cancel into an empty optional, and printing works only in builds with print
 * support.
 */
#include "shell/qt_dialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QTextDocument>

#ifdef SB_HAVE_PRINT_SUPPORT
#include "shell/print_job.h"

#include <QPrintDialog>
#include <QPrinter>
#endif

namespace sb::shell {
namespace {

const QString kCaption = QStringLiteral("Scrapbinder");

}  // namespace

void QtDialogs::warn(const QString& text) { QMessageBox::warning(parent_, kCaption, text); }

bool QtDialogs::confirm(const QString& text) {
    // Ok is the default button, and any answer other than Ok, such as Cancel, counts as no.
    return QMessageBox::question(parent_, kCaption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

std::optional<QFont> QtDialogs::font(const QFont& initial, const QString& title) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent_, title);
    // A cancelled dialog gives nullopt rather than the initial font, so callers can tell the two
    // apart.
    if (!ok) return std::nullopt;
    return chosen;
}

std::optional<std::filesystem::path> QtDialogs::folder(const QString& title, const std::filesystem::path& start) {
    const QString dir = QFileDialog::getExistingDirectory(parent_, title, QString::fromStdString(start.string()));
    // An empty string from Qt means the user cancelled.
    if (dir.isEmpty()) return std::nullopt;
    return std::filesystem::path(dir.toStdString());
}

std::optional<std::filesystem::path> QtDialogs::saveFile(const QString& title, const std::filesystem::path& suggested,
                                                         const QString& filter) {
    const QString file =
        QFileDialog::getSaveFileName(parent_, title, QString::fromStdString(suggested.string()), filter);
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

bool QtDialogs::print(const QTextDocument& document, const QString& title) {
#ifdef SB_HAVE_PRINT_SUPPORT
    QPrinter printer;
    // The job is named, and its PDF path is set when there is no printer, before the dialog opens
    // on it.
    NamePrintJob(printer, title);
    QPrintDialog dialog(&printer, parent_);
    dialog.setWindowTitle(title);
    // A rejected dialog prints nothing and reports false.
    if (dialog.exec() != QDialog::Accepted) return false;
    document.print(&printer);
    return true;
#else
    (void)document;
    // Builds without print support warn instead and report failure.
    warn(QStringLiteral("Printing is not available: \"%1\" cannot be printed.").arg(title));
    return false;
#endif
}

}  // namespace sb::shell
