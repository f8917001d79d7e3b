// The organising commands through the real main window on the offscreen
// platform: categories through the Category Manager, drops and "Move to
// Category", Delete / Empty Trash / Purge, Search with its scope panel, the
// rule file upgrade and the filter box.
#include "app/category_tree_model.h"
#include "browse/clip_list_controller.h"
#include "browse/clip_list_model.h"
#include "organize/category_controller.h"
#include "organize/category_dialog.h"
#include "organize/clip_drop_controller.h"
#include "organize/clip_filter_box.h"
#include "organize/search_controller.h"
#include "store/hotkey_file.h"
#include "shell/command_table.h"
#include "store/line_list.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

#include <algorithm>

namespace sb::organize {
namespace {
// The question of a confirmation, without the counts below it.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
}  // namespace

namespace {

using store::LineList;

class OrganizeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.start());
        ASSERT_TRUE(w.show());
    }

    QTreeWidget* tree() { return w.form->ui().TreeView1; }
    QTreeView* list() { return w.form->ui().ListView1; }
    QTreeWidgetItem* category(const QString& name) {
        QTreeWidgetItem* h = tree()->topLevelItem(0);
        for (int i = 0; i < h->childCount(); ++i)
            if (h->child(i)->text(0) == name) return h->child(i);
        return nullptr;
    }
    LineList file(const char* name) { return store::LoadLineList(w.folder / name).value_or(LineList{"unreadable"}); }
    std::vector<std::string> titles(const std::filesystem::path& index) {
        std::vector<std::string> out;
        for (const auto& r : w.records(index))
            if (!r.IsDeleted()) out.push_back(r.Title);
        return out;
    }
    std::filesystem::path categoryFile(const std::string& name) { return w.folder / "data" / (name + "clip.inx"); }

    // The dialog's name field typed over, a keyword for condition 1, then OK.
    void FillAndOk(TForm2* d, const QString& name, const QString& keyword) {
        ASSERT_TRUE(d);
        if (!name.isNull()) {
            d->Edit1->selectAll();
            QTest::keyClicks(d->Edit1, name);
        }
        if (!keyword.isNull()) QTest::keyClicks(d->Edit2, keyword);
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
        w.flush();
    }
    // New Category through the menu, named, with a keyword.
    void AddCategory(const QString& name, const QString& keyword) {
        w.form->ui().NewCategory1->trigger();
        w.flush();
        FillAndOk(w.form->categoryController().dialog(), name, keyword);
    }
    // Selects the rows of the list with these titles (clicks, Ctrl for the rest).
    void SelectRows(const std::vector<QString>& wanted) {
        list()->clearSelection();
        for (int r = 0; r < w.form->listModel().rowCount(); ++r) {
            const QModelIndex i = w.form->listModel().index(r, 0);
            for (const QString& t : wanted)
                if (i.data().toString() == t)
                    list()->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void ClickRow(const QString& title) {
        for (int r = 0; r < w.form->listModel().rowCount(); ++r) {
            const QModelIndex i = w.form->listModel().index(r, 0);
            if (i.data().toString() == title) {
                list()->scrollTo(i);
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(i).center());
                w.flush();
                return;
            }
        }
        ADD_FAILURE() << "no row " << title.toStdString();
    }
    // Drags the selected rows over a node: whether the tree takes them, and
    // drops them when it does.
    bool Drop(QTreeWidgetItem* node, bool drop = true) {
        QMimeData* mime = w.form->listModel().mimeData(list()->selectionModel()->selectedIndexes());
        const QPoint at = tree()->visualItemRect(node).center();
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &move);
        const bool accepted = move.isAccepted();
        if (drop) {
            QDropEvent dropEvent(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree()->viewport(), &dropEvent);
            w.flush();
        }
        delete mime;
        return accepted;
    }

    test::MainWindowHarness w;
};

