#pragma once
// A print job named after the clip: the printer's queue shows the title,
// a PDF carries it as its title, and printing to a file proposes the
// title as the file's name.
#include <QString>

class QPrinter;

namespace sb::shell {

// The title as a file name: no folder separators or control characters,
// at most 120 characters, "clip" when nothing is left, with ".pdf".
QString PdfFileNameFor(const QString& title);

// Names the job; with no printer on the system the output goes to a PDF
// named after the clip in the user's documents folder.
void NamePrintJob(QPrinter& printer, const QString& title);

}  // namespace sb::shell
