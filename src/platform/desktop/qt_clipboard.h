#pragma once
// The desktop clipboard (the X11 CLIPBOARD selection) through Qt.
#include "platform/clipboard.h"

class QMimeData;

namespace sb::platform {

class QtClipboard final : public Clipboard {
    Q_OBJECT
public:
    // Needs a QGuiApplication; changed() follows QClipboard::dataChanged,
    // which reports the CLIPBOARD only, never the mouse selection.
    explicit QtClipboard(QObject* parent = nullptr);

    ClipboardFormats formats() const override;
    std::string text() const override;
    std::string rtf() const override;
    std::string htmlFormat() const override;
    QImage image() const override;

    void setText(const std::string& text) override;
    void setRichText(const std::string& rtf, const std::string& plainText) override;
    void setImage(const QImage& image) override;
    void clear() override;

private:
    const QMimeData* mime() const;
};

}  // namespace sb::platform
