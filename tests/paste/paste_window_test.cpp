// Quick Paste, Magic Form Paste, merge and copy, the Item Manager and the
// item hotkeys on the real main window with the fake desktop; the paste
// sequences' waits run in virtual time.
#include "app/clip_session.h"
#include "browse/clip_list_model.h"
#include "organize/clip_drop_controller.h"
#include "organize/clip_filter_box.h"
#include "paste/item_manager.h"
#include "paste/item_manager_controller.h"
#include "paste/item_manager_dialog.h"
#include "paste/paste_actions.h"
#include "paste/paste_controller.h"
#include "shell/main_window.h"
#include "store/clip_index_file.h"
#include "store/hotkey_file.h"
#include "support/main_window_harness.h"
#include "support/virtual_scheduler.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace sb;
using namespace sb::platform;
using namespace std::chrono_literals;

class PasteWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.start());
        Prepare();
        // Three clips; the list shows the newest on top: gamma, beta, alpha.
        for (const char* t : {"alpha", "beta", "gamma"}) h.copyText(t);
        ASSERT_EQ(h.form->listModel().rowCount(), 3);
        target = h.fake.windows->addWindow("Form - Browser", {"browser", "Browser"});
        h.fake.windows->activate(target);
        own = h.fake.windows->addWindow("Scrapbinder");
        h.fake.windows->activate(own);  // the user comes to the program
        h.form->FindPasteTarget();
        h.fake.keys->clear();
        connect();
    }
    // Things to redo after a restart.
    void Prepare() {
        ASSERT_TRUE(h.show());
        h.form->pasteController().runner().setScheduler(scheduler.scheduler());
    }
    void connect() {
        QObject::connect(h.fake.clipboard, &Clipboard::changed, h.form.get(),
                         [this] { clipboardTexts.push_back(h.fake.clipboard->content().text.value_or("")); });
    }
    QTreeView* list() { return h.form->ui().ListView1; }
    // The list's Move menu, as it fills when opened, moves the selected rows.
    void MoveSelectedTo(const QString& category) {
        QMenu* move = h.form->dropController().moveMenu();
        emit move->aboutToShow();
        QAction* to = nullptr;
        for (QAction* a : move->actions())
            if (a->text() == category) to = a;
        ASSERT_TRUE(to);
        to->trigger();
        h.flush();
    }
    void Click(int row, Qt::KeyboardModifiers mods = {}) {
        const QPoint at = list()->visualRect(h.form->listModel().index(row, 0)).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, at);
        h.flush();
    }
    // Presses global hotkey `id` and lets the paste it starts run to its end;
    // whether the hotkey was registered.
    bool PressAndRun(int id) {
        const bool registered = h.fake.hotkeys->press(id);
        h.flush();
        scheduler.drain();
        return registered;
    }
    int Selected() { return static_cast<int>(list()->selectionModel()->selectedRows().size()); }
    QString TargetPanel() { return h.form->ui().StatusPanels[2]->text(); }
    void Trigger(QAction* action) {
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        h.flush();
    }

    test::MainWindowHarness h;
    test::VirtualScheduler scheduler{*h.fake.clock};
    WindowId target = kNoWindow;
    WindowId own = kNoWindow;
    std::vector<std::string> clipboardTexts;
};

TEST_F(PasteWindowTest, QuickPasteOfOneClipRaisesTheTargetAndPastesIt) {
    EXPECT_EQ(TargetPanel(), "Quick Paste to: Form - Browser");
    Click(1);  // beta: shown, and on the clipboard by magic paste
    EXPECT_EQ(h.fake.clipboard->content().text, "beta");
    Trigger(h.form->ui().QuickPaste1);
    scheduler.drain();
    ASSERT_EQ(h.fake.keys->sent().size(), 1u);
    EXPECT_EQ(h.fake.keys->sent()[0].stroke, kCtrlV);
    EXPECT_EQ(h.fake.keys->sent()[0].window, target);
    ASSERT_EQ(h.fake.windows->raises().size(), 1u);
    EXPECT_EQ(h.fake.windows->raises()[0].window, target);
    EXPECT_EQ(h.history().size(), 3u);  // the program's own clipboard write is no new clip
}