TEST_F(OrganizeWindowTest, NewCategoryFilesMatchingClipsAndRefusesDuplicates) {
    AddCategory("Mail", "invoice");
    ASSERT_TRUE(category("Mail"));
    EXPECT_TRUE(std::filesystem::exists(categoryFile("Mail")));
    EXPECT_EQ(file("CategoryName.dat"), (LineList{"Mail"}));
    EXPECT_EQ(file("keyword.dat"), (LineList{"0", "invoice", "-1", "-1", "", "0", "-1"}));
    EXPECT_EQ(file("List.dat"), (LineList{"Clip History", "\tMail", "Trash", "Search Results"}));
    EXPECT_FALSE(w.form->state().Switches.Busy);

    w.copyText("Your INVOICE for May");
    w.copyText("a note");
    EXPECT_EQ(titles(categoryFile("Mail")).size(), 1u);
    EXPECT_EQ(w.history()[0].CategoryIndex, 0);
    EXPECT_EQ(w.history()[1].CategoryIndex, -2);

    // "New Category" kept once is fine; a second one left so is refused.
    w.form->ui().NewCategory1->trigger();
    w.flush();
    FillAndOk(w.form->categoryController().dialog(), QString(), QString());
    ASSERT_TRUE(category("New Category"));
    w.form->ui().AddNewList1->trigger();
    w.flush();
    EXPECT_TRUE(w.form->state().Switches.Busy);  // the dialog is open: copies are not captured
    FillAndOk(w.form->categoryController().dialog(), QString(), QString());
    ASSERT_FALSE(w.messages.empty());
    EXPECT_EQ(w.messages.back(),
              " You had already setuped a category with the same name, please change the cagegory name!");
    EXPECT_EQ(tree()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(w.form->state().CategoryTable.size(), 14u);

    // Typing a taken name into Category Setup is refused; nothing changes.
    tree()->setCurrentItem(category("New Category"));
    w.form->ui().CategorySetup1->trigger();
    w.flush();
    FillAndOk(w.form->categoryController().dialog(), "Mail", QString());
    EXPECT_TRUE(category("New Category"));
    EXPECT_EQ(w.messages.back(),
              "You had already setuped a category with the same name, please change the cagegory name!");

    // Cancel on a category being added: tree and rules as before; its file stays.
    const LineList rules = file("keyword.dat");
    w.form->ui().SpeedButton5->click();
    w.flush();
    ASSERT_TRUE(w.form->categoryController().dialog());
    QTest::mouseClick(w.form->categoryController().dialog()->CancelButton, Qt::LeftButton);
    w.flush();
    EXPECT_EQ(tree()->topLevelItem(0)->childCount(), 2);
    // The node that took the cancelled one's place is the view on show.
    ASSERT_TRUE(tree()->currentItem());
    EXPECT_EQ(w.form->ui().StatusPanels[0]->text(), "Category:  " + tree()->currentItem()->text(0));
    EXPECT_EQ(w.form->state().CategoryTable, rules);
    EXPECT_EQ(file("keyword.dat"), rules);
    EXPECT_FALSE(w.form->state().Switches.Busy);
}

TEST_F(OrganizeWindowTest, DialogEnablingFollowsTheCheckBoxes) {
    w.form->ui().NewCategory1->trigger();
    w.flush();
    TForm2* d = w.form->categoryController().dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->CheckBox2->isChecked());
    EXPECT_EQ(d->ComboBox4->currentIndex(), 0);
    EXPECT_EQ(d->ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(d->CheckBox1->isChecked());
    EXPECT_FALSE(d->ComboBox3->isEnabled());
    EXPECT_FALSE(d->Edit3->isEnabled());
    QTest::mouseClick(d->CheckBox1, Qt::LeftButton);
    EXPECT_EQ(d->ComboBox3->currentText(), "Or");
    EXPECT_EQ(d->ComboBox2->currentText(), "Contains");
    EXPECT_EQ(d->StoreRuleDialog(), (LineList{"0", "", "1", "0", "", "0", "-1"}));
    QTest::mouseClick(d->CheckBox2, Qt::LeftButton);  // condition 1 off switches the rule off
    EXPECT_FALSE(d->CheckBox1->isChecked());
    EXPECT_EQ(d->StoreRuleDialog(), (LineList{"-1", "", "-1", "-1", "", "0", "-1"}));
    QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    w.flush();
}

// After a category was deleted its place in the tree and its line in
// CategoryName.dat differ: rename, delete, drops and captures all go by name.
TEST_F(OrganizeWindowTest, AfterADeletionEveryCommandHitsTheCategorysOwnLine) {
    AddCategory("Old", "zzzz");
    AddCategory("Work", "report");
    AddCategory("Home", "garden");
    tree()->setCurrentItem(category("Old"));
    w.form->ui().DeleteCategory1->trigger();
    w.flush();
    EXPECT_EQ(FirstLine(w.dialogs.confirmations.back()), "Do you really want to delete this category?");
    EXPECT_NE(w.dialogs.confirmations.back().find("It holds 0 clip(s)"), std::string::npos);
    EXPECT_FALSE(category("Old"));
    EXPECT_FALSE(std::filesystem::exists(categoryFile("Old")));
    EXPECT_EQ(file("CategoryName.dat"), (LineList{"Deleted", "Work", "Home"}));
    EXPECT_EQ(file("keyword.dat").size(), 14u);

    // Rename "Home" (tree index 1, line 2) to "Garden".
    tree()->setCurrentItem(category("Home"));
    w.form->ui().SpeedButton17->click();
    w.flush();
    FillAndOk(w.form->categoryController().dialog(), "Garden", QString());
    ASSERT_TRUE(category("Garden"));
    EXPECT_EQ(file("CategoryName.dat"), (LineList{"Deleted", "Work", "Garden"}));
    EXPECT_TRUE(std::filesystem::exists(categoryFile("Garden")));
    EXPECT_FALSE(std::filesystem::exists(categoryFile("Home")));
    EXPECT_EQ(file("keyword.dat")[8], "garden");  // the rules stayed with the category

    w.copyText("the garden needs water");  // captured into "Garden": line 2
    EXPECT_EQ(w.history().back().CategoryIndex, 2);
    w.copyText("unfiled words");
    tree()->setCurrentItem(tree()->topLevelItem(0));
    w.flush();
    SelectRows({"unfiled words.."});
    ClickRow("unfiled words..");
    ASSERT_TRUE(Drop(category("Work")));
    ASSERT_EQ(w.records(categoryFile("Work")).size(), 1u);
    EXPECT_EQ(w.records(categoryFile("Work"))[0].CategoryIndex, 1);  // Work's line, not its tree index 0

    tree()->setCurrentItem(category("Work"));
    w.flush();
    EXPECT_EQ(w.form->listModel().index(0, 4).data().toString(), "Work");
    tree()->setCurrentItem(category("Garden"));
    w.flush();
    EXPECT_EQ(w.form->listModel().index(0, 4).data().toString(), "Garden");

    // Delete "Garden": its own line becomes "Deleted", the others stay.
    w.form->ui().DeleteThisList1->trigger();
    w.flush();
    EXPECT_EQ(file("CategoryName.dat"), (LineList{"Deleted", "Work", "Deleted"}));
    EXPECT_EQ(file("keyword.dat"), (LineList{"0", "report", "-1", "-1", "", "0", "-1"}));
    EXPECT_EQ(tree()->currentItem(), category("Work"));  // the last category is selected
}

// Drag data names the list the rows came from: rows dragged from a category
// and dropped after another list took its place are refused, not applied to
// the record numbers of the list now on show.
TEST_F(OrganizeWindowTest, RowsDroppedAfterTheirListWasReplacedAreRefused) {
    AddCategory("Work", "report");
    w.copyText("a report");
    w.copyText("loose one");
    tree()->setCurrentItem(category("Work"));
    w.flush();
    ClickRow("a report..");
    std::unique_ptr<QMimeData> mime(w.form->listModel().mimeData(list()->selectionModel()->selectedIndexes()));
    // The history takes the list's place during the drag.
    tree()->setCurrentItem(tree()->topLevelItem(0));
    w.flush();
    const QPoint at = tree()->visualItemRect(tree()->topLevelItem(1)).center();  // the trash
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &drop);
    w.flush();
    EXPECT_TRUE(titles(w.folder / "trushclip.inx").empty());
    EXPECT_EQ(titles(w.folder / "clip.inx").size(), 2u);
    ASSERT_FALSE(w.messages.empty());
    EXPECT_NE(w.messages.back().find("no longer on show"), std::string::npos) << w.messages.back();
    // Dragged again from the list on show, a clip goes.
    ClickRow("loose one..");
    EXPECT_TRUE(Drop(tree()->topLevelItem(1)));
    EXPECT_EQ(titles(w.folder / "trushclip.inx"), (std::vector<std::string>{"loose one.."}));
}

