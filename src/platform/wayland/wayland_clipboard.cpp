#include "platform/wayland/wayland_clipboard.h"

#include "platform/wayland/data_control_client.h"
#include "platform/wayland/offer_reading.h"

#include <QMetaObject>

namespace sb::platform {

std::unique_ptr<WaylandClipboard> WaylandClipboard::Create(const std::string& display) {
    std::unique_ptr<WaylandClipboard> board(new WaylandClipboard);
    WaylandClipboard* self = board.get();
    // The client stops (and joins its thread) before this object goes, and
    // calls queued for a deleted object are dropped.
    board->client_ = DataControlClient::Start(display, [self](ClipboardSnapshot s) {
        auto shared = std::make_shared<ClipboardSnapshot>(std::move(s));
        QMetaObject::invokeMethod(
            self,
            [self, shared] {
                emit self->changed();
                emit self->snapshotTaken(*shared);
            },
            Qt::QueuedConnection);
    });
    if (!board->client_) return nullptr;
    return board;
}

WaylandClipboard::~WaylandClipboard() = default;

std::string WaylandClipboard::protocolName() const { return client_->protocolName(); }

ClipboardSnapshot WaylandClipboard::snapshot() const { return client_->readNow(); }

std::string WaylandClipboard::text() const {
    // The plain text also when rich text is on offer (a snapshot holds the
    // rich text only).
    return client_->readNow(ReadPlainText::Always).text;
}

void WaylandClipboard::own(OwnClip clip) {
    const ClipboardSnapshot s = SnapshotOfOwnClip(clip, sizeLimit_);
    client_->setSelection(std::move(clip));
    emit changed();
    emit snapshotTaken(s);
}

void WaylandClipboard::setText(const std::string& text) { own(OwnTextClip(text)); }
void WaylandClipboard::setRichText(const std::string& rtf, const std::string& plainText) {
    own(OwnRichTextClip(rtf, plainText));
}
void WaylandClipboard::setHtml(const std::string& html, const std::string& plainText) {
    own(OwnHtmlClip(html, plainText));
}
void WaylandClipboard::setImage(const QImage& image) { own(OwnImageClip(image)); }

void WaylandClipboard::clear() {
    client_->setSelection({});
    emit changed();
}

void WaylandClipboard::setSizeLimit(std::uint64_t bytes) {
    sizeLimit_ = bytes;
    client_->setSizeLimit(bytes);
}

}  // namespace sb::platform