TEST_F(PasteWindowTest, QuickPasteOfThreeClipsPastesTheirTextsInListOrder) {
    Click(0);
    Click(1, Qt::ControlModifier);
    Click(2, Qt::ControlModifier);
    ASSERT_EQ(Selected(), 3);
    Trigger(h.form->ui().QuickPaste2);  // the list's pop-up item
    scheduler.drain();
    EXPECT_EQ(h.fake.clipboard->content().text, "gamma\nbeta\nalpha\n");
    EXPECT_EQ(h.fake.keys->strokes(), std::vector<KeyStroke>{kCtrlV});
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(h.history().size(), 3u);
}

TEST_F(PasteWindowTest, QuickPasteToATargetThatIsGoneSendsNothingAndSaysSo) {
    Click(1);
    h.fake.windows->close(target);
    Trigger(h.form->ui().QuickPaste1);
    scheduler.drain();
    EXPECT_TRUE(h.fake.keys->sent().empty());
    EXPECT_EQ(TargetPanel(), paste::TargetGoneText());
    // Coming back finds a new target.
    const WindowId editor = h.fake.windows->addWindow("notes.txt - Editor");
    h.fake.windows->activate(editor);
    h.fake.windows->activate(own);
    h.form->FindPasteTarget();
    EXPECT_EQ(TargetPanel(), "Quick Paste to: notes.txt - Editor");
}

TEST_F(PasteWindowTest, FormPasteOfEightFromTheThirdLastPastesThreeSpacedWithTabs) {
    Click(0);  // gamma, three from the end
    clipboardTexts.clear();
    Trigger(h.form->ui().N8Clips1);
    scheduler.drain();
    const auto& sent = h.fake.keys->sent();
    EXPECT_EQ(h.fake.keys->strokes(), (std::vector<KeyStroke>{kCtrlV, kTab, kCtrlV, kTab, kCtrlV, kTab}));
    ASSERT_EQ(sent.size(), 6u);
    for (const auto& s : sent) EXPECT_EQ(s.window, target);
    EXPECT_GE(sent[2].at - sent[0].at, paste::kFormPasteSpacing);
    EXPECT_GE(sent[4].at - sent[2].at, paste::kFormPasteSpacing);
    // Between the pastes the next clips went onto the clipboard, in list order.
    EXPECT_EQ(clipboardTexts, (std::vector<std::string>{"beta", "alpha"}));
    EXPECT_EQ(Selected(), 0);
    EXPECT_FALSE(h.form->session().view().AutoShowOnSelect);
    EXPECT_FALSE(h.fake.hotkeys->isRegistered(paste::kCancelPasteHotkey));
}

TEST_F(PasteWindowTest, EscCancelsAFormPasteAndTheWindowAnswersMeanwhile) {
    Click(0);
    Trigger(h.form->ui().FormPaste1Items[2]);  // 3 clips
    EXPECT_EQ(h.fake.keys->sent().size(), 2u);  // the first paste and its Tab went at once
    EXPECT_TRUE(h.form->pasteController().runner().running());
    EXPECT_TRUE(h.fake.hotkeys->isRegistered(paste::kCancelPasteHotkey));
    // The window is not frozen: a click on the list is handled during the pause.
    Click(2);
    EXPECT_TRUE(h.fake.hotkeys->press(paste::kCancelPasteHotkey));
    h.flush();
    scheduler.drain();
    EXPECT_EQ(h.fake.keys->sent().size(), 2u);
    EXPECT_FALSE(h.form->pasteController().runner().running());
    EXPECT_FALSE(h.fake.hotkeys->isRegistered(paste::kCancelPasteHotkey));
    EXPECT_FALSE(h.form->session().view().AutoShowOnSelect);
}

