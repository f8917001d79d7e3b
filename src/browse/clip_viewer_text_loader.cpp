#include "browse/clip_viewer_text_loader.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace sb::browse {
namespace {

// The first part, shown at once: some hundreds of lines, more than a screenful.
constexpr std::size_t kHeadBytes = 64 * 1024;
// Pieces of one insertion, and how long one step of the event loop may take.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr qint64 kStepMilliseconds = 12;
// A document of more blocks than this is dropped rather than emptied.
constexpr int kLargeDocumentBlocks = 20'000;

}  // namespace

ViewerTextLoader::ViewerTextLoader(QTextEdit& memo) : memo_(memo) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    memo_.installEventFilter(this);
}

ViewerTextLoader::~ViewerTextLoader() {
    memo_.removeEventFilter(this);
    delete whole_;
}

void ViewerTextLoader::Load(std::shared_ptr<const std::string> text) {
    Cancel();
    ShownTextPieces pieces(*text);
    if (text->size() < kStepwiseBytes) {
        const std::string shown = pieces.Next(std::string::npos);
        linesCut_ = pieces.linesCut();
        memo_.setPlainText(QString::fromStdString(shown));
        return;
    }
    // Pieces end after a line end and convert exactly as the whole would,
    // so the document equals the one setPlainText makes of the whole.
    const QString head = QString::fromStdString(pieces.Next(kHeadBytes));
    linesCut_ = pieces.linesCut();
    memo_.setPlainText(head);
    if (pieces.done()) return;            // one long line: its shown part is all there is
    format_ = memo_.currentCharFormat();  // what setPlainText gave the text
    text_ = std::move(text);
    pieces_.emplace(pieces);
    whole_ = new QTextDocument;
    whole_->setUndoRedoEnabled(false);  // loading is not an edit
    cursor_ = QTextCursor(whole_);
    cursor_.insertText(head, format_);
    timer_.start();
    if (loadingChanged_) loadingChanged_(true);
}

void ViewerTextLoader::Cancel() {
    linesCut_ = 0;
    if (!loading()) return;
    timer_.stop();
    cursor_ = QTextCursor();
    delete whole_;
    whole_ = nullptr;
    pieces_.reset();
    text_.reset();
    if (loadingChanged_) loadingChanged_(false);
}

void ViewerTextLoader::Finish() {
    if (!loading()) return;
    while (!pieces_->done()) InsertPiece();
    Complete();
}

void ViewerTextLoader::DropLargeDocument() {
    Cancel();
    if (memo_.document()->blockCount() > kLargeDocumentBlocks) Adopt(new QTextDocument);
}

void ViewerTextLoader::InsertPiece() {
    cursor_.insertText(QString::fromStdString(pieces_->Next(kPieceBytes)), format_);
    linesCut_ = pieces_->linesCut();
}

void ViewerTextLoader::Step() {
    QElapsedTimer step;
    step.start();
    do {
        InsertPiece();
    } while (!pieces_->done() && step.elapsed() < kStepMilliseconds);
    if (pieces_->done()) Complete();
}

void ViewerTextLoader::Complete() {
    timer_.stop();
    QTextDocument* whole = whole_;
    whole_ = nullptr;
    cursor_ = QTextCursor();
    pieces_.reset();
    text_.reset();

    // Where the user was in the first part stays where it was.
    const int anchor = memo_.textCursor().anchor(), position = memo_.textCursor().position();
    const int vertical = memo_.verticalScrollBar()->value();
    const int horizontal = memo_.horizontalScrollBar()->value();
    whole->setUndoRedoEnabled(memo_.document()->isUndoRedoEnabled());
    Adopt(whole);
    QTextCursor at(whole);
    const int last = whole->characterCount() - 1;
    at.setPosition(std::clamp(anchor, 0, last));
    at.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    memo_.setTextCursor(at);
    memo_.verticalScrollBar()->setValue(vertical);
    memo_.horizontalScrollBar()->setValue(horizontal);
    if (loadingChanged_) loadingChanged_(false);
}

void ViewerTextLoader::Adopt(QTextDocument* next) {
    QTextDocument& shown = *memo_.document();
    next->setDefaultFont(shown.defaultFont());  // zoomed or chosen by the user
    next->setDefaultTextOption(shown.defaultTextOption());
    next->setDocumentMargin(shown.documentMargin());
    next->setIndentWidth(shown.indentWidth());
    next->setUseDesignMetrics(shown.useDesignMetrics());
    // The editor's text control owned the document it drops and deletes it.
    next->setParent(shown.parent());
    memo_.setDocument(next);
    next->clearUndoRedoStacks();
    next->setModified(false);
}

bool ViewerTextLoader::eventFilter(QObject* watched, QEvent* event) {
    // Copying, cutting or selecting all while loading works on the whole text.
    if (loading() && watched == &memo_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::SelectAll))
            Finish();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace sb::browse