TEST_F(OrganizeWindowTest, DragAndDropAcceptanceMovesAndCopies) {
    AddCategory("Work", "report");
    w.copyText("a report");  // filed into Work
    w.copyText("loose one");
    w.copyText("loose two");
    tree()->setCurrentItem(tree()->topLevelItem(0));
    w.flush();
    QTreeWidgetItem* history = tree()->topLevelItem(0);
    QTreeWidgetItem* trash = tree()->topLevelItem(1);
    QTreeWidgetItem* results = tree()->topLevelItem(2);

    // A filed clip on show in the history may go only to the trash.
    ClickRow("a report..");
    EXPECT_FALSE(Drop(category("Work"), false));
    EXPECT_FALSE(Drop(results, false));
    EXPECT_FALSE(Drop(history, false));  // never onto the history
    EXPECT_TRUE(Drop(trash, false));

    // Unfiled clips: onto Search Results they are copied (rows stay).
    ClickRow("loose one..");
    SelectRows({"loose one..", "loose two.."});
    ASSERT_TRUE(Drop(results));
    EXPECT_EQ(titles(w.folder / "searchclip.inx"), (std::vector<std::string>{"loose two..", "loose one.."}));
    EXPECT_EQ(titles(w.folder / "clip.inx").size(), 3u);
    EXPECT_EQ(w.records(w.folder / "searchclip.inx")[0].CategoryIndex, -2);  // kept as it was

    // Onto the trash through the keyboard path: moved, source slot marked deleted.
    ClickRow("loose one..");
    SelectRows({"loose one.."});
    QMenu* move = w.form->dropController().moveMenu();
    ASSERT_TRUE(move);
    emit move->aboutToShow();
    QAction* toTrash = nullptr;
    for (QAction* a : move->actions())
        if (a->text() == "Trash") toTrash = a;
    ASSERT_TRUE(toTrash);
    EXPECT_TRUE(toTrash->isEnabled());
    toTrash->trigger();
    w.flush();
    EXPECT_EQ(titles(w.folder / "trushclip.inx"), (std::vector<std::string>{"loose one.."}));
    EXPECT_EQ(w.records(w.folder / "trushclip.inx")[0].CategoryIndex, -2);
    EXPECT_EQ(w.form->listModel().rowCount(), 2);

    // Rows of a category dropped onto the view they came from are refused.
    tree()->setCurrentItem(category("Work"));
    w.flush();
    ClickRow("a report..");
    EXPECT_FALSE(Drop(category("Work"), false));
    EXPECT_TRUE(Drop(trash));
    EXPECT_TRUE(titles(categoryFile("Work")).empty());
    EXPECT_EQ(w.records(w.folder / "trushclip.inx").back().CategoryIndex, 0);
}

