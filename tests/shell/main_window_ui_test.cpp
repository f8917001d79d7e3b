// The bare main window and About window: the menus, texts and start states
// that the handlers and the users rely on.
#include "shell/about_box.h"
#include "shell/main_window_ui.h"
#include "shell/tool_icons.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sb::shell::MainWindowUi;
using sb::shell::TAboutBox;
using Lines = std::vector<std::string>;

// One line per item: caption, a tab and the shortcut when there is one,
// then the states that differ from a plain enabled item. Submenu items
// follow their submenu, indented; separators are "-" when asked for.
void describe(const QMenu* menu, Lines& out, const std::string& indent, bool withSeparators)
{
    // Each action becomes one line, and the function calls itself for submenus with two more
    // spaces of indent.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            if (withSeparators) out.push_back(indent + "-");
            continue;
        }
        std::string line = indent + action->text().toStdString();
        if (!action->shortcut().isEmpty())
            line += "\t" + action->shortcut().toString(QKeySequence::PortableText).toStdString();
        // Checkable items always say whether they are checked, so an unchecked switch is visible
        // in the expected lists.
        if (action->isCheckable()) line += action->isChecked() ? " [checked]" : " [unchecked]";
        // Hidden is tested first because a hidden item would also match the disabled check; each
        // item gets at most one of the two marks.
        if (!action->isVisible())
            line += " [hidden]";  // a hidden item also reports itself disabled
        else if (!action->isEnabled())
            line += " [disabled]";
        if (action->menu()) {
            // A submenu's own line ends in " >", and its items follow it directly.
            out.push_back(line + " >");
            describe(action->menu(), out, indent + "  ", withSeparators);
        } else {
            out.push_back(line);
        }
    }
}

// Starts at no indent; separators are left out unless asked for.
Lines describe(const QMenu* menu, bool withSeparators = false)
{
    Lines out;
    describe(menu, out, "", withSeparators);
    return out;
}

Lines formPasteLines(const std::string& indent)
{
    // Eight lines: "1 Clip" with its shortcut, then "2 Clips" to "8 Clips" with none.
    Lines out{indent + "1 Clip\tCtrl+Ins"};
    for (int n = 2; n <= 8; ++n) out.push_back(indent + std::to_string(n) + " Clips");
    return out;
}

// a is taken by value, so the caller's list is left alone and the joined copy is returned.
Lines join(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MainWindowUiTest : public ::testing::Test {
protected:
    // Each test builds the whole interface into a new window, so state changed by one test cannot
    // reach the next.
    void SetUp() override { ui.setupUi(&window); }

    QMainWindow window;
    MainWindowUi ui;
};

TEST_F(MainWindowUiTest, MainMenuMatchesTheCommandTable)
{
    Lines top;
    // Only the top-level titles are compared here; their contents are compared menu by menu below.
    for (const QAction* action : ui.MainMenu1->actions()) top.push_back(action->text().toStdString());
    EXPECT_EQ(top, (Lines{"&File", "&Edit", "&Categories", "&Items", "&Web", "&Tools", "&Help"}));

    // Captions are compared exactly, including trailing spaces, tabs and the disabled, checked and
    // hidden marks that describe() adds.
    const std::vector<std::pair<const QMenu*, Lines>> menus{
        {ui.FileMenu,
         {"&Update Beta6 Data", "&Backup Data\tF3", "&Export Selected Clip", "&Print ...\tCtrl+P", "&Exit"}},
        {ui.EditMenu,
         {"&Undo(&Z)", "Copy(&C)", "Paste(&V)", "Cut(&X)", "Select &Fonts", "&Bigger Fonts", "&Smaller Fonts",
          "&Auto Word-wrap Display [checked]"}},
        {ui.CategoriesMenu,
         {"Category Publisher   \tF4", "&New Category", "&Delete Category", "&Category Setup", "&Search... "}},
        {ui.ItemsMenu,
         join({"&Auto Title Setup", "&Item Hotkey", "&Merge Clips >", "  To New Clip   \tCtrl+M", "  To File\tCtrl+T",
               "&Add a New Empty Clip\tCtrl+N", "&Copy Selected Clips", "&Delete Selected Clips    \tShift+Del",
               "Select All Items \tF5", "&Quick Paste\tIns", "&Magic Form Paste >"},
              formPasteLines("  "))},
        {ui.WebMenu,
         {"&Grab Web Page \tCtrl+G [disabled]", "&Open Web Page Folder    [disabled]",
          "&E-mail Web Page\tF8 [disabled]", "&Refrash [disabled]", "&Stop [disabled]",
          "Auto Grab On\tCtrl+F12 [checked]"}},
        {ui.ToolsMenu,
         {"&Capture On\tCtrl+Q [checked]", "&Magic Paste On [checked]", "Empty &Trash", "Clear User &Hotkey",
          "&Empty Clipboard\tF12", "&Purge Clip History    \tF11", "&Option\tCtrl+I"}},
        {ui.HelpMenu,
         {"&ReadMe File", "Help &Contents\tF1", "Support [hidden]", "&Visit Our Website", "About Scrapbinder"}},
    };
    for (const auto& [menu, expected] : menus) EXPECT_EQ(describe(menu), expected) << menu->title().toStdString();
}

TEST_F(MainWindowUiTest, MenuItemsCarryTheirHandlerNames)
{
    // The handlers find their items by these names; a few that the switches
    // and the tab change touch directly.
    const std::vector<std::pair<QAction*, const char*>> named{
        {ui.CaptureOn1, "CaptureOn1"},   {ui.N16, "N16"},
        {ui.AutoGrabOn1, "AutoGrabOn1"}, {ui.GrabWebPageWithFormatting1, "GrabWebPageWithFormatting1"},
        {ui.Refrash1, "Refrash1"},       {ui.Stop1, "Stop1"},
        {ui.N21, "N21"},                 {ui.Option1, "Option1"},
        {ui.EditTitle1, "EditTitle1"},   {ui.Setastitle1, "Setastitle1"},
        {ui.N2Clips1, "N2Clips1"},       {ui.N8Clips1, "N8Clips1"},
    };
    for (const auto& [action, name] : named) {
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->objectName().toStdString(), name);
    }
    // The eighth entry of FormPaste1Items is the same item as N8Clips1, matching the "8 Clips"
    // line.
    EXPECT_EQ(ui.FormPaste1Items[7], ui.N8Clips1);
}

