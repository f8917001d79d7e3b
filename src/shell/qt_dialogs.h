/*
 * Adapts the app's Dialogs interface to Qt, opening every dialog and message box over the one
 * parent widget given at construction.
 */
#pragma once
// The desktop's dialogs: Qt's message boxes and standard dialogs.
#include "app/dialogs.h"

class QWidget;

namespace sb::shell {

using app::Dialogs;

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    void warn(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
    std::optional<std::filesystem::path> folder(const QString& title, const std::filesystem::path& start) override;
    std::optional<std::filesystem::path> saveFile(const QString& title, const std::filesystem::path& suggested,
                                                  const QString& filter) override;
    bool print(const QTextDocument& document, const QString& title) override;

private:
    // The parent passed to every dialog and message box; it is stored as given and never deleted
    // by this class.
    QWidget* parent_;
};

}  // namespace sb::shell
