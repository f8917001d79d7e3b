#pragma once
// The Category Manager TForm2: one category's name and its filing rule (up
// to two conditions on the clip's text, source window or source URL). With
// its scope panel shown over the name row it is the search dialog. It takes
// a rule block (seven strings) and gives one back; it saves nothing itself.
#include "store/line_list.h"

#include <QDialog>

#include <filesystem>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace sb::organize {

class TForm2 final : public QDialog {
    Q_OBJECT
public:
    // `picture` is shown at the left (data/1.bmp); a missing one leaves the
    // place empty.
    explicit TForm2(const std::filesystem::path& picture, QWidget* parent = nullptr);

    // Fills the dialog from a rule block; the name field gets `name`.
    void LoadRuleDialog(const store::LineList& entry, const QString& name);
    // The rule block the dialog holds now (item numbers as decimal text, -1
    // where no item is chosen).
    store::LineList StoreRuleDialog() const;

    // The name field's text, and whether the user typed in it (typing the
    // same name again counts as a change).
    QString nameText() const;
    bool nameChanged() const;

    // The search's scope panel over the name row.
    void showScopePanel();
    bool searchAllCategories() const;

    QLabel* Image1 = nullptr;
    QStackedWidget* NameRow = nullptr;  // the name row, or Panel3 over it
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QWidget* Panel3 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void CheckBox1Click();
    void CheckBox2Click();
    void DisableSecondCondition();
};

}  // namespace sb::organize
