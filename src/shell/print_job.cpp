/*
 * Prepares a QPrinter for a clip: the title names the job and, when no printer is installed, also
 * a PDF file name cleaned from it.
 */
#include "shell/print_job.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace sb::shell {

QString PdfFileNameFor(const QString& title) {
    QString name;
    for (const QChar c : title)
        name += c == QLatin1Char('/') || c.category() == QChar::Other_Control ? QLatin1Char('_') : c;
    // Trimming runs before the leading dots are removed, so "  ../a/b " becomes ".._a_b" and then
    // "_a_b.pdf".
    name = name.trimmed().left(120);
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    if (name.isEmpty()) name = QStringLiteral("clip");
    return name + QStringLiteral(".pdf");
}

void NamePrintJob(QPrinter& printer, const QString& title) {
    printer.setDocName(title.isEmpty() ? QStringLiteral("Scrapbinder clip") : title);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder comes first, with home as the fallback.
        if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        printer.setOutputFileName(folder + QLatin1Char('/') + PdfFileNameFor(title));
    }
}

}  // namespace sb::shell
