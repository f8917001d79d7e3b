#pragma once
// Moving the document model into and out of Qt's text document, so the viewer
// (a QTextEdit) can show a rich-text clip and an edit can be stored again.
#include "capture/rich_text.h"

class QTextDocument;

namespace sb::browse {

// Replaces the content of `document` with `doc`: one block per paragraph,
// line breaks as Qt's line separator, every run with its own format.
void LoadIntoDocument(const capture::RichText& doc, QTextDocument& document);

// The content of `document` as the model (normalized). Sizes the text does not
// set come from the document's default font; an empty document has no
// paragraphs; embedded objects (images) are left out.
capture::RichText FromDocument(const QTextDocument& document);

}  // namespace sb::browse
