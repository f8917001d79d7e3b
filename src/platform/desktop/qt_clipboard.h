#pragma once
// The desktop clipboard (the X11 CLIPBOARD selection) through Qt, with the
// changes of other programs read by an X reader of its own off the window's
// thread.
#include "platform/clipboard.h"

#include <memory>

class QMimeData;

namespace sb::platform {

class XcbClipboardReader;

class QtClipboard final : public Clipboard {
    Q_OBJECT
public:
    // Needs a QGuiApplication; changed() follows QClipboard::dataChanged,
    // which reports the CLIPBOARD only, never the mouse selection. On the
    // xcb platform other programs' changes are read by an XcbClipboardReader
    // and reach snapshotTaken() a moment later; elsewhere (and for the
    // program's own writes) the snapshot is taken through Qt at once.
    explicit QtClipboard(QObject* parent = nullptr);
    ~QtClipboard() override;

    ClipboardFormats formats() const override;
    std::string text() const override;
    std::string rtf() const override;
    std::string htmlFormat() const override;
    QImage image() const override;
    ClipboardSnapshot snapshot() const override { return snapshotThroughQt(); }

    void setText(const std::string& text) override;
    void setRichText(const std::string& rtf, const std::string& plainText) override;
    void setHtml(const std::string& html, const std::string& plainText) override;
    void setImage(const QImage& image) override;
    void clear() override;
    void setSizeLimit(std::uint64_t bytes) override;

    // Whether other programs' changes are read off the window's thread.
    bool readsInBackground() const { return reader_ != nullptr; }

private:
    const QMimeData* mime() const;
    void onQtChanged();
    // One snapshot of what Qt reports (blocking for another program's data).
    ClipboardSnapshot snapshotThroughQt() const;

    std::unique_ptr<XcbClipboardReader> reader_;
    std::uint64_t sizeLimit_ = kDefaultSizeLimit;
};

}  // namespace sb::platform
