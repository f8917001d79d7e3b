// The clip list inside the real main window: views, fills, sorting and the
// clicks and keys that show a clip.
#include "app/clip_session.h"
#include "browse/clip_list_model.h"
#include "store/clip_buffer.h"
#include "store/clip_index_file.h"
#include "support/main_window_harness.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace sb;

namespace {

class ClipListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // List.dat gives the tree its captions; the tab before "Work" nests it under "Clip
        // History", and node() later finds each caption by exact match. The lines end in CR LF.
        folder.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
        // "Work" is the first name here, so a record with category index 0 shows "Work" in the
        // category column.
        folder.write("CategoryName.dat", "Work\r\n");
        folder.write("keyword.dat", "0\r\n\r\n-1\r\n0\r\n\r\n0\r\n0\r\n");
    }

    // Appends a text clip to an index file, its text to the buffer.
    void addClip(const std::string& index, const std::string& title, std::int32_t category = store::ciUnfiledText,
                 std::int32_t kind = store::ckText, const std::string& text = "text") {
        // The buffer is reopened on every call, so clipsave.buf grows clip by clip while each
        // record goes to whichever index file is named.
        store::ClipBuffer buffer(folder / "clipsave.buf");
        buffer.Open();
        store::ClipRecord r;
        r.Kind = kind;
        r.Title = title;
        r.CategoryIndex = category;
        // Only text kinds get a block in the buffer. HtmlOffset is set to the end of the text
        // block, so the record's content spans [off, off + len). A bitmap keeps just its size
        // text.
        if (kind != store::ckBitmap) {
            std::int64_t off = 0, len = 0;
            ASSERT_TRUE(buffer.AppendViewerText(text, &off, &len));
            r.ContentOffset = static_cast<std::int32_t>(off);
            r.HtmlOffset = static_cast<std::int32_t>(off + len);
        } else {
            r.SizeText = "640x480";
        }
        ASSERT_TRUE(store::AppendRecord(folder / index, r));
    }

    // Clips must be added before this, because the window fills its list when the harness starts
    // it. The fixed 900 by 600 size gives every row a visual rect for rowCentre() clicks. Each
    // message the window reports lands in messages, which most tests expect to stay empty.
    void start() {
        fake.windows->setForegroundTitle("Editor");
        h.onMessage = [this](const QString& text) { messages << text; };
        ASSERT_TRUE(h.start());
        ASSERT_TRUE(h.show(900, 600));
    }

    // Reads column c's display strings row by row in view order, so a sort or a filter can be
    // checked as one whole list.
    QStringList column(int c) {
        QStringList out;
        auto& model = window->listModel();
        for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, c)).toString();
        return out;
    }

    // The recursive search reaches nested captions such as "Work". It returns the first match, or
    // null when no item has that caption.
    QTreeWidgetItem* node(const QString& caption) {
        auto items = window->ui().TreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.front();
    }

    // Gives viewport coordinates, which is what QTest clicks on ListView1's viewport take. It only
    // makes sense once the window is shown.
    QPoint rowCentre(int row) { return window->ui().ListView1->visualRect(window->listModel().index(row, 0)).center(); }

    // folder, fake and window are references into the harness, so window only points at a form
    // after h.start() has made one.
    test::MainWindowHarness h;
    test::TempFolder& folder = h.folder;
    platform::FakeHandles& fake = h.fake;
    std::unique_ptr<shell::TForm1>& window = h.form;
    QStringList messages;
};