TEST_F(PasteWindowTest, MergeAndCopyCommands) {
    // One clip: the merges do nothing, the copy copies it with a line feed.
    Click(1);
    Trigger(h.form->ui().ToNewClp1);
    Trigger(h.form->ui().ToFile1);
    EXPECT_EQ(h.history().size(), 3u);
    Trigger(h.form->ui().CopySelectedClips1);
    EXPECT_EQ(h.fake.clipboard->content().text, "beta\n");
    EXPECT_EQ(h.history().size(), 3u);
    EXPECT_EQ(Selected(), 0);

    // Three clips to a new clip: one new clip holding the three texts.
    Click(0);
    Click(1, Qt::ControlModifier);
    Click(2, Qt::ControlModifier);
    Trigger(h.form->ui().ToNewClp1);
    const auto records = h.history();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(h.form->listModel().rowCount(), 4);
    Click(0);
    EXPECT_EQ(h.fake.clipboard->content().text, "gamma\nbeta\nalpha\n");

    // Two clips to a file: CR LF line ends.
    Click(2);
    Click(3, Qt::ControlModifier);
    const auto file = h.folder / "out" / "merged.txt";
    std::filesystem::create_directories(file.parent_path());
    h.dialogs.saveAnswers.push_back(file);
    Trigger(h.form->ui().ToFile2);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "beta\r\nalpha\r\n");
    EXPECT_EQ(Selected(), 0);

    // A file that cannot be made: the message names it.
    Click(2);
    Click(3, Qt::ControlModifier);
    const auto bad = h.folder / "no such folder" / "m.txt";
    h.dialogs.saveAnswers.push_back(bad);
    h.messages.clear();
    Trigger(h.form->ui().ToFile1);
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_NE(h.messages[0].find(bad.string()), std::string::npos) << h.messages[0];
}

TEST_F(PasteWindowTest, CollectReadsRichTextAsItsPlainText) {
    FakeClipContent rich;
    rich.text = "Hello World";
    rich.rtf = "{\\rtf1\\ansi Hello {\\b World}\\par Second\\par}";
    h.fake.windows->activate(target);  // copied in another program
    h.copy(rich);
    ASSERT_EQ(h.form->listModel().rowCount(), 4);
    Click(0);
    Click(1, Qt::ControlModifier);
    Trigger(h.form->ui().CopySelectedClips1);
    EXPECT_EQ(h.fake.clipboard->content().text, "Hello World\nSecond\ngamma\n");
}

// Opens the Item Manager on the selected clip through its menu item and
// works the dialog with `work` before OK.
void RunItemManager(test::MainWindowHarness& h, QAction* item, const std::function<void(paste::TForm5&)>& work) {
    h.form->itemManager().exec = [&](paste::TForm5& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        work(d);
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        return d.result();
    };
    item->trigger();
    h.flush();
}

void PickHotkey(paste::TForm5& d, int modifier, int key) {
    if (!d.CheckBox1->isChecked()) QTest::mouseClick(d.CheckBox1, Qt::LeftButton);
    d.ComboBox3->setCurrentIndex(modifier);
    d.ComboBox4->setCurrentIndex(key);
}

