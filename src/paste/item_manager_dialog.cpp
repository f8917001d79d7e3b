/*
 * Builds the Item Manager dialog in code: a picture beside a two-page tab widget, with OK and
 * Cancel below. The constructor fills the widgets from ItemManagerInput, the handlers switch which
 * fields take input, and choices() reads the widgets back into an ItemManagerResult once the
 * dialog has been run. Rule texts are held in rules_, three strings per rule, and are loaded
 * through input_.loadRules when a rule is picked or deleted. Delete is the only handler that
 * writes, through input_.saveRules. Whether the rule viewer was opened is kept only in the rule
 * chooser's enabled state, which choices() reads back as newRule.
 */
#include "paste/item_manager_dialog.h"

#include "paste/item_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sb::paste {
namespace {

// Converts with QString::fromStdString, so the std::string bytes are read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TForm5::TForm5(ItemManagerInput input, QWidget* parent) : QDialog(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Item Manager"));
    // Keeps the dialog above other windows, with only a title bar and a close button; together
    // with the fixed size constraint set further down, the user cannot resize it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A missing or unreadable picture gives a null QPixmap, and the label stays empty.
    Image1->setPixmap(QPixmap(Q(input_.picture.string())));
    row->addWidget(Image1, 0, Qt::AlignTop);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    row->addWidget(PageControl1, 1);

