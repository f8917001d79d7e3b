/*
 * Wraps Qt's CLIPBOARD selection. Each read goes through mime(): formats() classifies the offered
 * names, and snapshotThroughQt() fetches only the data those formats call for, dropping it when it
 * exceeds sizeLimit_. On X11 the constructor starts an XcbClipboardReader whose snapshots are
 * passed to this object's thread as snapshotTaken. onQtChanged then takes a Qt snapshot only when
 * there is no reader or when this program owns the clipboard. Writes build a QMimeData and hand it
 * to the clipboard.
 */
#include "platform/desktop/qt_clipboard.h"

#include "platform/clipboard_offer.h"
#include "platform/desktop/xcb_clipboard_reader.h"
#include "platform/html_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace sb::platform {

namespace {

// A secret offer is classified but never read.
constexpr const char* kSecretHint = "x-kde-passwordManagerHint";
// Both formats carry the page address of copied HTML; htmlFormat() tries them in this order.
constexpr const char* kChromiumSourceUrl = "chromium/x-source-url";
constexpr const char* kFirefoxSourceUrl = "text/x-moz-url-priv";

// Null without a QGuiApplication; every method checks it, so reads return empty values and writes
// do nothing.
QClipboard* Board() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

std::string Bytes(const QByteArray& a) { return std::string(a.constData(), static_cast<std::size_t>(a.size())); }

// ClassifyOffer then sees a picture even when it is offered only under Qt's internal type.
std::vector<std::string> FormatNames(const QMimeData& m) {
    std::vector<std::string> names;
    for (const QString& f : m.formats()) names.push_back(f.toStdString());
    // Qt's own writes name a picture by its internal type.
    if (m.hasImage()) names.push_back("image/png");
    return names;
}

}  // namespace

QtClipboard::QtClipboard(QObject* parent) : Clipboard(parent) {
    QClipboard* board = Board();
    if (!board) return;
    connect(board, &QClipboard::dataChanged, this, &QtClipboard::onQtChanged);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // Windows made on Qt's connection are this program's: its own writes are
    // reported from Qt at once, not read back over X.
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    // An X client's resource ids are its base plus bits inside its mask. With base 0x04000000 and
    // mask 0x001FFFFF, window 0x04000123 counts as this program's, and 0x03A00010 does not.
    const std::uint32_t base = setup->resource_id_base, mask = setup->resource_id_mask;
    const char* display = std::getenv("DISPLAY");
    // The reader stops (and joins its thread) before this object goes, and
    // calls queued for a deleted object are dropped.
    reader_ = XcbClipboardReader::Start(
        display ? display : "", [base, mask](std::uint32_t w) { return (w & ~mask) == base; },
        [this](ClipboardSnapshot s) {
            // The reader calls this on its own thread; the snapshot moves into a shared_ptr so the
            // queued lambda can be copied, and snapshotTaken is emitted on this object's thread.
            auto shared = std::make_shared<ClipboardSnapshot>(std::move(s));
            QMetaObject::invokeMethod(
                this, [this, shared] { emit snapshotTaken(*shared); }, Qt::QueuedConnection);
        });
}

QtClipboard::~QtClipboard() = default;

// changed() is emitted for every change. A snapshot is taken here only when there is no reader, or
// when this program wrote the clipboard.
void QtClipboard::onQtChanged() {
    emit changed();
    QClipboard* board = Board();
    const bool own = board && board->ownsClipboard();
    if (!reader_ || own) {
        ClipboardSnapshot s = snapshotThroughQt();
        s.ownWrite = own;
        emit snapshotTaken(s);
    }
}

void QtClipboard::setSizeLimit(std::uint64_t bytes) {
    sizeLimit_ = bytes;
    if (reader_) reader_->setSizeLimit(bytes);
}