TEST_F(ClipListWindowTest, EmptyHistoryShowsNumberZeroAndGetsAnIndexFile) {
    start();
    EXPECT_EQ(window->listModel().rowCount(), 0);
    EXPECT_EQ(window->ui().StatusPanels[1]->text(), "Number: 0");
    EXPECT_EQ(window->ui().StatusPanels[0]->text(), "Category:  Clip History");
    EXPECT_TRUE(std::filesystem::exists(folder / "clip.inx"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ClipListWindowTest, NewestFirstDeletedSlotsSkippedAndCategoryColumnPerView) {
    // Clip i goes to record i, and clip1 is the one filed under category 0 ("Work").
    for (int i = 0; i < 5; ++i) addClip("clip.inx", "clip" + std::to_string(i), i == 1 ? 0 : store::ciUnfiledText);
    addClip("clip.inx", "far filed", 7);  // beyond the name list
    // Position 3 is zero-based, so clip3, the fourth record, is dropped. The one-based numbers in
    // column 3 then skip 4.
    ASSERT_TRUE(store::MarkDeleted(folder / "clip.inx", 3));
    addClip("data/Workclip.inx", "in work", 0);
    start();
    EXPECT_EQ(column(0), (QStringList{"far filed", "clip4", "clip2", "clip1", "clip0"}));
    EXPECT_EQ(column(3), (QStringList{"6", "5", "3", "2", "1"}));  // gaps kept
    // Unfiled text shows "None", index 0 shows "Work", and index 7, which has no name, shows "Clip
    // History".
    EXPECT_EQ(column(4), (QStringList{"Clip History", "None", "None", "Work", "None"}));
    EXPECT_EQ(window->ui().StatusPanels[1]->text(), "Number: 5");

    // Choosing the category node switches the view to that category's own index file. IndexPrefix
    // plus "clip.inx" gives data/Workclip.inx, which addClip wrote.
    window->ui().TreeView1->setCurrentItem(node("Work"));
    EXPECT_EQ(column(0), QStringList{"in work"});
    EXPECT_EQ(column(4), QStringList{"Work"});
    EXPECT_EQ(window->session().view().IndexPrefix, (folder / "data").string() + "/Work");
    EXPECT_EQ(window->ui().StatusPanels[0]->text(), "Category:  Work");
}

TEST_F(ClipListWindowTest, TrashThenCategoryFindsPicturesInTheImageFolder) {
    start();
    // Each view carries its own image folder: the trash looks in Image/Trush/, while a category
    // looks in Image/ itself.
    window->ui().TreeView1->setCurrentItem(node("Trash"));
    EXPECT_EQ(window->session().view().ImageFolder, (folder / "Image" / "Trush").string() + "/");
    window->ui().TreeView1->setCurrentItem(node("Work"));
    EXPECT_EQ(window->session().view().ImageFolder, (folder / "Image").string() + "/");
    // Opening "Search Results" creates searchclip.inx if it is missing, and SpeedButton11 is off
    // in that view.
    window->ui().TreeView1->setCurrentItem(node("Search Results"));
    EXPECT_FALSE(window->ui().SpeedButton11->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(folder / "searchclip.inx"));
}

TEST_F(ClipListWindowTest, ColumnClickWithoutSelectionOnlyFlipsTheDirection) {
    addClip("clip.inx", "B");
    addClip("clip.inx", "a");
    addClip("clip.inx", "C");
    start();
    auto* header = window->ui().ListView1->header();
    const QStringList before = column(0);
    header->sectionClicked(0);  // nothing selected: no sort, direction flips to ascending
    EXPECT_EQ(column(0), before);
    // The direction flips on every click, even when no sort runs.
    EXPECT_TRUE(window->session().view().SortAscending);
    // Row 0 holds "C", the newest clip, since the list opens newest first.
    window->ui().ListView1->selectionModel()->select(window->listModel().index(0, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    header->sectionClicked(0);  // descending now: byte order puts "a" after "B" and "C"
    // In byte order 'a' (0x61) comes after 'C' (0x43), which comes after 'B' (0x42). Descending
    // therefore gives a, C, B, and ascending gives B, C, a.
    EXPECT_EQ(column(0), (QStringList{"a", "C", "B"}));
    header->sectionClicked(0);
    EXPECT_EQ(column(0), (QStringList{"B", "C", "a"}));
    // The clip that was selected ("C", the newest) is still the selected one.
    const auto rows = window->ui().ListView1->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(window->listModel().data(rows.front()).toString(), "C");
}

// The header is clicked with the mouse, as a user does, not through its signal.
TEST_F(ClipListWindowTest, MouseClicksOnAColumnHeaderSortTheList) {
    addClip("clip.inx", "B");
    addClip("clip.inx", "a");
    addClip("clip.inx", "C");
    start();
    QTreeView* list = window->ui().ListView1;
    QHeaderView* header = list->header();
    auto clickHeader = [header](int section) {
        // Aims at the middle of the section, in header-viewport coordinates, so the click lands on
        // that section even after sections are resized.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(0));  // selects "C"
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);

    clickHeader(0);  // the first sort after start is ascending (byte order)
    EXPECT_EQ(column(0), (QStringList{"B", "C", "a"}));
    clickHeader(0);
    EXPECT_EQ(column(0), (QStringList{"a", "C", "B"}));
    // The direction flips on each click, whatever the column. The third click is ascending again,
    // and numbers 1, 2, 3 sort as numbers.
    clickHeader(3);  // "Sort" compares numbers
    EXPECT_EQ(column(3), (QStringList{"1", "2", "3"}));
    const auto rows = list->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    // The selection follows the clip rather than the row, so "C" is still the one selected after
    // three sorts.
    EXPECT_EQ(window->listModel().data(rows.front()).toString(), "C");
}

// A right click on the list or the tree opens its pop-up menu.
TEST_F(ClipListWindowTest, RightClicksOpenTheListAndTreeMenus) {
    addClip("clip.inx", "only");
    start();
    struct Case {
        const char* name;
        QWidget* target;
        QPoint at;
        QMenu* menu;
    };
    QTreeWidget* tree = window->ui().TreeView1;
    const Case cases[] = {
        {"list", window->ui().ListView1->viewport(), rowCentre(0), window->ui().ListPopupMenu},
        {"tree", tree->viewport(), tree->visualItemRect(node("Work")).center(), window->ui().TreePopupMenu},
    };
    // Each case first requires its menu to be closed, so a menu left open by the previous case
    // cannot pass the check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.menu->isVisible());
        // Through the window, as the desktop delivers it: the window turns a
        // right press into the context menu request.
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, c.target->mapTo(window.get(), c.at));
        // Events are processed for up to 2000 ms until the menu appears.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }, 2000));
        // Closed so the next case starts with no pop-up open.
        c.menu->close();
    }
}

// At a large font the columns and the status panels still hold typical
// values whole: a size, a date with its time, a clip number, the count.
TEST_F(ClipListWindowTest, ColumnsAndStatusPanelsHoldTypicalValuesAtALargeFont) {
    // The application font is set before start() so the window is built at 18 points. The
    // destructor restores the old font even when an assertion returns early from the test.
    struct FontScope {
        QFont saved = QApplication::font();
        explicit FontScope(int points) {
            QFont big = saved;
            big.setPointSize(points);
            QApplication::setFont(big);
        }
        ~FontScope() { QApplication::setFont(saved); }
    } scope(18);
    // Together with the long clip this makes 256 records, a three-digit count for the "Number"
    // panel.
    for (int i = 0; i < 255; ++i) addClip("clip.inx", "clip");
    // Being newest, this 200000-character clip becomes row 0, so the size checked in column 1 is a
    // large one.
    addClip("clip.inx", "long", store::ciUnfiledText, store::ckText, std::string(200000, 'x'));
    start();
    QTreeView* list = window->ui().ListView1;
    const QFontMetrics metrics(list->font());
    for (int c : {1, 2, 3}) {
        const QString value = window->listModel().data(window->listModel().index(0, c)).toString();
        SCOPED_TRACE(value.toStdString());
        // Each section must be at least the value's width plus 8 pixels of margin.
        EXPECT_GE(list->header()->sectionSize(c), metrics.horizontalAdvance(value) + 8);
    }
    auto holds = [](QLabel* panel) {
        return panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text().trimmed());
    };
    EXPECT_EQ(window->ui().StatusPanels[1]->text(), QStringLiteral("Number: 256"));
    EXPECT_TRUE(holds(window->ui().StatusPanels[1]));
    // The category caption "Search Results" is the longest in the tree, so it is the widest text
    // the first panel has to hold here.
    window->ui().TreeView1->setCurrentItem(node("Search Results"));
    EXPECT_TRUE(holds(window->ui().StatusPanels[0])) << window->ui().StatusPanels[0]->text().toStdString();
}

TEST_F(ClipListWindowTest, PlainClickShowsOnlyASingleSelectionCtrlClickShowsTheRow) {
    addClip("clip.inx", "first", store::ciUnfiledText, store::ckText, "first text");
    addClip("clip.inx", "second", store::ciUnfiledText, store::ckText, "second text");
    addClip("clip.inx", "third", store::ciUnfiledText, store::ckText, "third text");
    start();
    QTreeView* list = window->ui().ListView1;
    // Rows run third, second, first. Row 1 is "second", record 1 from zero, so ShownPosition is
    // the record's position and not its row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(window->session().view().ShownPosition, 1);
    // Showing the clip puts its text on the clipboard.
    EXPECT_EQ(fake.clipboard->text(), "second text");  // magic paste

    // A click that leaves two rows selected shows nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(window->session().view().ShownPosition, 1);

    list->selectAll();
    // The Ctrl+click toggles row 0 ("third", record 2) out of the full selection, which leaves two
    // rows selected, yet record 2 is still the one shown.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
    EXPECT_EQ(window->session().view().ShownPosition, 2);  // Ctrl+click showed the clicked row
    EXPECT_GT(list->selectionModel()->selectedRows().size(), 1);

    // Arrow keys show the clip they reach.
    list->setFocus();
    // ClearAndSelect leaves row 0 as the only selection, so Down moves to row 1, which is record
    // 1, "second".
    list->selectionModel()->setCurrentIndex(window->listModel().index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(window->session().view().ShownPosition, 1);
    // Nothing was captured again by showing clips.
    EXPECT_EQ(store::CountRecords(folder / "clip.inx"), 3);
}

}  // namespace
