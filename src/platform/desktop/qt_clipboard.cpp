#include "platform/desktop/qt_clipboard.h"

#include "platform/html_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace sb::platform {

namespace {

constexpr const char* kPlainFormats[] = {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "STRING", "TEXT"};
constexpr const char* kRtfFormats[] = {"text/rtf", "application/rtf"};
constexpr const char* kHtmlFormat = "text/html";
constexpr const char* kSecretHint = "x-kde-passwordManagerHint";
constexpr const char* kChromiumSourceUrl = "chromium/x-source-url";
constexpr const char* kFirefoxSourceUrl = "text/x-moz-url-priv";

QClipboard* Board() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

std::string Bytes(const QByteArray& a) { return std::string(a.constData(), static_cast<std::size_t>(a.size())); }

}  // namespace

QtClipboard::QtClipboard(QObject* parent) : Clipboard(parent) {
    if (QClipboard* board = Board()) connect(board, &QClipboard::dataChanged, this, &Clipboard::changed);
}

const QMimeData* QtClipboard::mime() const {
    QClipboard* board = Board();
    return board ? board->mimeData(QClipboard::Clipboard) : nullptr;
}

ClipboardFormats QtClipboard::formats() const {
    ClipboardFormats f;
    const QMimeData* m = mime();
    if (!m) return f;
    // Only the formats named here count; the raw X names the list also holds
    // (TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS) are passed over.
    for (const QString& format : m->formats()) {
        if (format.startsWith(QLatin1String("image/")) || format == QLatin1String("application/x-qt-image")) {
            f.image = true;
        }
        for (const char* name : kPlainFormats) f.text = f.text || format == QLatin1String(name);
        for (const char* name : kRtfFormats) f.rtf = f.rtf || format == QLatin1String(name);
        if (format == QLatin1String(kHtmlFormat)) f.html = true;
    }
    if (m->hasFormat(QLatin1String(kSecretHint))) {
        f.secret = m->data(QLatin1String(kSecretHint)).trimmed() == "secret";
    }
    return f;
}

std::string QtClipboard::text() const {
    const QMimeData* m = mime();
    return m ? m->text().toStdString() : std::string();
}

std::string QtClipboard::rtf() const {
    const QMimeData* m = mime();
    if (!m) return {};
    for (const char* name : kRtfFormats) {
        if (m->hasFormat(QLatin1String(name))) return Bytes(m->data(QLatin1String(name)));
    }
    return {};
}

std::string QtClipboard::htmlFormat() const {
    const QMimeData* m = mime();
    if (!m || !m->hasFormat(QLatin1String(kHtmlFormat))) return {};
    const std::string html = HtmlBytesToUtf8(Bytes(m->data(QLatin1String(kHtmlFormat))));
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

void QtClipboard::setRichText(const std::string& rtf, const std::string& plainText) {
    QClipboard* board = Board();
    if (!board) return;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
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
