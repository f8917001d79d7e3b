// The Option dialog's page "Paste Keys" on the real main window and the fake
// desktop, driven with real clicks and keys: what OK and Cancel leave in
// option.ini, and which keystroke the next paste sends.
#include "paste/paste_controller.h"
#include "paste/paste_keys.h"
#include "settings/option_controller.h"
#include "settings/option_dialog.h"
#include "settings/option_dialog_paste_keys.h"
#include "support/main_window_harness.h"
#include "support/virtual_scheduler.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace sb;
using namespace sb::platform;
using settings::PasteKeysPage;
using settings::TForm7;

class PasteKeysPageTest : public ::testing::Test {
protected:
    void Start(const std::string& ini) {
        h.folder.write("option.ini", ini);
        ASSERT_TRUE(h.start());
        h.form->pasteController().runner().setScheduler(scheduler.scheduler());
    }
    // Tools > Option, then a click on the page's tab.
    PasteKeysPage* Open() {
        h.form->ui().Option1->trigger();
        h.flush();
        dialog = h.form->optionController().dialog();
        if (!dialog || !QTest::qWaitForWindowExposed(dialog)) return nullptr;
        QTabBar* tabs = dialog->PageControl1->tabBar();
        EXPECT_EQ(tabs->tabText(2), "Paste Keys");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        h.flush();
        return dialog->PasteKeys;
    }
    void Click(QWidget* w) {
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
        h.flush();
    }
    // Clicks the row of `windowClass` in the list.
    void ClickRow(PasteKeysPage* p, const QString& windowClass) {
        const auto found = p->List->findItems(windowClass, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << windowClass.toStdString();
        p->List->scrollToItem(found[0]);
        QTest::mouseClick(p->List->viewport(), Qt::LeftButton, {}, p->List->visualItemRect(found[0]).center());
        h.flush();
    }
    // Steps a combo box with the arrow keys until it shows `text`.
    void Choose(QComboBox* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != text; ++i) QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
    // Types `text` over the window class box.
    void TypeClass(PasteKeysPage* p, const QString& text) {
        QTest::mouseClick(p->ClassEdit, Qt::LeftButton);
        QTest::keyClick(p->ClassEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(p->ClassEdit, Qt::Key_Delete);
        QTest::keyClicks(p->ClassEdit, text);
    }
    QStringList Rows(PasteKeysPage* p) {
        QStringList rows;
        for (int i = 0; i < p->List->topLevelItemCount(); ++i)
            rows << p->List->topLevelItem(i)->text(0) + "=" + p->List->topLevelItem(i)->text(1);
        return rows;
    }
    // The keystroke the next paste sends into a window of this class.
    KeyStroke PasteInto(const std::string& instance, const std::string& className) {
        const WindowId win = h.fake.windows->addWindow("window of " + className, {instance, className});
        h.fake.windows->activate(win);
        h.fake.keys->clear();
        h.form->SendPasteKeys();
        scheduler.drain();
        const auto strokes = h.fake.keys->strokes();
        return strokes.size() == 1 ? strokes[0] : KeyStroke{};
    }
    paste::PasteKeyTable FileTable() {
        return paste::ReadPasteKeys(h.folder.read("option.ini"), paste::DefaultPasteKeys());
    }

    test::MainWindowHarness h;
    test::VirtualScheduler scheduler{*h.fake.clock};
    TForm7* dialog = nullptr;
};

// Every kind of edit, then OK: the section gets only the changed rows, and
// the next paste reads them.
TEST_F(PasteKeysPageTest, EditsAndOkReachOptionIniAndThePaste) {
    Start("[Option]\r\nCapturePlay=0\r\n");
    PasteKeysPage* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->List->hasFocus());  // the page puts the keyboard in the list
    EXPECT_EQ(p->FallbackBox->currentText(), "Ctrl+V");
    EXPECT_TRUE(Rows(p).contains("konsole=Ctrl+Shift+V"));

    // Change a row: choosing it fills the boxes.
    ClickRow(p, "konsole");
    EXPECT_EQ(p->ClassEdit->text(), "konsole");
    EXPECT_EQ(p->StrokeBox->currentText(), "Ctrl+Shift+V");
    Choose(p->StrokeBox, "Ctrl+V");
    Click(p->ChangeButton);
    // Add a row with Enter in the class box, reached with Tab from the list.
    p->List->setFocus();
    QTest::keyClick(p->List, Qt::Key_Tab);
    ASSERT_TRUE(p->ClassEdit->hasFocus());
    TypeClass(p, "  MyTerm ");
    Choose(p->StrokeBox, "Shift+Insert");
    QTest::keyClick(p->ClassEdit, Qt::Key_Return);
    h.flush();
    ASSERT_NE(h.form->optionController().dialog(), nullptr);  // Enter is no OK
    EXPECT_EQ(Rows(p).back(), "MyTerm=Shift+Insert");
    EXPECT_EQ(p->List->currentItem()->text(0), "MyTerm");
    // Add of a class listed already (case ignored) changes its row.
    const int rows = p->List->topLevelItemCount();
    TypeClass(p, "KITTY");
    Choose(p->StrokeBox, "Ctrl+V");
    Click(p->AddButton);
    EXPECT_EQ(p->List->topLevelItemCount(), rows);
    EXPECT_TRUE(Rows(p).contains("kitty=Ctrl+V"));
    // Remove one row with Delete, another with the button.
    ClickRow(p, "Gnome-terminal");
    QTest::keyClick(p->List, Qt::Key_Delete);
    ClickRow(p, "Tilix");
    Click(p->RemoveButton);
    EXPECT_EQ(p->List->topLevelItemCount(), rows - 2);
    // Every other program: Shift+Insert.
    Choose(p->FallbackBox, "Shift+Insert");

    Click(dialog->Button5);
    ASSERT_EQ(h.form->optionController().dialog(), nullptr);
    const std::string ini = h.folder.read("option.ini");
    for (const char* line : {"[PasteKeys]", "Default=Shift+Insert", "konsole=Ctrl+V", "MyTerm=Shift+Insert",
                             "kitty=Ctrl+V", "Gnome-terminal=\r\n", "Tilix=\r\n", "CapturePlay=0"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    EXPECT_EQ(ini.find("Alacritty"), std::string::npos);  // untouched rows are not written

    EXPECT_EQ(PasteInto("konsole", "konsole"), kCtrlV);
    EXPECT_EQ(PasteInto("myterm", "MyTerm"), kShiftInsert);
    EXPECT_EQ(PasteInto("gnome-terminal-server", "Gnome-terminal"), kShiftInsert);  // removed: the fallback
    EXPECT_EQ(PasteInto("alacritty", "Alacritty"), kCtrlShiftV);

    // The dialog opens on what was saved.
    p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FallbackBox->currentText(), "Shift+Insert");
    EXPECT_TRUE(Rows(p).contains("MyTerm=Shift+Insert"));
    EXPECT_FALSE(Rows(p).contains("Tilix=Ctrl+Shift+V"));
    Click(dialog->Button6);
}

// Cancel after edits leaves the file as it was; OK without edits leaves the
// section's hand-written lines, the unreadable one too, as they were.
TEST_F(PasteKeysPageTest, CancelAndUnchangedOkKeepTheSection) {
    const std::string handWritten = "[PasteKeys]\r\nXTerm=Shift+Insert\r\nBroken=Ctrl+Nothing\r\n";
    Start("[Option]\r\nCapturePlay=0\r\n" + handWritten);
    const std::string before = h.folder.read("option.ini");
    PasteKeysPage* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Rows(p).contains("XTerm=Shift+Insert"));
    EXPECT_TRUE(p->Note->text().contains("Broken=Ctrl+Nothing")) << p->Note->text().toStdString();
    ClickRow(p, "XTerm");
    Click(p->RemoveButton);
    Click(p->DefaultsButton);
    TypeClass(p, "Other");
    Click(p->AddButton);
    Click(dialog->Button6);
    EXPECT_EQ(h.folder.read("option.ini"), before);

    p = Open();
    ASSERT_NE(p, nullptr);
    Click(dialog->Button5);
    const std::string after = h.folder.read("option.ini");
    EXPECT_NE(after.find(handWritten), std::string::npos) << after;
    EXPECT_EQ(FileTable().For("xterm", "XTerm"), kShiftInsert);
}

// A class that cannot be a row is refused with the reason and the table
// stays; a rename onto another row is refused; Restore Defaults then OK
// makes the file read as the built-in table again.
TEST_F(PasteKeysPageTest, BadClassesAreRefusedAndDefaultsComeBack) {
    Start("[PasteKeys]\r\nDefault=Shift+Insert\r\nMyTerm=Ctrl+V\r\nkonsole=\r\n");
    PasteKeysPage* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Rows(p).contains("konsole=Ctrl+Shift+V"));  // taken out by its empty line
    const QStringList start = Rows(p);
    for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("a=b"), QStringLiteral("[Option]"),
                               QStringLiteral(";x"), QStringLiteral("default")}) {
        p->Note->clear();
        TypeClass(p, bad);
        Click(p->AddButton);
        EXPECT_EQ(Rows(p), start) << bad.toStdString();
        EXPECT_FALSE(p->Note->text().isEmpty()) << bad.toStdString();
        EXPECT_TRUE(p->ClassEdit->hasFocus());
    }
    ClickRow(p, "MyTerm");
    TypeClass(p, "kitty");
    Click(p->ChangeButton);
    EXPECT_EQ(Rows(p), start);
    EXPECT_TRUE(p->Note->text().contains("kitty")) << p->Note->text().toStdString();

    Click(p->DefaultsButton);
    EXPECT_EQ(p->FallbackBox->currentText(), "Ctrl+V");
    Click(dialog->Button5);
    const paste::PasteKeyTable saved = FileTable();
    EXPECT_EQ(saved.fallback, kCtrlV);
    EXPECT_EQ(saved.entries, paste::DefaultPasteKeys().entries);
    EXPECT_EQ(saved.For("konsole", "konsole"), kCtrlShiftV);
    EXPECT_EQ(saved.For("myterm", "MyTerm"), kCtrlV);  // the fallback, not its own row
    EXPECT_EQ(PasteInto("konsole", "konsole"), kCtrlShiftV);
}

}  // namespace