TEST_F(MainWindowUiTest, PopupMenusInOrder)
{
    EXPECT_EQ(describe(ui.ListPopupMenu),
              join({"&Edit Title\tF2", "&Auto Title Setup", "&Item Hotkey", "&Merge Clips >", "  To New Clip\tCtrl+M",
                    "  To File\tCtrl+T", "Add a &New Empty Clip\tCtrl+N", "&Copy Selected Clips",
                    "&Delete Selected Clips\tShift+Del", "Export &Clip", "&Print...\tCtrl+P", "&Quick Paste\tIns",
                    "&Magic Form Paste >"},
                   formPasteLines("  ")));
    EXPECT_EQ(describe(ui.EditorPopupMenu),
              (Lines{"&Undo\tCtrl+Z", "&Copy     \tCtrl+C", "Cu&t      \tCtrl+X", "&Paste    \tCtrl+V",
                     "&Set As Title\tF2", "&Launch As URL\tCtrl+U", "Launch As &e-mail \tCtrl+E"}));
    // Only the tree menu is asked for its separators.
    EXPECT_EQ(describe(ui.TreePopupMenu, true),
              (Lines{"New Category", "Delete Category", "Category Setup", "-", "Search...\tCtrl+F"}));
}

TEST_F(MainWindowUiTest, TrayMenuOrderWithSeparators)
{
    EXPECT_EQ(describe(ui.PopupMenu1, true),
              (Lines{" About Scrapbinder 4.0", "-", " Select Next Item      ", " Select Previous Item  ", "-",
                     " Capture On             [checked]", " Magic Paste On [checked]", " Empty The Clipboard   F12",
                     "-", " Show Scrapbinder      ", "-", " Exit Scrapbinder"}));
    // The object names follow the same order as the lines above: eight names for the eight items
    // that are not separators.
    Lines names;
    for (const QAction* action : ui.PopupMenu1->actions())
        if (!action->isSeparator()) names.push_back(action->objectName().toStdString());
    EXPECT_EQ(names, (Lines{"About2", "MoveDownClip1", "MoveUp1", "Disable1", "N17", "N24", "Show1", "Exit2"}));
}

TEST_F(MainWindowUiTest, StatusBarStartsWithFourPanels)
{
    const std::vector<std::pair<std::string, int>> expected{
        {"Category:", 150},
        {"Number" + std::string(12, ' '), 80},
        {"Quick Paste to:" + std::string(20, ' '), 280},
        {"Scrapbinder 4.0", 50},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const QLabel* panel = ui.StatusPanels[i];
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parentWidget(), ui.StatusBar1);
        EXPECT_EQ(panel->text().toStdString(), expected[i].first) << i;
        // The first three panels are checked by their actual width and the last by its minimum
        // width.
        if (i < 3)
            EXPECT_GE(panel->width(), expected[i].second) << i;  // wider when the font needs it
        else
            EXPECT_GE(panel->minimumWidth(), expected[i].second);
    }
}

