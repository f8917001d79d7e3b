#pragma once
// Plain text for the viewer's editor without blocking the window. A small
// text goes in at once. A large one is shown by its first part at once; the
// whole text is put into a document of its own in steps from the event loop
// and takes the first part's place when complete. The result is the same
// document setPlainText would make of the whole text.
#include <QObject>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <memory>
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
    // Told when a load in steps starts (true) and when it ends (false).
    void setLoadingChanged(std::function<void(bool)> changed) { loadingChanged_ = std::move(changed); }

private:
    // End of the piece that starts at `from`: after the first line end at
    // or beyond `size` bytes, so that no "\r\n" pair and no UTF-8 sequence
    // is cut in two.
    std::size_t PieceEnd(std::size_t from, std::size_t size) const;
    void InsertPiece();
    void Step();
    void Complete();
    // The editor takes `next`, with the settings of the document it held.
    void Adopt(QTextDocument* next);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTextEdit& memo_;
    QTimer timer_;
    std::shared_ptr<const std::string> text_;
    std::size_t next_ = 0;              // first byte of the text not yet in whole_
    QTextDocument* whole_ = nullptr;    // being filled; null when no load is in progress
    QTextCursor cursor_;                // at the end of whole_
    QTextCharFormat format_;            // the editor's format for plain text
    std::function<void(bool)> loadingChanged_;
};

}  // namespace sb::browse
