#pragma once
// The Item Manager (TForm5): a title rule made from the selected clip on the
// page "Auto Title Setup", the clip's title and item hotkey on the page
// "Item Hot Key". It takes plain data and gives plain data back; only
// "Delete" writes at once, through the function it is given.
#include "store/rule_tables.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace sb::paste {

struct ItemManagerInput {
    std::filesystem::path picture;        // DataFolder/data/2.bmp
    int page = 0;                         // 0 "Auto Title Setup", 1 "Item Hot Key"
    std::string title;                    // the clip's title
    std::vector<std::string> lines;       // the clip's text lines
    std::vector<std::string> ruleChoices;  // "Ruler1" ...
    // The clip's item hotkey: modifier index and key index.
    std::optional<std::pair<int, int>> hotkey;
    // The rule file read anew, and written after "Delete" (an error text, or empty).
    std::function<store::TitleRuleTable()> loadRules;
    std::function<QString(const store::TitleRuleTable&)> saveRules;
    std::function<void(const QString&)> warn;
};

struct ItemManagerResult {
    int page = 0;  // the page on show at OK
    // "Item Hot Key"
    std::string title;
    bool hotkeyTicked = false;
    int modifierIndex = -1;
    int keyIndex = -1;
    // "Auto Title Setup"
    bool newRule = false;  // the rule viewer was not opened
    std::string firstLine;
    bool useLine = true;
    int lineNumber = -1;  // the entry picked in the line chooser, -1 when text was typed
    std::string fixedTitle;
};

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(ItemManagerInput input, QWidget* parent = nullptr);

    ItemManagerResult choices() const;

    // The dialog's handlers, under the form's names.
    void Button1Click();  // View
    void ComboBox2Change();
    void Button2Click();  // Delete
    void RadioButton1Click();
    void RadioButton2Click();
    void CheckBox1Click();

    QLabel* Image1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    void FillRuleChooser(const std::vector<std::string>& rules);

    ItemManagerInput input_;
    store::TitleRuleTable rules_;  // the dialog's own copy of the rule texts
};

}  // namespace sb::paste