    // --- Auto Title Setup ---------------------------------------------------------------
    auto* titlePage = new QWidget;
    auto* g = new QGridLayout(titlePage);
    ComboBox2 = new QComboBox(titlePage);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Button1 = new QPushButton(QStringLiteral("View"), titlePage);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Delete"), titlePage);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Delete stays disabled until View opens the rule viewer in Button1Click.
    Button2->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("If the first line is "), titlePage);
    Edit1 = new QLineEdit(titlePage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // No handler in this file enables Edit1; it only shows text that the constructor and
    // ComboBox2Change put there.
    Edit1->setEnabled(false);
    RadioButton2 = new QRadioButton(QStringLiteral("Use The Clip Line"), titlePage);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Both radio buttons have titlePage as parent and are auto-exclusive, so checking one unchecks
    // the other; using a clip line is the default.
    RadioButton2->setChecked(true);
    ComboBox1 = new QComboBox(titlePage);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text is never added as an entry, which is why choices() compares the shown text with
    // the text of the picked entry.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    RadioButton1 = new QRadioButton(QStringLiteral("Set Title As"), titlePage);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    Edit2 = new QLineEdit(titlePage);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEnabled(false);
    g->addWidget(ComboBox2, 0, 0);
    g->addWidget(Button1, 0, 1);
    g->addWidget(Button2, 0, 2);
    g->addWidget(Label2, 1, 0);
    g->addWidget(Edit1, 1, 1, 1, 2);
    g->addWidget(RadioButton2, 2, 0);
    g->addWidget(ComboBox1, 2, 1, 1, 2);
    g->addWidget(RadioButton1, 3, 0);
    g->addWidget(Edit2, 3, 1, 1, 2);
    PageControl1->addTab(titlePage, QStringLiteral("Auto Title Setup"));

    // --- Item Hot Key -------------------------------------------------------------------
    auto* keyPage = new QWidget;
    auto* k = new QGridLayout(keyPage);
    Label4 = new QLabel(QStringLiteral("Title:"), keyPage);
    Edit4 = new QLineEdit(QStringLiteral("New Title Here"), keyPage);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    CheckBox1 = new QCheckBox(QStringLiteral("HotKey"), keyPage);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ComboBox3 = new QComboBox(keyPage);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    // The order of this list is what ComboBox3's index means: 0 is Ctrl and 4 is Alt + Shift. This
    // index is the modifierIndex handed back and the first value of input_.hotkey.
    ComboBox3->addItems({QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Ctrl + Alt"),
                         QStringLiteral("Ctrl + Shift"), QStringLiteral("Alt + Shift")});
    ComboBox3->setEnabled(false);
    ComboBox4 = new QComboBox(keyPage);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    // This gives 36 entries, letters first and then digits: index 0 is A, 25 is Z, 26 is 0 and 35
    // is 9. That index is the keyIndex handed back.
    for (char c = 'A'; c <= 'Z'; ++c) ComboBox4->addItem(QString(QChar(c)));
    for (char c = '0'; c <= '9'; ++c) ComboBox4->addItem(QString(QChar(c)));
    ComboBox4->setEnabled(false);
    k->addWidget(Label4, 0, 0);
    k->addWidget(Edit4, 0, 1, 1, 2);
    k->addWidget(CheckBox1, 1, 0);
    k->addWidget(ComboBox3, 1, 1);
    k->addWidget(ComboBox4, 1, 2);
    k->setRowStretch(2, 1);
    PageControl1->addTab(keyPage, QStringLiteral("Item Hot Key"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    outer->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    // activated fires only when the user picks an entry, so the programmatic setCurrentIndex calls
    // below and in Button2Click load no rule.
    connect(ComboBox2, &QComboBox::activated, this, [this](int) { ComboBox2Change(); });
    connect(RadioButton1, &QRadioButton::clicked, this, &TForm5::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm5::RadioButton2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm5::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: the rule chooser holds the rules and "New Ruler", disabled.
    FillRuleChooser(input_.ruleChoices);
    // The new-rule entry is appended after the rules and selected. While the chooser stays
    // disabled, choices() reports newRule until View is pressed.
    ComboBox2->addItem(QString::fromLatin1(kNewRuleEntry));
    ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
    ComboBox2->setEnabled(false);
    ComboBox1->setEnabled(true);
    Edit1->setText(Q(input_.title));
    Edit2->setText(Q(input_.title));
    Edit4->setText(Q(input_.title));
    // Any page value other than 1 opens the first page.
    PageControl1->setCurrentIndex(input_.page == 1 ? 1 : 0);
    if (input_.hotkey) {
        // setChecked emits no clicked signal, so CheckBox1Click is called by hand to enable the
        // two combo boxes. It resets both of them to index 0, which is why the stored indices are
        // set only after it.
        CheckBox1->setChecked(true);
        CheckBox1Click();
        ComboBox3->setCurrentIndex(input_.hotkey->first);
        ComboBox4->setCurrentIndex(input_.hotkey->second);
    }
    // With no line entries, setCurrentIndex(0) selects nothing and the index stays -1.
    for (const std::string& line : LineChoices(input_.lines)) ComboBox1->addItem(Q(line));
    ComboBox1->setCurrentIndex(0);
}

// Appends only: callers clear the chooser first whenever they rebuild it.
void TForm5::FillRuleChooser(const std::vector<std::string>& rules) {
    for (const std::string& r : rules) ComboBox2->addItem(Q(r));
}

ItemManagerResult TForm5::choices() const {
    ItemManagerResult r;
    r.page = PageControl1->currentIndex();
    r.title = Edit4->text().toStdString();
    r.hotkeyTicked = CheckBox1->isChecked();
    r.modifierIndex = ComboBox3->currentIndex();
    r.keyIndex = ComboBox4->currentIndex();
    // Only View enables the chooser, so a disabled chooser means the rule viewer was never opened.
    r.newRule = !ComboBox2->isEnabled();
    r.firstLine = Edit1->text().toStdString();
    r.useLine = RadioButton2->isChecked();
    // Text typed into the line chooser picks no entry.
    const int i = ComboBox1->currentIndex();
    // Example: entry 2 picked and left unchanged gives 2. If the user then types other text,
    // currentIndex can still be 2 but the texts differ, which gives -1. An empty chooser gives -1.
    r.lineNumber = i >= 0 && ComboBox1->currentText() == ComboBox1->itemText(i) ? i : -1;
    r.fixedTitle = Edit2->text().toStdString();
    return r;
}

// Switches the Auto Title Setup page from making a rule to browsing the stored ones. The last
// chooser entry, which the constructor added as the new-rule entry, is removed and nothing is
// selected. The title fields and radio buttons are cleared and disabled, so only ComboBox2Change
// fills them from then on.
void TForm5::Button1Click() {
    ComboBox2->setEnabled(true);
    if (ComboBox2->count() > 0) ComboBox2->removeItem(ComboBox2->count() - 1);
    ComboBox2->setCurrentIndex(-1);
    RadioButton1->setEnabled(false);
    RadioButton2->setEnabled(false);
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->clear();
        e->setEnabled(false);
    }
    ComboBox1->setEditText({});
    ComboBox1->setEnabled(false);
    Button2->setEnabled(true);
}

void TForm5::ComboBox2Change() {
    const int i = ComboBox2->currentIndex();
    if (i < 0) return;
    // The rule file is read anew on every pick, so what is shown follows the file rather than an
    // earlier copy.
    if (input_.loadRules) rules_ = input_.loadRules();
    // Each rule takes three consecutive texts in rules_: the first line, the line number and the
    // fixed title. The rule at chooser index 2 reads texts 6, 7 and 8. Texts past the end of
    // rules_ show as empty.
    const std::size_t at = 3 * static_cast<std::size_t>(i);
    auto text = [&](std::size_t n) { return n < rules_.size() ? Q(rules_[n]) : QString(); };
    Edit1->setText(text(at));
    const std::optional<int> line = RuleLineNumber(rules_, static_cast<std::size_t>(i));
    // With no line number the rule sets a fixed title: its third text goes to Edit2 and the line
    // chooser is emptied.
    if (!line) {
        RadioButton1->setChecked(true);
        Edit2->setText(text(at + 2));
        ComboBox1->setEditText({});
        Edit2->setEnabled(false);
    } else {
        // With a line number, the second text is shown in the line chooser; for example, a text of
        // "3" shows "The 3th Line". The fixed title is cleared.
        ComboBox1->setEditText(QStringLiteral("The %1th Line").arg(text(at + 1)));
        Edit2->clear();
        RadioButton2->setChecked(true);
        ComboBox1->setEnabled(false);
    }
}

void TForm5::Button2Click() {
    const int i = ComboBox2->currentIndex();
    if (i < 0) return;
    // Rules are loaded only when none are held yet, so a delete after a pick works on the copy
    // that the pick loaded.
    if (input_.loadRules && rules_.empty()) rules_ = input_.loadRules();
    // If DeleteTitleRule gives false, both the file and the widgets are left as they are.
    if (!DeleteTitleRule(rules_, static_cast<std::size_t>(i))) return;
    if (input_.saveRules) {
        // A non-empty text from saveRules is an error, passed to warn when warn is given. The
        // widgets are rebuilt from rules_ either way.
        const QString error = input_.saveRules(rules_);
        if (!error.isEmpty() && input_.warn) input_.warn(error);
    }
    ComboBox2->clear();
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->clear();
        e->setEnabled(false);
    }
    ComboBox1->setEditText({});
    ComboBox1->setEnabled(false);
    // Rebuilt from the remaining rules without the new-rule entry and with nothing selected, so
    // the user must pick again. The chooser stays enabled, so newRule stays false.
    FillRuleChooser(RuleChoices(rules_));
    ComboBox2->setCurrentIndex(-1);
}

// A fixed title is chosen: only Edit2 takes input.
void TForm5::RadioButton1Click() {
    ComboBox1->setEnabled(false);
    Edit2->setEnabled(true);
}

// A clip line is chosen: only the line chooser takes input.
void TForm5::RadioButton2Click() {
    Edit2->setEnabled(false);
    ComboBox1->setEnabled(true);
}

// Ticking enables both choosers and resets them to Ctrl and A. Unticking disables them but keeps
// their indices, which choices() still reports alongside hotkeyTicked false.
void TForm5::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    ComboBox3->setEnabled(on);
    ComboBox4->setEnabled(on);
    if (on) {
        ComboBox3->setCurrentIndex(0);
        ComboBox4->setCurrentIndex(0);
    }
}

}  // namespace sb::paste