TEST_F(OrganizeWindowTest, DeleteEmptyTrashAndPurge) {
    AddCategory("Work", "report");
    w.copyText("a report");
    w.copyText("loose one");
    w.copyText("loose two");
    tree()->setCurrentItem(tree()->topLevelItem(0));
    w.flush();

    ClickRow("a report..");
    w.form->ui().DeleteSelectedClips1->trigger();
    w.flush();
    EXPECT_EQ(w.messages.back(), "Please use Purge Clip History to delete categoized clips from Clip History.");
    EXPECT_EQ(titles(w.folder / "clip.inx").size(), 3u);

    ClickRow("loose one..");
    SelectRows({"loose one..", "loose two.."});
    w.form->ui().DeleteThieItem1->trigger();  // the list pop-up's item
    w.flush();
    EXPECT_EQ(titles(w.folder / "trushclip.inx"), (std::vector<std::string>{"loose two..", "loose one.."}));
    EXPECT_EQ(w.form->listModel().rowCount(), 1);

    // Empty Trash asks first; Cancel keeps everything.
    w.dialogs.confirmAnswers = {false};
    w.form->ui().EmptyTrash1->trigger();
    w.flush();
    EXPECT_EQ(FirstLine(w.dialogs.confirmations.back()), "Do you want to empty Trash?");
    EXPECT_NE(w.dialogs.confirmations.back().find("2 clip(s) will be removed for good"), std::string::npos);
    EXPECT_EQ(titles(w.folder / "trushclip.inx").size(), 2u);
    w.form->ui().SpeedButton20->click();
    w.flush();
    EXPECT_TRUE(titles(w.folder / "trushclip.inx").empty());

    // Purge: the filed clip leaves the history, it stays in its category.
    w.copyText("loose three");
    w.form->ui().PachData1->trigger();
    w.flush();
    EXPECT_EQ(FirstLine(w.dialogs.confirmations.back()), "Clear the categorized clips from Clip History?");
    EXPECT_NE(w.dialogs.confirmations.back().find("1 clip(s) leave Clip History"), std::string::npos);
    EXPECT_EQ(titles(w.folder / "clip.inx"), (std::vector<std::string>{"loose three.."}));
    EXPECT_EQ(titles(categoryFile("Work")), (std::vector<std::string>{"a report.."}));
    EXPECT_EQ(w.form->listModel().rowCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(w.folder / "data" / "clip.bak"));
}