TEST_F(MainWindowUiTest, ClipListIsConfiguredButHasNoColumnsYet)
{
    QTreeView* list = ui.ListView1;
    EXPECT_EQ(list->model(), nullptr);  // start-up sets the model and its columns
    EXPECT_EQ(list->header()->count(), 0);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list->rootIsDecorated());
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(list->dragEnabled());
    EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(list->toolTip(), QStringLiteral("Click the Item to View and Copy to Clipboard"));
    // The category tree also starts empty.
    EXPECT_EQ(ui.TreeView1->topLevelItemCount(), 0);
}

TEST_F(MainWindowUiTest, LargeButtonsInOrderWithTheirHints)
{
    Lines got;
    QLayout* layout = ui.ToolBar2->layout();
    // The layout is walked in order, and items that are not tool buttons, such as spacers, are
    // skipped.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(layout->itemAt(i)->widget()))
            got.push_back(button->objectName().toStdString() + " " + button->toolTip().toStdString());
    EXPECT_EQ(got, (Lines{"SpeedButton5 New Category", "SpeedButton12 Delete Category",
                          "SpeedButton17 Category Setup", "SpeedButton11 Search",
                          "SpeedButton26 Category Publisher", "SpeedButton13 Add a New Empty Clip",
                          "SpeedButton23 Item Manager(Auto Title Setup and Setup Item Hotkey)",
                          "SpeedButton9 Delete Selected Clips", "SpeedButton20 Empty Trash ", "SpeedButton10 Exit"}));
}

TEST_F(MainWindowUiTest, StartStatesOfTheButtonsAndViewer)
{
    struct Case {
        QToolButton* button;
        bool enabled;
        bool hidden;
    };
    // Each button's expected start state: whether it is enabled and whether it is hidden; a hidden
    // button may still be enabled, as the case with both true shows.
    const std::vector<Case> cases{
        {ui.SpeedButton1, false, false},  {ui.SpeedButton23, false, false}, {ui.SpeedButton31, false, false},
        {ui.SpeedButton32, false, false}, {ui.SpeedButton33, false, false}, {ui.SpeedButton37, false, true},
        {ui.SpeedButton9, false, false},  {ui.SpeedButton38, true, true},   {ui.SpeedButton11, true, false},
        {ui.SpeedButton28, true, false},  {ui.SpeedButton29, true, false},  {ui.SpeedButton30, true, false},
        {ui.SpeedButton27, true, false},  {ui.SpeedButton22, true, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.button->objectName().toStdString();
        EXPECT_EQ(c.button->isEnabled(), c.enabled) << name;
        EXPECT_EQ(c.button->isHidden(), c.hidden) << name;
    }
    EXPECT_TRUE(ui.SpeedButton28->isCheckable());
    EXPECT_TRUE(ui.SpeedButton27->isCheckable());
    EXPECT_EQ(ui.SpeedButton1->text(), QStringLiteral("Go"));
    EXPECT_EQ(ui.Edit1->text(), QStringLiteral("Source URL"));
    EXPECT_EQ(ui.TabControl1->count(), 2);
    EXPECT_EQ(ui.TabControl1->tabText(0), QStringLiteral("TEXT/RTF"));
    EXPECT_EQ(ui.TabControl1->tabText(1), QStringLiteral("HTML"));
    // The text view is page 0 and the web host is page 1 of the viewer stack, which the HTML tab
    // tests check through currentIndex.
    EXPECT_EQ(ui.ViewerStack->indexOf(ui.Memo1), 0);
    EXPECT_EQ(ui.ViewerStack->indexOf(ui.WebBrowserHost), 1);
    EXPECT_EQ(ui.Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_TRUE(ui.ScrollBox1->isHidden());
    EXPECT_TRUE(ui.Image1->isHidden());
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_EQ(ui.treeImages.size(), 5u);
    EXPECT_EQ(ui.kindImages.size(), 5u);
}

// Every shortcut reaches exactly one item from where the user presses it;
// pop-up duplicates must not make the main menu's shortcuts ambiguous.
TEST_F(MainWindowUiTest, EachShortcutTriggersExactlyOneItem)
{
    // A captureless lambda is needed to convert to QtMessageHandler, so the collected texts live
    // in a static instead of a captured local.
    static QStringList warnings;
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings << text;
    });

    Lines triggered;
    // Every action in the window reports when it is triggered, so a shortcut that fires the wrong
    // item or two items shows up in the list.
    for (QAction* action : window.findChildren<QAction*>())
        QObject::connect(action, &QAction::triggered, [&triggered, action] {
            triggered.push_back(action->objectName().toStdString());
        });

    window.show();
    window.activateWindow();
    // Shortcuts only fire in an active window; without this wait, every key press could trigger
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        QWidget* focus;
        QKeyCombination key;
        const char* expected;
    };
    const std::vector<Case> cases{
        {ui.ListView1, Qt::Key_F2, "EditTitle1"},
        {ui.Memo1, Qt::Key_F2, "Setastitle1"},
        {ui.Memo1, Qt::CTRL | Qt::Key_U, "Setasweblink1"},
        {ui.Memo1, Qt::CTRL | Qt::Key_E, "Setasemail1"},
        {ui.TreeView1, Qt::CTRL | Qt::Key_F, "Search2"},
        {ui.ListView1, Qt::CTRL | Qt::Key_P, "Outputthebuffer1"},
        {ui.ListView1, Qt::CTRL | Qt::Key_M, "ToNewClp1"},
        {ui.ListView1, Qt::CTRL | Qt::Key_N, "NewItem1"},
        {ui.ListView1, Qt::SHIFT | Qt::Key_Delete, "DeleteSelectedClips1"},
        {ui.ListView1, Qt::Key_Insert, "QuickPaste1"},
        {ui.ListView1, Qt::CTRL | Qt::Key_Insert, "N2Clips1"},
        {ui.TreeView1, Qt::Key_F5, "SelectAllItems1"},
        {ui.TreeView1, Qt::CTRL | Qt::Key_F12, "AutoGrabOn1"},
        {ui.TreeView1, Qt::CTRL | Qt::Key_I, "Option1"},
    };
    for (const Case& c : cases) {
        triggered.clear();
        c.focus->setFocus();
        // The key combination is split into its key and its modifiers for keyClick.
        QTest::keyClick(c.focus, c.key.key(), c.key.keyboardModifiers());
        // Exactly one item must fire: an empty list means the shortcut did not work from this
        // focus, and two names mean it fired twice.
        EXPECT_EQ(triggered, Lines{c.expected})
            << c.focus->objectName().toStdString() << " "
            << QKeySequence(c.key).toString(QKeySequence::PortableText).toStdString();
    }
    // The previous handler is restored before the checks, so messages from later tests are no
    // longer collected.
    qInstallMessageHandler(previous);
    // Qt reports a shortcut shared by more than one item with a warning that contains "Ambiguous".
    for (const QString& text : warnings) EXPECT_FALSE(text.contains(QStringLiteral("Ambiguous"))) << text.toStdString();
}

