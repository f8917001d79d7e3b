#pragma once
// The desktop clipboard as the capture and the commands see it.
#include <QImage>
#include <QObject>

#include <cstdint>
#include <string>

namespace sb::platform {

// Which of the formats the program cares about are on the clipboard now.
struct ClipboardFormats {
    bool text = false;   // plain text ("text/plain", UTF-8)
    bool rtf = false;    // rich text ("text/rtf" or "application/rtf")
    bool html = false;   // HTML ("text/html")
    bool image = false;  // a picture ("image/*")
    // A password manager marked the content secret
    // ("x-kde-passwordManagerHint" = "secret", or a hint that could not be
    // read); it must not be stored.
    bool secret = false;
    // True when the owner left and nothing is on offer (not a copy).
    bool none() const { return !text && !rtf && !html && !image; }
};

// How reading one clipboard change ended.
enum class SnapshotOutcome {
    Taken,         // formats and data below come from one owner
    OwnerChanged,  // the clipboard changed hands while it was read: nothing usable
    TimedOut,      // the owner did not answer in time: nothing usable
    TooBig,        // larger than the size limit: not read to the end
};

// One clipboard change, read once: the offered formats, the secret hint and
// the data, all from the same owner. Only what the capture needs is read:
// the rich text when offered (else the plain text), the HTML, and the
// picture only when there is neither text nor HTML. A secret change carries
// no data at all.
struct ClipboardSnapshot {
    SnapshotOutcome outcome = SnapshotOutcome::Taken;
    ClipboardFormats formats;
    std::string text;
    std::string rtf;
    // The HTML in the "HTML Format" shape (see Clipboard::htmlFormat()).
    std::string htmlFormat;
    QImage image;
    // TooBig: the size that passed the limit (a lower bound of the real one).
    std::uint64_t tooBigBytes = 0;
    // The clipboard's owner is this program (a write of its own, a copy in
    // one of its windows), told by the owner, not by the window in front.
    bool ownWrite = false;
};

class Clipboard : public QObject {
    Q_OBJECT
public:
    // Default size limit of one clip.
    static constexpr std::uint64_t kDefaultSizeLimit = 64ull << 20;

    using QObject::QObject;
    ~Clipboard() override = default;

    virtual ClipboardFormats formats() const = 0;
    // Each getter returns empty data when the format is not (or no longer)
    // on the clipboard.
    virtual std::string text() const = 0;
    virtual std::string rtf() const = 0;
    // The HTML in the "HTML Format" shape: a header whose "SourceURL:" line
    // (present when the clipboard names the page) ends with CR LF, followed
    // by the HTML itself.
    virtual std::string htmlFormat() const = 0;
    virtual QImage image() const = 0;
    // Reads the clipboard now, on the calling thread, as one snapshot (the
    // same rules as snapshotTaken()); may block on a slow owner.
    virtual ClipboardSnapshot snapshot() const = 0;

    virtual void setText(const std::string& text) = 0;
    // Rich text together with its plain text, as an editor's copy offers.
    virtual void setRichText(const std::string& rtf, const std::string& plainText) = 0;
    // HTML ("text/html") together with its plain text, as a browser's copy offers.
    virtual void setHtml(const std::string& html, const std::string& plainText) = 0;
    virtual void setImage(const QImage& image) = 0;
    virtual void clear() = 0;

    // A change whose data is larger than `bytes` is not read to the end:
    // its snapshot says TooBig.
    virtual void setSizeLimit(std::uint64_t bytes) = 0;

signals:
    // Emitted once per change of the clipboard's owner or content.
    void changed();
    // Emitted once per change another program or this one made, after it
    // has been read; on the window's thread. The program's own writes are
    // reported before the write returns. A change that is superseded before
    // it could be read may be reported as OwnerChanged or not at all.
    void snapshotTaken(const sb::platform::ClipboardSnapshot& snapshot);
};

}  // namespace sb::platform