TEST_F(OrganizeWindowTest, SearchThroughTheDialogNeverWritesKeywordDat) {
    AddCategory("Work", "report");
    w.copyText("a report on apples");
    w.copyText("apples and pears");
    w.copyText("nothing");
    const LineList rules = file("keyword.dat");

    w.form->ui().Search1->trigger();
    w.flush();
    TForm2* d = w.form->searchController().dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Panel3->isVisible());
    EXPECT_TRUE(w.form->state().Switches.Busy);
    EXPECT_EQ(w.form->state().CategoryTable, rules);  // the search's rule is not in the table
    QTest::mouseClick(d->RadioButton2, Qt::LeftButton);
    FillAndOk(d, QString(), "APPLES");
    EXPECT_EQ(tree()->currentItem(), tree()->topLevelItem(2));
    // The filed clip is found once, from its category.
    EXPECT_EQ(titles(w.folder / "searchclip.inx"),
              (std::vector<std::string>{"apples and pears..", "a report on apples.."}));
    EXPECT_EQ(w.form->listModel().rowCount(), 2);
    EXPECT_EQ(file("keyword.dat"), rules);
    EXPECT_FALSE(w.form->state().Switches.Busy);

    // Cancel leaves the results as they were.
    tree()->setCurrentItem(tree()->topLevelItem(0));
    w.flush();
    w.form->ui().Search1->trigger();
    w.flush();
    QTest::mouseClick(w.form->searchController().dialog()->CancelButton, Qt::LeftButton);
    w.flush();
    EXPECT_EQ(titles(w.folder / "searchclip.inx").size(), 2u);
    EXPECT_EQ(tree()->currentItem(), tree()->topLevelItem(0));
}