TEST_F(PasteWindowTest, ItemHotkeyFromTheItemManagerPastesItsClipAfterTheModifiersAreReleased) {
    Click(1);  // beta
    RunItemManager(h, h.form->ui().RenameTitle1, [](paste::TForm5& d) {
        EXPECT_EQ(d.PageControl1->currentIndex(), 1);
        EXPECT_FALSE(d.CheckBox1->isChecked());
        PickHotkey(d, 3, 10);  // Ctrl + Shift + K
    });
    const auto table = store::LoadItemHotkeys(h.folder / "Hotkey.dat");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].ModifierIndex, 3);
    EXPECT_EQ(table[0].KeyIndex, 10);
    EXPECT_EQ(table[0].RecordNumber, 1);
    EXPECT_EQ(h.history()[1].HotkeyIndex, 0);
    ASSERT_TRUE(h.fake.hotkeys->isRegistered(4));
    EXPECT_EQ(h.fake.hotkeys->registered().at(4), (FakeHotkeys::Registration{4, 6, 'K'}));

    // Opening again shows it; a second clip asking for it is refused.
    Click(0);
    h.messages.clear();
    RunItemManager(h, h.form->ui().Rename1, [](paste::TForm5& d) { PickHotkey(d, 3, 10); });
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0], paste::kDuplicateHotkeyText);
    EXPECT_EQ(store::LoadItemHotkeys(h.folder / "Hotkey.dat").size(), 1u);
    Click(1);
    RunItemManager(h, h.form->ui().RenameTitle1, [](paste::TForm5& d) {
        EXPECT_TRUE(d.CheckBox1->isChecked());
        EXPECT_EQ(d.ComboBox3->currentText(), "Ctrl + Shift");
        EXPECT_EQ(d.ComboBox4->currentText(), "K");
    });
    EXPECT_EQ(h.messages.size(), 1u);  // its own combination is no duplicate

    // In another program, the user presses Ctrl+Shift+K and lets go 150 ms later.
    const WindowId editor = h.fake.windows->addWindow("notes.txt - Editor");
    h.fake.windows->activate(editor);
    Click(2);  // alpha on the clipboard
    h.fake.keys->clear();
    h.fake.keys->setHeld(Modifier::Ctrl | Modifier::Shift, 150ms);
    const auto pressed = h.fake.clock->now();
    EXPECT_TRUE(PressAndRun(4));
    EXPECT_EQ(h.fake.clipboard->content().text, "beta");
    ASSERT_EQ(h.fake.keys->sent().size(), 1u);
    EXPECT_EQ(h.fake.keys->sent()[0].window, editor);  // nothing raised
    EXPECT_TRUE(h.fake.keys->sent()[0].held.empty());
    EXPECT_GE(h.fake.keys->sent()[0].at - pressed, 150ms);

    // Unticking clears the entry in place and its registration.
    Click(1);
    RunItemManager(h, h.form->ui().Rename1,
                   [](paste::TForm5& d) { QTest::mouseClick(d.CheckBox1, Qt::LeftButton); });
    const auto cleared = store::LoadItemHotkeys(h.folder / "Hotkey.dat");
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].ModifierIndex, -1);
    EXPECT_FALSE(h.fake.hotkeys->isRegistered(4));
    EXPECT_EQ(h.history()[1].HotkeyIndex, -1);
}

// Gives the clip in `row` the item hotkey Ctrl + Shift + K (number 4).
void GiveHotkeyK(test::MainWindowHarness& h, const std::function<void(int)>& click, int row) {
    click(row);
    RunItemManager(h, h.form->ui().RenameTitle1, [](paste::TForm5& d) { PickHotkey(d, 3, 10); });
    ASSERT_TRUE(h.fake.hotkeys->isRegistered(4));
}

// A panel the user passes on the way to the program (a dock's task list, the
// tray icon in it) is on top of every window; neither it, the desktop nor a
// window kept out of the taskbar becomes the target: the window worked in
// before does. Where no window manager names an active window, the stacking
// order is read with the same exclusions.
TEST_F(PasteWindowTest, TheTargetIsTheWindowWorkedInNotAPanelPassedOnTheWay) {
    const std::vector<std::pair<const char*, WindowType>> passed = {{"dock", WindowType::Panel},
                                                                    {"desktop", WindowType::Desktop},
                                                                    {"off the taskbar", WindowType::OffTaskbar}};
    for (const auto& [name, type] : passed) {
        SCOPED_TRACE(name);
        h.fake.windows->activate(target);
        EXPECT_EQ(TargetPanel(), "Quick Paste to: Form - Browser");  // told at once
        const WindowId other = h.fake.windows->addWindow(name);
        h.fake.windows->setType(other, type);
        h.fake.windows->activate(other);
        h.fake.windows->activate(own);
        h.form->FindPasteTarget();
        EXPECT_EQ(TargetPanel(), "Quick Paste to: Form - Browser");
        Click(1);
        Trigger(h.form->ui().QuickPaste1);
        scheduler.drain();
        ASSERT_EQ(h.fake.keys->sent().size(), 1u);
        EXPECT_EQ(h.fake.keys->sent()[0].window, target);
        h.fake.keys->clear();
        h.fake.windows->close(other);
    }

    h.fake.windows->setPublishesActiveWindow(false);
    const WindowId editor = h.fake.windows->addWindow("notes.txt - Editor");
    h.fake.windows->activate(editor);
    const WindowId panel = h.fake.windows->addWindow("panel");
    h.fake.windows->setType(panel, WindowType::Panel);
    h.fake.windows->close(target);  // the window remembered is gone
    h.fake.windows->activate(own);
    h.form->FindPasteTarget();
    EXPECT_EQ(TargetPanel(), "Quick Paste to: notes.txt - Editor");
}