// With nothing or a secret on offer, only the formats are returned. Text keeps either the RTF or
// the plain text, never both, and adds HTML when offered; anything else is read as an image. For
// example, a 1,200,000-byte image against a 1,000,000-byte limit leaves only the formats, outcome
// TooBig and tooBigBytes 1,200,000.
ClipboardSnapshot QtClipboard::snapshotThroughQt() const {
    ClipboardSnapshot s;
    const QMimeData* m = mime();
    if (!m) return s;
    s.formats = formats();
    if (s.formats.none() || s.formats.secret) return s;
    if (s.formats.text || s.formats.html) {
        if (s.formats.rtf) {
            s.rtf = rtf();
        } else {
            s.text = text();
        }
        if (s.formats.html) s.htmlFormat = htmlFormat();
    } else {
        s.image = image();
    }
    const std::uint64_t size = s.text.size() + s.rtf.size() + s.htmlFormat.size() + s.image.sizeInBytes();
    if (size > sizeLimit_) {
        const ClipboardFormats f = s.formats;
        s = ClipboardSnapshot{};
        s.outcome = SnapshotOutcome::TooBig;
        s.formats = f;
        s.tooBigBytes = size;
    }
    return s;
}

const QMimeData* QtClipboard::mime() const {
    QClipboard* board = Board();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}

// The text flag is also set from hasText(), and the secret flag from the hint's bytes.
ClipboardFormats QtClipboard::formats() const {
    const QMimeData* m = mime();
    if (!m) return {};
    ClipboardFormats f = ClassifyOffer(FormatNames(*m)).formats;
    // Qt's own conversions name plain text "text/plain" even when only a
    // legacy X name is on offer.
    f.text = f.text || m->hasText();
    if (m->hasFormat(QLatin1String(kSecretHint))) f.secret = HintSaysSecret(Bytes(m->data(QLatin1String(kSecretHint))));
    return f;
}

std::string QtClipboard::text() const {
    const QMimeData* m = mime();
    return m ? m->text().toStdString() : std::string();
}

// Returns the first of "text/rtf" and "application/rtf" that is offered.
std::string QtClipboard::rtf() const {
    const QMimeData* m = mime();
    if (!m) return {};
    for (const char* name : {"text/rtf", "application/rtf"}) {
        if (m->hasFormat(QLatin1String(name))) return Bytes(m->data(QLatin1String(name)));
    }
    return {};
}

// The HTML bytes are converted to UTF-8 and paired with the first non-empty source address among
// the two browser formats.
std::string QtClipboard::htmlFormat() const {
    const QMimeData* m = mime();
    if (!m || !m->hasFormat(QStringLiteral("text/html"))) return {};
    const std::string html = HtmlBytesToUtf8(Bytes(m->data(QStringLiteral("text/html"))));
    std::string url;
    for (const char* name : {kChromiumSourceUrl, kFirefoxSourceUrl}) {
        if (url.empty() && m->hasFormat(QLatin1String(name))) url = SourceUrlFromBytes(Bytes(m->data(QLatin1String(name))));
    }
    return BuildHtmlFormat(html, url);
}

QImage QtClipboard::image() const {
    const QMimeData* m = mime();
    if (!m || !m->hasImage()) return {};
    return qvariant_cast<QImage>(m->imageData());
}

void QtClipboard::setText(const std::string& text) {
    if (QClipboard* board = Board()) board->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

// Plain text is offered beside the RTF so programs without RTF support still get text.
void QtClipboard::setRichText(const std::string& rtf, const std::string& plainText) {
    QClipboard* board = Board();
    if (!board) return;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
    data->setText(QString::fromStdString(plainText));
    board->setMimeData(data, QClipboard::Clipboard);  // the clipboard owns it now
}

void QtClipboard::setHtml(const std::string& html, const std::string& plainText) {
    QClipboard* board = Board();
    if (!board) return;
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString(html));
    data->setText(QString::fromStdString(plainText));
    board->setMimeData(data, QClipboard::Clipboard);  // the clipboard owns it now
}

void QtClipboard::setImage(const QImage& image) {
    if (QClipboard* board = Board()) board->setImage(image, QClipboard::Clipboard);
}

void QtClipboard::clear() {
    if (QClipboard* board = Board()) board->clear(QClipboard::Clipboard);
}

}  // namespace sb::platform