// The filter's texts are read a while after the window comes up, so that
// the first keystroke only matches; not while the window is hidden (the
// tray), and again after a new fill while it is up. What is read then
// filters as a read at the keystroke does.
TEST_F(OrganizeWindowTest, FilterTextsAreReadWhileTheWindowIsUp) {
    w.copyText("Grocery LIST: milk");
    w.copyText("Meeting notes");
    ClipFilterBox& filter = w.form->filterBox();
    auto readWithin = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (!filter.textsReady() && t.elapsed() < ms) QTest::qWait(20);
        return filter.textsReady();
    };
    EXPECT_TRUE(readWithin(3000));
    // A new fill (another node and back) drops them; the window is up, so
    // they are read again.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(tree()->topLevelItem(1)).center());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(tree()->topLevelItem(0)).center());
    EXPECT_FALSE(filter.textsReady());
    EXPECT_TRUE(readWithin(3000));
    QTest::keyClick(w.form.get(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(filter.box(), "milk");
    EXPECT_EQ(filter.shownRows(), 1);
    QTest::keyClick(filter.box(), Qt::Key_Escape);

    // Hidden (a tray start, or the window closed to the tray): a new fill
    // waits for the box.
    w.form->hide();
    tree()->setCurrentItem(tree()->topLevelItem(1));
    tree()->setCurrentItem(tree()->topLevelItem(0));
    w.flush();
    EXPECT_FALSE(filter.textsReady());
    EXPECT_FALSE(readWithin(1000));
}

TEST_F(OrganizeWindowTest, FilterBoxHidesRowsOnly) {
    w.copyText("Grocery LIST: milk");
    w.copyText("Meeting notes");
    w.copyText("Großer Ärger");
    QLineEdit* box = w.form->filterBox().box();
    ASSERT_TRUE(box);
    QTest::keyClick(w.form.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(box->hasFocus());
    box->insert(QStringLiteral("ärger"));  // QTest types ASCII only
    EXPECT_EQ(w.form->filterBox().shownRows(), 1);
    box->clear();
    QTest::keyClicks(box, "MILK");
    EXPECT_EQ(w.form->filterBox().shownRows(), 1);
    w.copyText("more milk please");  // a new clip while filtering is filtered too
    w.flush();
    EXPECT_EQ(w.form->filterBox().shownRows(), 2);
    // Sorted by clicks on the Title header (one way, then the other) while
    // filtering: the same clips stay shown.
    w.copyText("Zebra milk");
    w.flush();
    EXPECT_EQ(w.form->filterBox().shownRows(), 3);
    const browse::ClipListModel& model = w.form->listModel();
    auto order = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.push_back(model.index(r, browse::colTitle).data().toString().toStdString() +
                          (list()->isRowHidden(r, {}) ? " (hidden)" : ""));
        return out;
    };
    std::vector<std::string> before = order();
    std::sort(before.begin(), before.end());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(model.index(0, 0)).center());
    QHeaderView* header = list()->header();
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(browse::colTitle) + 5, header->height() / 2));
        w.flush();
        std::vector<std::string> after = order();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "click " << click;  // each clip hidden or shown as before
    }
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(w.form->filterBox().shownRows(), 5);
    // The clear button shows only while there is text, and a click on it
    // brings every row back.
    auto clearButton = [&]() -> QWidget* {
        for (QToolButton* b : box->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->objectName() == QStringLiteral("FilterBoxClear")) return b;
        return nullptr;
    };
    ASSERT_TRUE(clearButton());
    EXPECT_FALSE(clearButton()->isVisible());
    QTest::keyClick(w.form.get(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(box, "zebra");
    EXPECT_EQ(w.form->filterBox().shownRows(), 1);
    ASSERT_TRUE(clearButton()->isVisible());
    QTest::mouseClick(clearButton(), Qt::LeftButton);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(w.form->filterBox().shownRows(), 5);
    EXPECT_FALSE(clearButton()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(w.folder / "searchclip.inx") &&
                 std::filesystem::file_size(w.folder / "searchclip.inx") > 0);
}

}  // namespace
}  // namespace sb::organize

namespace sb::organize {
namespace {

TEST(OrganizeUpgradeTest, OldRulesAreConvertedOnceAndTheCommandIsDisabled) {
    test::MainWindowHarness w;
    w.folder.write("List.dat", "Clip History\r\n\tA\r\n\tB\r\nTrash\r\nSearch Results\r\n");
    w.folder.write("CategoryName.dat", "A\r\nB\r\n");
    w.folder.write("keyword.dat", "0\r\nabc\r\n-1\r\n0\r\n\r\n1\r\nx\r\n0\r\n0\r\ny\r\n");
    ASSERT_TRUE(w.start());
    QAction* upgrade = w.form->ui().BETA21;
    ASSERT_TRUE(upgrade->isEnabled());
    upgrade->trigger();
    w.flush();
    EXPECT_EQ(w.messages.back(), "Now Fix Keyword\xEF\xBC\x81");
    EXPECT_EQ(store::LoadLineList(w.folder / "keyword.dat"),
              (LineList{"0", "abc", "-1", "0", "", "0", "0", "1", "x", "0", "0", "y", "0", "0"}));
    EXPECT_FALSE(upgrade->isEnabled());

    // A table that fits neither form is refused and left as it is.
    test::MainWindowHarness odd;
    odd.folder.write("List.dat", "Clip History\r\n\tA\r\nTrash\r\nSearch Results\r\n");
    odd.folder.write("CategoryName.dat", "A\r\n");
    odd.folder.write("keyword.dat", "0\r\nabc\r\n-1\r\n");
    ASSERT_TRUE(odd.start());
    odd.form->ui().BETA21->trigger();
    odd.flush();
    EXPECT_NE(odd.messages.back().find("left unchanged"), std::string::npos);
    EXPECT_EQ(odd.folder.read("keyword.dat"), "0\r\nabc\r\n-1\r\n");
    EXPECT_TRUE(odd.form->ui().BETA21->isEnabled());
}

}  // namespace
}  // namespace sb::organize

