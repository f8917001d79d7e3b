/*
 * Builds the Category Manager dialog and moves one category's rule between its widgets and a
 * seven-string rule block. LoadRuleDialog fills the widgets and StoreRuleDialog reads them back.
 * Both use the same positions: 0 and 1 are condition 1's test and keyword, 2 is the joiner, 3 and
 * 4 are condition 2's test and keyword, and 5 and 6 are the two field lists. The two check boxes
 * switch their condition's widgets on and off through toggled handlers. LoadRuleDialog relies on
 * those handlers firing, so it sets the boxes before it writes the values. The same dialog becomes
 * the search dialog once showScopePanel swaps the name row for the scope radio buttons.
 */
#include "organize/category_dialog.h"

#include "store/rule_tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sb::organize {
namespace {

// A list with no item chosen reads back as index -1, which StoreRuleDialog writes as "-1".
QComboBox* MakeList(QWidget* parent, const char* name, QStringList items, const QString& shown) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    // The list shows its first text without an item being chosen.
    box->setPlaceholderText(shown);
    box->setCurrentIndex(-1);
    return box;
}

// Turns stored text into an item number; text that does not parse becomes -1, the same as "no item
// chosen".
int ItemOf(const std::string& text) { return store::ParseDecimal(text).value_or(-1); }

// Selects the stored item, or nothing when the number is out of range: "5" on the two-item test
// list, or "-1", both leave the index at -1.
void Choose(QComboBox* box, const std::string& text) {
    const int i = ItemOf(text);
    box->setCurrentIndex(i >= 0 && i < box->count() ? i : -1);
}

}  // namespace

