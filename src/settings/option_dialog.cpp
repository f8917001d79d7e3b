/*
 * Builds the three-page Option dialog and its key boxes. TForm7 fills its widgets from a copy of
 * OptionValues and keeps four HotkeyBox objects. The HotkeyEdit widgets update these boxes on
 * every key press and release. The paste-key table is left to a PasteKeysPage. result() reads
 * every widget and box back at the moment it is called, and HotkeyEdit shows the text its box
 * computes rather than typed characters.
 */
#include "settings/option_dialog.h"

#include "settings/key_event_codes.h"
#include "settings/option_dialog_paste_keys.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sb::settings {
namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Copies only the fields held in Options. PasteKeys keeps its default and ShortcutCommands stays
// empty until the caller fills them.
OptionValues OptionValues::From(const Options& o, bool startAtLogon) {
    OptionValues v;
    v.StartAtLogon = startAtLogon;
    v.SaveWinState = o.SaveWinState;
    v.CapturePlay = o.CapturePlay;
    v.CaptureWav = o.CaptureWav;
    v.DisablePlay = o.DisablePlay;
    v.DisableWav = o.DisableWav;
    v.GlobalHotkeys = o.GlobalHotkeys;
    return v;
}

// --- HotkeyEdit -------------------------------------------------------------------------

HotkeyEdit::HotkeyEdit(HotkeyBox& box, QWidget* parent) : QLineEdit(parent), box_(box) {
    // Starts with the box's current text, so a saved combination shows at once.
    setText(Text(box_.text));
    // Without a context menu, text cannot be pasted into the box that way.
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool HotkeyEdit::event(QEvent* e) {
    // The window's shortcuts (Ctrl+Q is one) must not eat a combination the
    // user is setting.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override keeps the key from triggering a window shortcut, so it arrives as
        // an ordinary key press in keyPressEvent.
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void HotkeyEdit::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const Qt::KeyboardModifiers m = e->modifiers();
    // A modifier key's own press counts as held, as the keyboard state says.
    const bool ctrl = m.testFlag(Qt::ControlModifier) || key == Qt::Key_Control;
    const bool shift = m.testFlag(Qt::ShiftModifier) || key == Qt::Key_Shift;
    const bool alt = m.testFlag(Qt::AltModifier) || key == Qt::Key_Alt;
    // The modifier states go to the box separately from the code. Pressing Ctrl alone sends 17
    // with ctrl true, and a key without a code sends 0.
    box_.KeyDown(VirtualKeyForQtKey(key, m), ctrl, shift, alt);
    // The shown text is always the box's text, never the typed character.
    setText(Text(box_.text));
    e->accept();
}

void HotkeyEdit::keyReleaseEvent(QKeyEvent* e) {
    // A held key produces repeated release events; only the real release reaches KeyUp.
    if (e->isAutoRepeat()) return;
    box_.KeyUp();
    setText(Text(box_.text));
    e->accept();
}

// --- TForm7 -----------------------------------------------------------------------------

TForm7::TForm7(const OptionValues& v, Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), hotkeys_(v.GlobalHotkeys) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Option"));
    // The dialog gets only a title, a system menu and a close button: no minimize, maximize or
    // help button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    // Page "General".
    auto* general = new QWidget(PageControl1);
    auto* g = new QGridLayout(general);
    // Sets the object name and returns the widget with its own type, so creating and naming fit in
    // one expression.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    CheckBox1 = named(new QCheckBox(QStringLiteral("Run Scrapbinder when I log on"), general), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("Save Scrapbinder window state when exit"), general), "CheckBox2");
    CheckBox3 = named(new QCheckBox(QStringLiteral("Play sound when capture:"), general), "CheckBox3");
    Edit1 = named(new QLineEdit(general), "Edit1");
    Button1 = named(new QPushButton(QStringLiteral("Select"), general), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Test"), general), "Button2");
    CheckBox4 =
        named(new QCheckBox(QStringLiteral("Play sound when copy but disabled capture:"), general), "CheckBox4");
    Edit2 = named(new QLineEdit(general), "Edit2");
    Button3 = named(new QPushButton(QStringLiteral("Select"), general), "Button3");
    Button4 = named(new QPushButton(QStringLiteral("Test"), general), "Button4");
    // The check boxes span all three columns; each sound row puts its path edit and two buttons
    // below its box.
    g->addWidget(CheckBox1, 0, 0, 1, 3);
    g->addWidget(CheckBox2, 1, 0, 1, 3);
    g->addWidget(CheckBox3, 2, 0, 1, 3);
    g->addWidget(Edit1, 3, 0);
    g->addWidget(Button1, 3, 1);
    g->addWidget(Button2, 3, 2);
    g->addWidget(CheckBox4, 4, 0, 1, 3);
    g->addWidget(Edit2, 5, 0);
    g->addWidget(Button3, 5, 1);
    g->addWidget(Button4, 5, 2);
    g->setRowStretch(6, 1);
    PageControl1->addTab(general, QStringLiteral("General"));

    // Page "Globe Hotkeys".
    auto* keys = new QWidget(PageControl1);
    auto* k = new QGridLayout(keys);
    k->addWidget(new QLabel(QStringLiteral("Press hotkey in the edit box to setup."), keys), 0, 0, 1, 2);
    const std::array<const char*, 4> labels = {"Disable Capture:", "Activate Scrapbinder:", "Select Next Clip:",
                                               "Select Previous Clip:"};
    for (std::size_t s = 0; s < 4; ++s) {
        // Each box starts from its slot's saved combination. The HotkeyEdit keeps a reference to
        // this array element, which result() later copies.
        boxes_[s] = HotkeyBox::Opened(v.GlobalHotkeys[s]);
        HotkeyEdits[s] = new HotkeyEdit(boxes_[s], keys);
        // The names run from Edit3 to Edit6 for slots 0 to 3.
        HotkeyEdits[s]->setObjectName(QStringLiteral("Edit%1").arg(s + 3));
        auto* label = new QLabel(QString::fromLatin1(labels[s]), keys);
        label->setBuddy(HotkeyEdits[s]);
        k->addWidget(label, static_cast<int>(s) + 1, 0);
        k->addWidget(HotkeyEdits[s], static_cast<int>(s) + 1, 1);
    }
    if (!v.ShortcutCommands.empty()) {
        QString text = QStringLiteral(
            "This Wayland desktop passes these keys to Scrapbinder only while one of its windows has the focus. "
            "To use them everywhere, bind these commands to keys in the desktop's shortcut settings:");
        for (const std::string& line : v.ShortcutCommands) text += QStringLiteral("\n    ") + Text(line);
        ShortcutCommandsLabel = named(new QLabel(text, keys), "ShortcutCommandsLabel");
        ShortcutCommandsLabel->setWordWrap(true);
        // Copied from here into the desktop's settings.
        ShortcutCommandsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Row 5 lies below the four key rows 1-4.
        k->addWidget(ShortcutCommandsLabel, 5, 0, 1, 2);
    }
    k->setRowStretch(6, 1);
    PageControl1->addTab(keys, QStringLiteral("Globe Hotkeys"));

    // Page "Paste Keys".
    PasteKeys = new PasteKeysPage(v.PasteKeys, v.PasteKeysUnread, PageControl1);
    PageControl1->addTab(PasteKeys, QStringLiteral("Paste Keys"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button5 = named(new QPushButton(QStringLiteral("OK"), this), "Button5");
    Button6 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button6");
    // Enter in a key box is a key to set, never OK.
    Button5->setAutoDefault(false);
    Button6->setAutoDefault(false);
    buttons->addWidget(Button5);
    buttons->addWidget(Button6);
    outer->addLayout(buttons);

    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(CheckBox4, &QCheckBox::toggled, this, [this] { CheckBox4Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { ChooseSoundInto(Edit1); });
    connect(Button3, &QPushButton::clicked, this, [this] { ChooseSoundInto(Edit2); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (services_.play) services_.play(Edit1->text().toStdString());
    });
    connect(Button4, &QPushButton::clicked, this, [this] {
        if (services_.play) services_.play(Edit2->text().toStdString());
    });
    // Turning to the hotkey page puts the keyboard in its first box, ready
    // for a combination.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 1 is the hotkey page and page 2 the paste page, by the order of the addTab calls
        // above.
        if (page == 1) HotkeyEdits[0]->setFocus(Qt::TabFocusReason);
        if (page == 2) PasteKeys->List->setFocus(Qt::TabFocusReason);
    });
    connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);

    // The rows start disabled; setting the boxes runs their handlers.
    CheckBox3Click();
    CheckBox4Click();
    CheckBox1->setChecked(v.StartAtLogon);
    CheckBox2->setChecked(v.SaveWinState);
    // setChecked emits toggled only on a change. For a false value, the direct calls above are
    // what leave the row disabled; a true value runs the handler and enables the row.
    CheckBox3->setChecked(v.CapturePlay);
    Edit1->setText(Text(v.CaptureWav));
    CheckBox4->setChecked(v.DisablePlay);
    Edit2->setText(Text(v.DisableWav));
}

void TForm7::CheckBox3Click() {
    const bool on = CheckBox3->isChecked();
    // The path edit and both buttons follow the box; the path itself is kept while the row is
    // disabled.
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
        w->setEnabled(on);
}

void TForm7::CheckBox4Click() {
    const bool on = CheckBox4->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4)})
        w->setEnabled(on);
}