namespace sb::organize {
namespace {

class OrganizeSafetyWindowTest : public OrganizeWindowTest {
protected:
    void ClickNode(QTreeWidgetItem* node) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(node).center());
        w.flush();
    }
};

// A second New Category, cancelled or named in another case, never empties
// the first one's file; Delete Category says what it holds and puts a clip
// kept only there back into the history; a filed history clip whose
// category is gone can be deleted; Ctrl+R restores from the Trash.
TEST_F(OrganizeSafetyWindowTest, NoCategoryCommandLosesAClipAndRestoreBringsOneBack) {
    AddCategory(QString(), "report");  // keeps the name "New Category"
    ASSERT_TRUE(category("New Category"));
    w.copyText("a report");
    w.copyText("loose one");
    ASSERT_EQ(titles(categoryFile("New Category")), (std::vector<std::string>{"a report.."}));

    // Opened and cancelled: nothing is written.
    w.form->ui().NewCategory1->trigger();
    w.flush();
    ASSERT_TRUE(w.form->categoryController().dialog());
    QTest::mouseClick(w.form->categoryController().dialog()->CancelButton, Qt::LeftButton);
    w.flush();
    EXPECT_EQ(titles(categoryFile("New Category")), (std::vector<std::string>{"a report.."}));
    // The same name in another case is the same file: refused.
    AddCategory("new category", "x");
    EXPECT_NE(w.messages.back().find("same name"), std::string::npos) << w.messages.back();
    EXPECT_FALSE(category("new category"));
    EXPECT_EQ(titles(categoryFile("New Category")), (std::vector<std::string>{"a report.."}));

    // A loose clip dragged into the category lives only there.
    ClickNode(tree()->topLevelItem(0));
    ClickRow("loose one..");
    EXPECT_TRUE(Drop(category("New Category")));
    EXPECT_EQ(titles(w.folder / "clip.inx"), (std::vector<std::string>{"a report.."}));
    ClickNode(category("New Category"));
    w.form->ui().DeleteCategory1->trigger();
    w.flush();
    EXPECT_NE(w.dialogs.confirmations.back().find("It holds 2 clip(s). 1 of them"), std::string::npos);
    EXPECT_FALSE(category("New Category"));
    EXPECT_EQ(titles(w.folder / "clip.inx"), (std::vector<std::string>{"a report..", "loose one.."}));

    // "a report.." was filed under the deleted category: now it is unfiled
    // and Delete moves it to the Trash.
    ClickNode(tree()->topLevelItem(0));
    ClickRow("a report..");
    w.form->ui().DeleteSelectedClips1->trigger();
    w.flush();
    EXPECT_EQ(titles(w.folder / "trushclip.inx"), (std::vector<std::string>{"a report.."}));

    // Restore: the Trash listed, the row clicked, Ctrl+R.
    ClickNode(tree()->topLevelItem(1));
    ClickRow("a report..");
    QAction* restore = w.form->findChild<QAction*>(QStringLiteral("RestoreFromTrash1"));
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->isEnabled());
    QApplication::setActiveWindow(w.form.get());
    QTest::keyClick(list(), Qt::Key_R, Qt::ControlModifier);
    w.flush();
    EXPECT_TRUE(titles(w.folder / "trushclip.inx").empty());
    EXPECT_EQ(titles(w.folder / "clip.inx"), (std::vector<std::string>{"loose one..", "a report.."}));
    EXPECT_EQ(w.records(w.folder / "clip.inx").back().CategoryIndex, store::ciUnfiledText);
}

}  // namespace
}  // namespace sb::organize

