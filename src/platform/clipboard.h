#pragma once
// The desktop clipboard as the capture and the commands see it.
#include <QImage>
#include <QObject>

#include <string>

namespace sb::platform {

// Which of the formats the program cares about are on the clipboard now.
struct ClipboardFormats {
    bool text = false;   // plain text ("text/plain", UTF-8)
    bool rtf = false;    // rich text ("text/rtf" or "application/rtf")
    bool html = false;   // HTML ("text/html")
    bool image = false;  // a picture ("image/*")
    // A password manager marked the content secret
    // ("x-kde-passwordManagerHint" = "secret"); it must not be stored.
    bool secret = false;
    // True when the owner left and nothing is on offer (not a copy).
    bool none() const { return !text && !rtf && !html && !image; }
};

class Clipboard : public QObject {
    Q_OBJECT
public:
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

    virtual void setText(const std::string& text) = 0;
    // Rich text together with its plain text, as an editor's copy offers.
    virtual void setRichText(const std::string& rtf, const std::string& plainText) = 0;
    virtual void setImage(const QImage& image) = 0;
    virtual void clear() = 0;

signals:
    // Emitted once per change of the clipboard's owner or content.
    void changed();
};

}  // namespace sb::platform