void TForm7::ChooseSoundInto(QLineEdit* edit) {
    // The chooser opens in the data folder's "data" subfolder.
    const std::filesystem::path folder = services_.dataFolder / "data";
    std::optional<std::filesystem::path> chosen;
    if (services_.chooseSound) {
        // A chooser given in Services replaces the file dialog; its nullopt means cancelled.
        chosen = services_.chooseSound(folder);
    } else {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(folder.string()),
                                                          QStringLiteral("Sounds (*.wav);;All files (*)"));
        // An empty name from the dialog means cancelled and leaves the edit unchanged.
        if (!file.isEmpty()) chosen = file.toStdString();
    }
    // A relative path is made absolute against the process's current directory before it is shown.
    if (chosen) edit->setText(QString::fromStdString(std::filesystem::absolute(*chosen).string()));
}

OptionDialogResult TForm7::result() const {
    OptionDialogResult r;
    r.values.StartAtLogon = CheckBox1->isChecked();
    r.values.SaveWinState = CheckBox2->isChecked();
    r.values.CapturePlay = CheckBox3->isChecked();
    r.values.CaptureWav = Edit1->text().toStdString();
    r.values.DisablePlay = CheckBox4->isChecked();
    r.values.DisableWav = Edit2->text().toStdString();
    // hotkeys_ is not changed after construction, so this is the table as opened; the combinations
    // set in the dialog travel in r.boxes.
    r.values.GlobalHotkeys = hotkeys_;
    // The page's working table already holds every edit made on it.
    r.values.PasteKeys = PasteKeys->table();
    r.boxes = boxes_;
    return r;
}

}  // namespace sb::settings