namespace sb::organize {
namespace {

// A New Category cancelled: its node goes, and the node that takes its
// place on show is the view the list shows.
TEST(TreePlaceWindowTest, ACancelledNewCategoryLeavesTheListOnTheNodeThatTookItsPlace) {
    test::MainWindowHarness w;
    w.folder.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    w.folder.write("CategoryName.dat", "Work\r\n");
    w.folder.write("keyword.dat", "0\r\nnever in a clip\r\n-1\r\n-1\r\n\r\n0\r\n-1\r\n");
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.show());
    QTreeWidget* tree = w.form->ui().TreeView1;
    w.form->ui().SpeedButton5->click();
    w.flush();
    ASSERT_TRUE(w.form->categoryController().dialog());
    EXPECT_EQ(w.form->ui().StatusPanels[0]->text().toStdString(), "Category:  New Category");
    QTest::mouseClick(w.form->categoryController().dialog()->CancelButton, Qt::LeftButton);
    w.flush();
    ASSERT_EQ(w.form->categoryTree().categories(), (std::vector<std::string>{"Work"}));
    ASSERT_TRUE(tree->currentItem());
    EXPECT_NE(tree->currentItem()->text(0).toStdString(), "New Category");
    EXPECT_EQ(w.form->ui().StatusPanels[0]->text().toStdString(), "Category:  " + tree->currentItem()->text(0).toStdString());
}

// With categories under the history, the node clicked, the place the list
// and the drop rules take from it, and the node an item hotkey selects from
// that place are one and the same: the trash is the second top-level node,
// not the second node of the tree.
TEST(TreePlaceWindowTest, ClickedNodesAndHotkeySelectionsAgreeOnEveryPlace) {
    test::MainWindowHarness w;
    w.folder.write("List.dat", "Clip History\r\n\tWork\r\n\tMail\r\nTrash\r\nSearch Results\r\n");
    w.folder.write("CategoryName.dat", "Work\r\nMail\r\n");
    const std::string rule = "0\r\nnever in a clip\r\n-1\r\n-1\r\n\r\n0\r\n-1\r\n";
    w.folder.write("keyword.dat", rule + rule);
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.show());
    QTreeWidget* tree = w.form->ui().TreeView1;
    const app::CategoryTreeModel& model = w.form->categoryTree();
    struct Case {
        const char* caption;
        app::TreePlace place;
    };
    const Case cases[] = {{"Clip History", {0, 0}}, {"Work", {0, 1}}, {"Mail", {1, 1}},
                          {"Trash", {1, 0}},        {"Search Results", {2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto items = tree->findItems(QString::fromLatin1(c.caption), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.front()).center());
        w.flush();
        ASSERT_EQ(tree->currentItem(), items.front());
        browse::ClipListController& list = w.form->listController();
        EXPECT_EQ(list.placeOf(list.selectedNode()), c.place);
        EXPECT_EQ(model.captionOf(*model.nodeAt(c.place)), c.caption);
    }
    // An item hotkey's entry holds such a place: its press selects the node
    // the place names (the clip itself is not there; nothing is pasted).
    store::ItemHotkeyTable table;
    for (const Case& c : cases)
        table.push_back({static_cast<std::uint32_t>(c.place.index), static_cast<std::uint32_t>(c.place.level), 0,
                         static_cast<std::int32_t>(10 + table.size()), 3});
    ASSERT_TRUE(store::SaveItemHotkeys(w.folder / "Hotkey.dat", table));
    ASSERT_TRUE(w.restart());
    ASSERT_TRUE(w.show());
    tree = w.form->ui().TreeView1;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].caption);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(0)).center());
        w.flush();
        ASSERT_TRUE(w.fake.hotkeys->press(static_cast<int>(4 + i)));
        w.flush();
        ASSERT_TRUE(tree->currentItem());
        EXPECT_EQ(tree->currentItem()->text(0).toStdString(), cases[i].caption);
    }
}

}  // namespace
}  // namespace sb::organize