// The user goes to another window during a form paste: it stops before the
// next paste and says why, rather than typing into that window.
TEST_F(PasteWindowTest, FormPasteStopsWhenTheTargetLosesTheFocus) {
    Click(0);
    Trigger(h.form->ui().FormPaste1Items[2]);  // 3 clips
    ASSERT_EQ(h.fake.keys->sent().size(), 2u);
    const WindowId chat = h.fake.windows->addWindow("Chat");
    h.fake.windows->activate(chat);
    scheduler.drain();
    EXPECT_EQ(h.fake.keys->sent().size(), 2u);
    EXPECT_EQ(TargetPanel(), paste::LostFocusText("Form - Browser"));
    EXPECT_FALSE(h.form->pasteController().runner().running());
}

// Rows the filter box hides are stepped over; a clip captured mid-way stops
// the paste (every later row would be one off).
TEST_F(PasteWindowTest, FormPasteStepsOverFilteredRowsAndStopsWhenAClipArrives) {
    for (const char* t : {"ant 1", "skip", "ant 2"}) h.copyText(t);  // rows: ant 2, skip, ant 1, gamma, ...
    QLineEdit* box = h.form->filterBox().box();
    QTest::keyClicks(box, "ant");
    ASSERT_EQ(h.form->filterBox().shownRows(), 2);
    Click(0);  // ant 2
    clipboardTexts.clear();
    Trigger(h.form->ui().FormPaste1Items[1]);  // 2 clips
    scheduler.drain();
    EXPECT_EQ(h.fake.keys->strokes(), (std::vector<KeyStroke>{kCtrlV, kTab, kCtrlV, kTab}));
    EXPECT_EQ(clipboardTexts, (std::vector<std::string>{"ant 1"}));

    QTest::keySequence(box, QKeySequence::SelectAll);
    QTest::keyClick(box, Qt::Key_Delete);
    Click(0);
    h.fake.keys->clear();
    Trigger(h.form->ui().FormPaste1Items[2]);  // 3 clips
    ASSERT_EQ(h.fake.keys->sent().size(), 2u);
    h.fake.windows->activate(target);
    h.copyText("arrived meanwhile");
    scheduler.drain();
    EXPECT_EQ(h.fake.keys->sent().size(), 2u);
    EXPECT_EQ(TargetPanel(), paste::FormPasteRowsChangedText());
}

// With Magic Paste off an item hotkey still pastes its own clip, never what
// the clipboard holds (a password copied elsewhere).
TEST_F(PasteWindowTest, ItemHotkeyPastesItsOwnClipWithMagicPasteOff) {
    GiveHotkeyK(
        h, [this](int row) { Click(row); }, 1);  // beta
    Trigger(h.form->ui().N16);
    ASSERT_FALSE(h.form->state().MagicPasteOn);
    const WindowId editor = h.fake.windows->addWindow("notes.txt - Editor");
    h.fake.windows->activate(editor);
    h.copyText("hunter2");
    h.fake.keys->clear();
    EXPECT_TRUE(PressAndRun(4));
    EXPECT_EQ(h.fake.clipboard->content().text, "beta");
    ASSERT_EQ(h.fake.keys->sent().size(), 1u);
    EXPECT_EQ(h.fake.keys->sent()[0].window, editor);
}