TEST(AboutBoxTest, LooksAndClosesAsTheAboutWindow)
{
    TAboutBox box;
    EXPECT_EQ(box.objectName(), QStringLiteral("AboutBox"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("AboutBox"));
    EXPECT_EQ(box.size(), QSize(428, 303));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Masking keeps only the window type, so the other flags, such as stays-on-top, do not affect
    // the comparison.
    EXPECT_EQ(box.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("   Scrapbinder"));
    EXPECT_TRUE(box.ProductName->font().bold() && box.ProductName->font().italic());
    EXPECT_EQ(box.Version->text().trimmed(), QStringLiteral("4.0"));
    EXPECT_TRUE(box.BuildLine->text().startsWith(QStringLiteral("Built with Qt 6.")));
    EXPECT_TRUE(box.Panel1->isHidden());  // only the About items show it

    std::vector<QUrl> opened;
    // openLink is replaced, so activating the link records the address instead of opening a
    // browser.
    box.openLink = [&opened](const QUrl& url) { opened.push_back(url); };
    // The signal is emitted directly with the box's own address, as a click on the link would emit
    // it.
    emit box.WebLink->linkActivated(QString::fromLatin1(TAboutBox::kWebAddress));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].host(), QStringLiteral("scrapbinder.example.org"));

    box.Panel1->show();
    box.show();
    ASSERT_TRUE(box.isVisible());
    // BitBtn1 closes the box by hiding it.
    box.BitBtn1->click();
    EXPECT_FALSE(box.isVisible());
}

// Every tool button shows a picture: the theme's, or the program's own
// when the desktop has no icon theme (as on the test platform).
TEST_F(MainWindowUiTest, EveryToolButtonHasAPicture)
{
    QList<QToolButton*> buttons = ui.ToolBar1->findChildren<QToolButton*>();
    // The buttons of both toolbars are checked; more than 20 must be found so that an empty search
    // cannot pass.
    for (QToolButton* b : ui.ToolBar2->findChildren<QToolButton*>()) buttons.push_back(b);
    ASSERT_GT(buttons.size(), 20);
    for (const QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    for (const char* name : {"document-edit", "edit-copy", "edit-paste", "edit-cut", "preferences-desktop-font",
                             "zoom-in", "zoom-out", "document-print", "mail-send", "document-import", "go-jump"}) {
        SCOPED_TRACE(name);
        const QImage picture = sb::shell::BundledToolIcon(QString::fromLatin1(name)).pixmap(16, 16).toImage();
        ASSERT_FALSE(picture.isNull());
        int drawn = 0;
        // Pixels with any alpha are counted: more than 20 of the 256 shows that the bundled
        // picture really draws something.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) drawn += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 20);
    }
}

}  // namespace
