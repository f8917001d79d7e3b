#pragma once
// Moving the document model into and out of Qt's text document, so the viewer
// (a QTextEdit) can show a rich-text clip and an edit can be stored again.
#include "browse/shown_text.h"
#include "capture/rich_text.h"

#include <QStringList>

#include <string>

class QTextDocument;

namespace sb::browse {

// Replaces the content of `document` with `doc`: one block per paragraph,
// line breaks as Qt's line separator, every run with its own format. A
// paragraph of more than `maxParagraphBytes` of text is shown up to there,
// followed by a note (a block is laid out as one, and a long one takes
// long). Answers how many paragraphs were cut.
std::size_t LoadIntoDocument(const capture::RichText& doc, QTextDocument& document,
                             std::size_t maxParagraphBytes = kMaxShownLineBytes);

// The content of `document` as the model (normalized). Sizes the text does not
// set come from the document's default font; an empty document has no
// paragraphs; embedded objects (images) are left out.
capture::RichText FromDocument(const QTextDocument& document);

// `document` written as RTF with what the model has no room for: bulleted
// and numbered lists, tables, pictures (PNG, or JPEG when they came as
// JPEG) and links. `leftOut` names each kind of thing that could not be
// written (a picture that cannot be read, merged or nested table cells,
// other embedded objects), so the user can be told before the edit is
// stored; its text is written all the same.
struct DocumentRtf {
    std::string rtf;
    QStringList leftOut;
};
DocumentRtf WriteDocumentRtf(const QTextDocument& document);

// Makes every size that the text sets itself `step` points bigger (smaller
// when negative, never below 1 point); text without a size of its own
// follows the editor's font.
void StepFontSizes(QTextDocument& document, int step);

}  // namespace sb::browse