// A search lists copies of records; listing them never re-points a hotkey,
// so after a later search has put another clip at that place the hotkey
// still pastes its own clip.
TEST_F(PasteWindowTest, ItemHotkeyAfterASearchPastesItsOwnClip) {
    GiveHotkeyK(
        h, [this](int row) { Click(row); }, 1);  // beta, record 1
    const auto history = h.history();
    QTreeWidget* tree = h.form->ui().TreeView1;
    auto clickNode = [&](QTreeWidgetItem* node) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        h.flush();
    };
    QTreeWidgetItem* results = tree->topLevelItem(2);
    ASSERT_EQ(results->text(0), "Search Results");
    const auto searchIndex = h.folder / "searchclip.inx";
    ASSERT_TRUE(store::AppendRecord(searchIndex, history[1]));  // a search found beta
    clickNode(results);
    ASSERT_EQ(h.form->listModel().rowCount(), 1);
    clickNode(tree->topLevelItem(0));
    ASSERT_TRUE(store::CreateEmptyIndex(searchIndex));  // the next search finds gamma
    ASSERT_TRUE(store::AppendRecord(searchIndex, history[2]));
    clickNode(results);

    h.fake.windows->activate(target);
    EXPECT_TRUE(PressAndRun(4));
    EXPECT_EQ(h.fake.clipboard->content().text, "beta");
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_EQ(store::LoadItemHotkeys(h.folder / "Hotkey.dat")[0].NodeIndex, 0u);
}

// A move re-points the hotkey before the next press; the clip's record in
// the history, now a deleted slot, is never pasted.
TEST_F(PasteWindowTest, ItemHotkeyAfterAMoveToACategoryPastesItsOwnClip) {
    GiveHotkeyK(
        h, [this](int row) { Click(row); }, 1);  // beta
    h.folder.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    h.folder.write("CategoryName.dat", "Work\r\n");
    h.folder.write("keyword.dat", "0\r\nnever in a clip\r\n-1\r\n-1\r\n\r\n0\r\n-1\r\n");
    ASSERT_TRUE(h.restart());
    Prepare();
    Click(1);
    ASSERT_NO_FATAL_FAILURE(MoveSelectedTo("Work"));
    ASSERT_EQ(h.form->listModel().rowCount(), 2);
    const store::ItemHotkey entry = store::LoadItemHotkeys(h.folder / "Hotkey.dat")[0];
    EXPECT_EQ(entry.NodeLevel, 1u);
    EXPECT_EQ(entry.RecordNumber, 0);

    const WindowId editor = h.fake.windows->addWindow("notes.txt - Editor");
    h.fake.windows->activate(editor);
    h.fake.keys->clear();
    EXPECT_TRUE(PressAndRun(4));
    EXPECT_EQ(h.fake.clipboard->content().text, "beta");
    EXPECT_EQ(h.fake.keys->sent().size(), 1u);
    EXPECT_EQ(h.form->ui().TreeView1->currentItem()->text(0), "Work");
}

// A hotkey given in a category names that category's node, so that the
// press finds the clip in the category's own index.
TEST_F(PasteWindowTest, ItemHotkeyGivenInACategoryNamesTheCategory) {
    h.folder.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    h.folder.write("CategoryName.dat", "Work\r\n");
    h.folder.write("keyword.dat", "0\r\nnever in a clip\r\n-1\r\n-1\r\n\r\n0\r\n-1\r\n");
    ASSERT_TRUE(h.restart());
    Prepare();
    Click(1);  // beta
    ASSERT_NO_FATAL_FAILURE(MoveSelectedTo("Work"));

    QTreeWidget* tree = h.form->ui().TreeView1;
    QTreeWidgetItem* work = h.form->historyNode()->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(work).center());
    h.flush();
    ASSERT_EQ(tree->currentItem(), work);
    ASSERT_EQ(h.form->listModel().rowCount(), 1);
    GiveHotkeyK(
        h, [this](int row) { Click(row); }, 0);
    const auto table = store::LoadItemHotkeys(h.folder / "Hotkey.dat");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].NodeLevel, 1u);
    EXPECT_EQ(table[0].NodeIndex, 0u);
    EXPECT_EQ(table[0].RecordNumber, 0);

    // Pressed while the history is on show, it still pastes the category's clip.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(h.form->historyNode()).center());
    h.flush();
    const WindowId editor = h.fake.windows->addWindow("notes.txt - Editor");
    h.fake.windows->activate(editor);
    h.fake.keys->clear();
    EXPECT_TRUE(PressAndRun(4));
    EXPECT_EQ(h.fake.clipboard->content().text, "beta");
}

