/*
 * Implements the Paste Keys page. It holds a working copy of the paste-key table, a list of its
 * entries, one edit row and buttons that change the copy. Every edit changes table_ first, and
 * Fill then rebuilds the list from it, so the list shows exactly table_'s entries. Selecting a row
 * loads it into the edit row through RowChosen. The fallback box writes table_.fallback as soon as
 * its choice changes, and the dialog reads the copy back through table().
 */
#include "settings/option_dialog_paste_keys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace sb::settings {
namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = Named(new QPushButton(text, parent), name);
    // Enter belongs to the box being edited, never to a button of this page.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

PasteKeysPage::PasteKeysPage(paste::PasteKeyTable table, const std::vector<std::string>& unread, QWidget* parent)
    : QWidget(parent), table_(std::move(table)) {
    setObjectName(QStringLiteral("PasteKeysPage"));
    auto* v = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    FallbackBox = Named(new QComboBox(this), "PasteFallbackBox");
    // The & marks the mnemonic letter; the buddy makes Alt plus that letter focus the box.
    auto* fallbackLabel = new QLabel(QStringLiteral("Every &other program:"), this);
    fallbackLabel->setBuddy(FallbackBox);
    top->addWidget(fallbackLabel);
    top->addWidget(FallbackBox);
    top->addStretch(1);
    v->addLayout(top);

    auto* listLabel =
        new QLabel(QStringLiteral("&Programs by window class (as \"xprop WM_CLASS\" shows it, case ignored):"), this);
    listLabel->setWordWrap(true);
    v->addWidget(listLabel);
    List = Named(new QTreeWidget(this), "PasteKeyList");
    List->setColumnCount(2);
    List->setHeaderLabels({QStringLiteral("Window class"), QStringLiteral("Keystroke")});
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    List->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    List->header()->setStretchLastSection(false);
    // The page watches the list's key presses to catch Delete (see eventFilter).
    List->installEventFilter(this);
    listLabel->setBuddy(List);

    auto* buttons = new QVBoxLayout;
    AddButton = Button(QStringLiteral("&Add"), "PasteAddButton", this);
    ChangeButton = Button(QStringLiteral("C&hange"), "PasteChangeButton", this);
    RemoveButton = Button(QStringLiteral("&Remove"), "PasteRemoveButton", this);
    DefaultsButton = Button(QStringLiteral("Restore &Defaults"), "PasteDefaultsButton", this);
    for (QPushButton* b : {AddButton, ChangeButton, RemoveButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(DefaultsButton);
    auto* middle = new QHBoxLayout;
    middle->addWidget(List, 1);
    middle->addLayout(buttons);
    v->addLayout(middle, 1);

    auto* row = new QGridLayout;
    ClassEdit = Named(new QLineEdit(this), "PasteClassEdit");
    StrokeBox = Named(new QComboBox(this), "PasteStrokeBox");
    auto* classLabel = new QLabel(QStringLiteral("Window &class:"), this);
    classLabel->setBuddy(ClassEdit);
    auto* strokeLabel = new QLabel(QStringLiteral("&Keystroke:"), this);
    strokeLabel->setBuddy(StrokeBox);
    row->addWidget(classLabel, 0, 0);
    row->addWidget(ClassEdit, 0, 1);
    row->addWidget(strokeLabel, 1, 0);
    row->addWidget(StrokeBox, 1, 1, Qt::AlignLeft);
    row->setColumnStretch(1, 1);
    v->addLayout(row);

    Note = Named(new QLabel(this), "PasteKeysNote");
    Note->setWordWrap(true);
    v->addWidget(Note);

    // Kept separately so that Tell can show it again whenever no other message is given.
    if (!unread.empty()) {
        QStringList lines;
        for (const std::string& l : unread) lines << Text(l);
        unreadNote_ =
            QStringLiteral("Lines of [PasteKeys] in option.ini that are not understood (left as they are): ") +
            lines.join(QStringLiteral("; "));
    }

    // Tab goes from the list to the row's boxes, then to the buttons.
    QWidget* order[] = {FallbackBox, List, ClassEdit, StrokeBox, AddButton, ChangeButton, RemoveButton, DefaultsButton};
    // Each call places one widget after the previous one, in array order.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // The boxes offer the common strokes plus the current fallback and every entry's stroke, so a
    // stroke loaded from the file can always be selected. A text already present is not added
    // twice.
    for (const platform::KeyStroke& s : paste::CommonPasteStrokes()) OfferStroke(s);
    OfferStroke(table_.fallback);
    for (const paste::PasteKeyEntry& e : table_.entries) OfferStroke(e.stroke);
    // Set before the currentIndexChanged connection below, so loading the box does not write
    // table_.fallback.
    FallbackBox->setCurrentText(Text(table_.fallback.text()));

    // From here on, every choice in the fallback box replaces table_.fallback at once.
    connect(FallbackBox, &QComboBox::currentIndexChanged, this, [this] { table_.fallback = StrokeIn(FallbackBox); });
    connect(List, &QTreeWidget::currentItemChanged, this, [this] { RowChosen(); });
    connect(ClassEdit, &QLineEdit::returnPressed, this, [this] { Add(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { Add(); });
    connect(ChangeButton, &QPushButton::clicked, this, [this] { Change(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { Remove(); });
    connect(DefaultsButton, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    // No row is selected at first, so Change and Remove start disabled.
    Fill(-1);
    Tell({});
}

void PasteKeysPage::OfferStroke(const platform::KeyStroke& stroke) {
    const QString text = Text(stroke.text());
    for (QComboBox* box : {FallbackBox, StrokeBox})
        if (box->findText(text) < 0) box->addItem(text);
}

platform::KeyStroke PasteKeysPage::StrokeIn(const QComboBox* box) const {
    const auto combo = platform::KeyCombo::Parse(box->currentText().toStdString());
    // Text that KeyCombo::Parse rejects becomes kCtrlV instead of an error.
    return combo ? platform::KeyStroke{*combo} : platform::kCtrlV;
}

// An empty message brings back the unread-lines note, which is itself empty when every line was
// read.
void PasteKeysPage::Tell(const QString& text) { Note->setText(text.isEmpty() ? unreadNote_ : text); }

void PasteKeysPage::Fill(int select) {
    // Blocked so that clearing and refilling do not fire currentItemChanged at each step;
    // RowChosen is called once at the end instead.
    const QSignalBlocker block(List);
    List->clear();
    for (const paste::PasteKeyEntry& e : table_.entries)
        new QTreeWidgetItem(List, {Text(e.windowClass), Text(e.stroke.text())});
    // An index out of range, such as -1, leaves no row selected.
    if (select >= 0 && select < List->topLevelItemCount()) List->setCurrentItem(List->topLevelItem(select));
    RowChosen();
}

void PasteKeysPage::RowChosen() {
    const int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
    ChangeButton->setEnabled(row >= 0);
    RemoveButton->setEnabled(row >= 0);
    // With no row, the edit row keeps whatever was typed.
    if (row < 0) return;
    const paste::PasteKeyEntry& e = table_.entries[static_cast<std::size_t>(row)];
    ClassEdit->setText(Text(e.windowClass));
    StrokeBox->setCurrentText(Text(e.stroke.text()));
}

std::string PasteKeysPage::CheckedClass() {
    const std::string typed = ClassEdit->text().trimmed().toStdString();
    // A non-empty problem text rejects the name: it is shown, focus returns to the edit, and the
    // empty return tells callers to stop.
    if (const std::string problem = paste::PasteKeyClassProblem(typed); !problem.empty()) {
        Tell(Text(problem));
        ClassEdit->setFocus(Qt::OtherFocusReason);
        return {};
    }
    return typed;
}

void PasteKeysPage::Add() {
    const std::string name = CheckedClass();
    if (name.empty()) return;
    int at = paste::FindPasteKey(table_, name);
    // An existing class is updated instead of added twice, so the table keeps one row per class as
    // FindPasteKey matches it.
    if (at >= 0) {
        // A class listed already: its row takes the keystroke.
        table_.entries[static_cast<std::size_t>(at)].stroke = StrokeIn(StrokeBox);
    } else {
        table_.entries.push_back({name, StrokeIn(StrokeBox)});
        at = static_cast<int>(table_.entries.size()) - 1;
    }
    Tell({});
    Fill(at);
}

void PasteKeysPage::Change() {
    const int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
    if (row < 0) return;
    const std::string name = CheckedClass();
    if (name.empty()) return;
    // The row may keep its name or take a new one; only a clash with a different row is refused.
    if (const int other = paste::FindPasteKey(table_, name); other >= 0 && other != row) {
        Tell(QStringLiteral("\"%1\" is in the list already.").arg(Text(name)));
        return;
    }
    table_.entries[static_cast<std::size_t>(row)] = {name, StrokeIn(StrokeBox)};
    Tell({});
    Fill(row);
}

void PasteKeysPage::Remove() {
    const int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
    if (row < 0) return;
    table_.entries.erase(table_.entries.begin() + row);
    Tell({});
    // The next row moves up into the removed row's place. Removing the last of three (row 2)
    // selects the new last row, 1. Removing the only row gives -1 and no selection.
    Fill(std::min(row, static_cast<int>(table_.entries.size()) - 1));
}

void PasteKeysPage::RestoreDefaults() {
    // Replaces the whole working copy, fallback included.
    table_ = paste::DefaultPasteKeys();
    {
        // Blocked so that table_ keeps the default exactly as DefaultPasteKeys gave it, not a
        // value parsed back from the box's text.
        const QSignalBlocker block(FallbackBox);
        FallbackBox->setCurrentText(Text(table_.fallback.text()));
    }
    Tell({});
    Fill(-1);
}

QSize PasteKeysPage::sizeHint() const {
    // The page takes the width the other pages give the dialog (the list
    // scrolls); it does not widen the dialog for itself.
    QSize s = QWidget::sizeHint();
    // minimumSizeHint's width is the narrowest the layout allows.
    s.setWidth(minimumSizeHint().width());
    return s;
}

bool PasteKeysPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Remove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace sb::settings
