#pragma once
// The Option dialog's page "Paste Keys": the keystroke that makes each
// program paste, by window class. The list shows the table; the boxes under
// it edit one row (choosing a row fills them); Add puts the row in (or
// changes the row of that class), Change renames or changes the chosen row,
// Remove and Delete take it out, Restore Defaults brings back the built-in
// table. The page edits its own copy; the dialog's OK saves it.
#include "paste/paste_keys.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace sb::settings {

class PasteKeysPage final : public QWidget {
    Q_OBJECT
public:
    // `unread`: lines of the section that could not be read; they are shown
    // and stay in the file as they are.
    PasteKeysPage(paste::PasteKeyTable table, const std::vector<std::string>& unread, QWidget* parent);

    const paste::PasteKeyTable& table() const { return table_; }
    QSize sizeHint() const override;

    QComboBox* FallbackBox = nullptr;  // every program not listed
    QTreeWidget* List = nullptr;       // window class | keystroke
    QLineEdit* ClassEdit = nullptr;
    QComboBox* StrokeBox = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* ChangeButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* DefaultsButton = nullptr;
    QLabel* Note = nullptr;  // why an edit was refused; the unread lines

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(int select);
    void RowChosen();
    void Add();
    void Change();
    void Remove();
    void RestoreDefaults();
    // The class typed, or empty with the reason shown when it cannot be one.
    std::string CheckedClass();
    platform::KeyStroke StrokeIn(const QComboBox* box) const;
    void OfferStroke(const platform::KeyStroke& stroke);
    void Tell(const QString& text);

    paste::PasteKeyTable table_;
    QString unreadNote_;
};

}  // namespace sb::settings