// An entry whose record no longer carries it (the table and the index
// disagree after a crash or an edit by hand) pastes nothing; entries past
// 108, which no clip can name, are never armed.
TEST_F(PasteWindowTest, AnEntryWhoseRecordDoesNotCarryItPastesNothing) {
    store::ItemHotkeyTable table(110);
    table[0] = {0, 0, 1, 10, 3};    // Ctrl + Shift + K at beta, which carries no hotkey
    table[109] = {0, 0, 2, 11, 3};  // Ctrl + Shift + L, past the limit
    ASSERT_TRUE(store::SaveItemHotkeys(h.folder / "Hotkey.dat", table));
    ASSERT_TRUE(h.restart());
    Prepare();
    EXPECT_TRUE(h.fake.hotkeys->isRegistered(4));
    EXPECT_FALSE(h.fake.hotkeys->isRegistered(4 + 109));
    h.fake.keys->clear();
    EXPECT_TRUE(PressAndRun(4));
    EXPECT_TRUE(h.fake.keys->sent().empty());
    EXPECT_NE(TargetPanel().indexOf("is gone"), -1) << TargetPanel().toStdString();
}

TEST_F(PasteWindowTest, AHotkeyAnotherProgramHoldsIsToldOnceWithoutABox) {
    store::ItemHotkeyTable table{{0, 0, 0, 10, 3}, {0, 0, 1, 10, 3}};
    ASSERT_TRUE(store::SaveItemHotkeys(h.folder / "Hotkey.dat", table));
    h.fake.hotkeys->setTaken(6, 'K');
    h.messages.clear();
    const auto before = h.fake.tray->messages().size();
    ASSERT_TRUE(h.restart());
    Prepare();
    EXPECT_EQ(h.fake.tray->messages().size(), before + 1);
    EXPECT_NE(h.fake.tray->messages().back().indexOf("Ctrl + Shift + K"), -1);
    EXPECT_TRUE(h.messages.empty());
}

TEST_F(PasteWindowTest, AutoTitleSetupAddsARuleAndDeleteWritesAtOnce) {
    Click(1);
    const std::string title = h.history()[1].Title;
    RunItemManager(h, h.form->ui().N20, [&](paste::TForm5& d) {
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_EQ(d.Edit1->text().toStdString(), title);
        EXPECT_EQ(d.ComboBox1->count(), 2);  // one line, and the line after it
        QTest::mouseClick(d.RadioButton1, Qt::LeftButton);
        d.Edit2->setText("Greek");
    });
    auto rules = h.form->state().TitleRuleTable;
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[1], "-1");
    EXPECT_EQ(rules[2], "Greek");

    // View, pick the rule, Delete, then Cancel: the file has lost it anyway.
    h.form->itemManager().exec = [](paste::TForm5& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        d.ComboBox2->setCurrentIndex(0);
        d.ComboBox2Change();
        EXPECT_EQ(d.Edit2->text(), "Greek");
        QTest::mouseClick(d.Button2, Qt::LeftButton);
        return static_cast<int>(QDialog::Rejected);
    };
    h.form->ui().N20->trigger();
    std::ifstream in(h.folder / "TitleSetup.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).find("Greek"), std::string::npos);
    // The deleted rule no longer titles the next copy.
    h.fake.windows->activate(target);
    h.copyText("beta\n");  // the same first line, not the text on view
    ASSERT_EQ(h.history().size(), 4u);
    EXPECT_EQ(h.history().back().Title, title);
}

// The table holds 109 entries a clip can name; a 110th is refused with a
// message instead of being armed where nothing shows it.
TEST_F(PasteWindowTest, AnItemHotkeyPastTheTablesLimitIsRefused) {
    store::ItemHotkeyTable table(109);  // every place used, none with a key
    ASSERT_TRUE(store::SaveItemHotkeys(h.folder / "Hotkey.dat", table));
    ASSERT_TRUE(h.restart());
    Prepare();
    h.messages.clear();
    Click(1);
    RunItemManager(h, h.form->ui().RenameTitle1, [](paste::TForm5& d) { PickHotkey(d, 3, 10); });
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0], paste::kHotkeyTableFullText);
    EXPECT_EQ(store::LoadItemHotkeys(h.folder / "Hotkey.dat").size(), 109u);
    EXPECT_EQ(h.history()[1].HotkeyIndex, -1);
}

}  // namespace
