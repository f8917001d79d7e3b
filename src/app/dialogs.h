#pragma once
// Every box and standard dialog the window opens goes through here, so a
// test answers an OK/Cancel box or a file dialog from a script instead of a
// modal loop. The desktop's implementation is QtDialogs; tests use
// tests/support/fake_dialogs.h.
#include <QFont>
#include <QString>

#include <filesystem>
#include <optional>

class QTextDocument;

namespace sb::app {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button.
    virtual void warn(const QString& text) = 0;
    // OK/Cancel; true for OK.
    virtual bool confirm(const QString& text) = 0;
    // The font chosen, or nullopt when the user cancelled.
    virtual std::optional<QFont> font(const QFont& initial, const QString& title) = 0;
    // A folder, or nullopt when cancelled.
    virtual std::optional<std::filesystem::path> folder(const QString& title, const std::filesystem::path& start) = 0;
    // A file name to save to (`filter` in Qt's "Text (*.txt)" form), or nullopt.
    virtual std::optional<std::filesystem::path> saveFile(const QString& title, const std::filesystem::path& suggested,
                                                          const QString& filter) = 0;
    // Prints the document after the print dialog; false when cancelled or
    // when printing failed.
    virtual bool print(const QTextDocument& document, const QString& title) = 0;
};

}  // namespace sb::app
