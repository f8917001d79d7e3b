#pragma once
// Plain text for the viewer's editor without blocking the window. What is
// shown is the text with over-long lines cut (shown_text.h), so that no
// layout step of the editor takes long. A small text goes in at once. A
// large one is shown by its first part at once; the rest is put into a
// document of its own in steps from the event loop, which takes the first
// part's place when complete. The result is the same document setPlainText
// would make of the whole shown text.
#include "browse/shown_text.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTextDocument;
class QTextEdit;

namespace sb::browse {

class ViewerTextLoader : public QObject {
public:
    // Texts of this many bytes and more are loaded in steps.
    static constexpr std::size_t kStepwiseBytes = std::size_t{1} << 20;

    explicit ViewerTextLoader(QTextEdit& memo);
    ~ViewerTextLoader() override;

    // Puts `text` (UTF-8) into the editor as plain text, replacing a load in
    // progress. The text is shared, not copied: it may be tens of megabytes.
    void Load(std::shared_ptr<const std::string> text);
    bool loading() const { return whole_ != nullptr; }
    // Drops a load in progress; the editor keeps what it shows.
    void Cancel();
    // Completes a load in progress at once, for readers of the whole text.
    void Finish();
    // Cancels, and gives the editor a new empty document when the one it
    // holds is large (emptying that block by block takes far longer).
    void DropLargeDocument();
    // Lines of the text on show that are shown only in part (so far, while
    // loading). Such a text is not the clip's: it must not be saved as an edit.
    std::size_t linesCut() const { return linesCut_; }
    // Told when a load in steps starts (true) and when it ends (false).
    void setLoadingChanged(std::function<void(bool)> changed) { loadingChanged_ = std::move(changed); }

private:
    void InsertPiece();
    void Step();
    void Complete();
    // The editor takes `next`, with the settings of the document it held.
    void Adopt(QTextDocument* next);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTextEdit& memo_;
    QTimer timer_;
    std::shared_ptr<const std::string> text_;  // kept alive for pieces_
    std::optional<ShownTextPieces> pieces_;    // what is not yet in whole_
    std::size_t linesCut_ = 0;
    QTextDocument* whole_ = nullptr;    // being filled; null when no load is in progress
    QTextCursor cursor_;                // at the end of whole_
    QTextCharFormat format_;            // the editor's format for plain text
    std::function<void(bool)> loadingChanged_;
};

}  // namespace sb::browse