TForm2::TForm2(const std::filesystem::path& picture, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Category Manager"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* outer = new QHBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(99, 243);
    Image1->setScaledContents(true);
    QPixmap pixmap;
    // When the picture cannot be loaded, the label stays empty at its fixed size and the dialog
    // still opens.
    if (pixmap.load(QString::fromStdString(picture.string()))) Image1->setPixmap(pixmap);
    outer->addWidget(Image1, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);

    // Name row, with the scope panel lying over it for the search.
    NameRow = new QStackedWidget(this);
    auto* namePage = new QWidget(NameRow);
    auto* nameLayout = new QHBoxLayout(namePage);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(new QLabel(QStringLiteral("Save matched clips to "), namePage));
    Edit1 = new QLineEdit(QStringLiteral("Edit1"), namePage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    nameLayout->addWidget(Edit1, 1);
    NameRow->addWidget(namePage);
    Panel3 = new QWidget(NameRow);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* scope = new QHBoxLayout(Panel3);
    scope->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("Search In Selected Category"), Panel3);
    RadioButton2 = new QRadioButton(QStringLiteral("Search In All Catrgories"), Panel3);
    RadioButton1->setChecked(true);
    scope->addWidget(RadioButton1);
    scope->addWidget(RadioButton2);
    NameRow->addWidget(Panel3);
    right->addWidget(NameRow);

    const QStringList fields{QStringLiteral("Text"), QStringLiteral("Source Window"), QStringLiteral("Source URL")};
    const QStringList tests{QStringLiteral("Contains"), QStringLiteral("Not Contains")};
    auto* grid = new QGridLayout;
    right->addLayout(grid);
    CheckBox2 = new QCheckBox(this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ComboBox4 = MakeList(this, "ComboBox4", fields, fields[0]);
    ComboBox1 = MakeList(this, "ComboBox1", tests, tests[0]);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    grid->addWidget(CheckBox2, 0, 0);
    grid->addWidget(ComboBox4, 0, 1);
    grid->addWidget(ComboBox1, 0, 2);
    grid->addWidget(Edit2, 0, 3);

    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The empty placeholder leaves the joiner blank while no item is chosen.
    ComboBox3 = MakeList(this, "ComboBox3", {QStringLiteral("And"), QStringLiteral("Or"), QStringLiteral("Not")}, {});
    grid->addWidget(CheckBox1, 1, 0);
    grid->addWidget(ComboBox3, 1, 1);

    ComboBox5 = MakeList(this, "ComboBox5", fields, fields[0]);
    ComboBox2 = MakeList(this, "ComboBox2", tests, tests[0]);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    grid->addWidget(ComboBox5, 2, 1);
    grid->addWidget(ComboBox2, 2, 2);
    grid->addWidget(Edit3, 2, 3);
    grid->setColumnStretch(3, 1);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    right->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The state at creation: condition 1 on, the second condition off.
    CheckBox2->setChecked(true);
    ComboBox3->setEnabled(false);
    ComboBox2->setEnabled(false);
    Edit3->setEnabled(false);
    // A check box runs its logic whenever its state changes, by a click or
    // by LoadRuleDialog; setting the same state again runs nothing.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    // The keyboard goes through the rows in order: name, condition 1, joiner, condition 2, buttons.
    QWidget* order[] = {Edit1,     CheckBox2, ComboBox4, ComboBox1, Edit2,    CheckBox1,
                        ComboBox3, ComboBox5, ComboBox2, Edit3,     OkButton, CancelButton};
    // Links each widget to the next one in the array, 11 links for the 12 widgets.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    setFixedSize(516, 306);
}

// Turning condition 1 on starts it at "Contains" with an empty keyword. Turning it off also
// unchecks CheckBox1, because condition 2 only has meaning together with condition 1.
void TForm2::CheckBox2Click() {
    if (CheckBox2->isChecked()) {
        ComboBox1->setEnabled(true);
        ComboBox1->setCurrentIndex(0);
        Edit2->setEnabled(true);
        Edit2->clear();
        return;
    }
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEnabled(false);
    Edit2->clear();
    Edit2->setEnabled(false);
    // When CheckBox1 was checked, this toggle already runs DisableSecondCondition through
    // CheckBox1Click. The call below covers the case where it was already off and no toggle fires.
    CheckBox1->setChecked(false);
    DisableSecondCondition();
}

void TForm2::CheckBox1Click() {
    if (CheckBox1->isChecked()) {
        ComboBox3->setEnabled(true);
        // The joiner items are 0 And, 1 Or, 2 Not, so a newly enabled second condition starts as
        // "Or ... Contains".
        ComboBox3->setCurrentIndex(1);  // "Or"
        Edit3->setEnabled(true);
        Edit3->clear();
        ComboBox2->setEnabled(true);
        ComboBox2->setCurrentIndex(0);  // "Contains"
        ComboBox5->setEnabled(true);
        return;
    }
    DisableSecondCondition();
}

// The second condition's boxes, emptied and greyed; also when the first
// condition goes off with the second already off (no toggle then).
void TForm2::DisableSecondCondition() {
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEnabled(false);
    Edit3->clear();
    Edit3->setEnabled(false);
    ComboBox2->setEnabled(false);
    ComboBox2->setCurrentIndex(-1);
    ComboBox5->setCurrentIndex(-1);
    ComboBox5->setEnabled(false);
}

void TForm2::LoadRuleDialog(const store::LineList& entry, const QString& name) {
    store::LineList e = entry;
    // A short or empty block is padded with "-1", so any missing position reads as no choice. For
    // example, {"1","foo"} becomes condition 1 "Not Contains foo" with no second condition.
    e.resize(store::kLinesPerCategory, "-1");
    Edit1->setText(name);  // also clears the "typed in" mark
    // An unparsable test reads as -1, the same as one that was never set.
    if (ItemOf(e[0]) == -1) {
        // Unchecking fires CheckBox2Click only when the box was checked, and that handler also
        // switches condition 2 off.
        CheckBox2->setChecked(false);
        ComboBox1->setCurrentIndex(-1);
        Edit3->clear();
    } else {
        // This runs before the values are written, because a toggle here runs CheckBox2Click,
        // which resets the test to "Contains" and clears Edit2; the lines below then overwrite
        // that reset.
        CheckBox2->setChecked(true);
        Choose(ComboBox1, e[0]);
        Edit2->setText(QString::fromStdString(e[1]));
        Choose(ComboBox4, e[5]);
        ComboBox5->setEnabled(false);
    }
    if (ItemOf(e[2]) == -1) {
        CheckBox1->setChecked(false);
        ComboBox3->setCurrentIndex(-1);
        ComboBox2->setCurrentIndex(-1);
        Edit3->clear();
    } else {
        // These are enabled explicitly for the case where CheckBox1 is already checked, where
        // setChecked fires no handler.
        ComboBox3->setEnabled(true);
        Edit3->setEnabled(true);
        ComboBox2->setEnabled(true);
        // A real toggle runs CheckBox1Click, which presets "Or" and "Contains"; the Choose calls
        // below replace those presets.
        CheckBox1->setChecked(true);
        Choose(ComboBox3, e[2]);
        Choose(ComboBox2, e[3]);
        Edit3->setText(QString::fromStdString(e[4]));
        Choose(ComboBox5, e[6]);
    }
}

store::LineList TForm2::StoreRuleDialog() const {
    // currentIndex is -1 for a list with no item chosen, so an unset list is stored as "-1", which
    // LoadRuleDialog reads back as no choice.
    auto n = [](const QComboBox* b) { return std::to_string(b->currentIndex()); };
    return {n(ComboBox1), Edit2->text().toStdString(), n(ComboBox3),
            n(ComboBox2), Edit3->text().toStdString(), n(ComboBox4),
            n(ComboBox5)};
}

QString TForm2::nameText() const { return Edit1->text(); }
bool TForm2::nameChanged() const { return Edit1->isModified(); }

void TForm2::showScopePanel() {
    NameRow->setCurrentWidget(Panel3);
    // The name row is covered: the keyboard starts in the keyword.
    Edit2->setFocus();
}
// RadioButton1 starts checked, so the answer is false until the user picks the second button.
bool TForm2::searchAllCategories() const { return RadioButton2->isChecked(); }

}  // namespace sb::organize
