/*
 * Tests ClipListModel on rows built by hand: the column captions, fill as one reset, UTF-8 texts
 * and icons chosen by kind, which titles may be edited, titles changed only through setTitle,
 * captures inserted on top, sorting that keeps the selection on its clips, row filtering and the
 * positions carried by a drag. Row builds a ClipRow whose Sort text is its position plus one, and
 * Positions lists the record positions in row order, so most checks compare position lists.
 */
#include "browse/clip_list_model.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using namespace sb::browse;
namespace store = sb::store;

// The texts follow the eight columns; for example, position 4 gives the Sort text "5", which the
// fill test checks.
ClipRow Row(std::string title, std::int64_t position, std::int32_t kind = store::ckText, std::string size = "1") {
    ClipRow r;
    r.texts = {std::move(title), std::move(size), "date", std::to_string(position + 1), "None", "win", "url", ""};
    r.kind = kind;
    r.position = position;
    return r;
}

// With no role given, this reads the display role.
QString Text(const ClipListModel& m, int row, int column) {
    return m.data(m.index(row, column)).toString();
}

std::vector<std::int64_t> Positions(const ClipListModel& m) {
    std::vector<std::int64_t> out;
    for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.recordPosition(r));
    return out;
}

// A solid 4x4 pixmap lets a test tell which icon came back by the colour of one pixel.
QIcon ColourIcon(Qt::GlobalColor colour) {
    QPixmap p(4, 4);
    p.fill(colour);
    return QIcon(p);
}

TEST(ClipListModelTest, ColumnsAndCaptions) {
    ClipListModel m;
    ASSERT_EQ(m.columnCount(), 8);
    // The Source URL caption really ends with a space, and the comparison is exact.
    const QStringList expected = {"Title", "Size", "Date", "Sort", "Category", "Source Window", "Source URL ", "HotKey"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), expected[c]) << c;
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(ClipListModelTest, FillReplacesEverythingWithOneReset) {
    ClipListModel m;
    int resets = 0, inserts = 0;
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    m.fill({Row("old", 0)});
    // Rows keep the order given to fill (positions 4, 2, 0); fill does not sort them.
    m.fill({Row("b", 4), Row("a", 2), Row("c", 0)});
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{4, 2, 0}));
    EXPECT_EQ(Text(m, 0, colSort), "5");
    // A row past the end and a position not in the list both give -1.
    EXPECT_EQ(m.recordPosition(3), -1);
    EXPECT_EQ(m.rowOfPosition(2), 1);
    EXPECT_EQ(m.rowOfPosition(3), -1);
}

TEST(ClipListModelTest, TextsAreUtf8AndIconsFollowTheKind) {
    ClipListModel m;
    m.setKindIcons({ColourIcon(Qt::red), ColourIcon(Qt::green), ColourIcon(Qt::blue), ColourIcon(Qt::black)});
    // The title bytes are UTF-8 for "café €"; the model must decode them as UTF-8.
    m.fill({Row("caf\xc3\xa9 \xe2\x82\xac", 0, store::ckHtml), Row("x", 1, store::ckRtfHtml)});
    EXPECT_EQ(Text(m, 0, colTitle), QString::fromUtf8("café €"));
    EXPECT_EQ(m.data(m.index(0, colTitle), Qt::EditRole).toString(), QString::fromUtf8("café €"));
    const QIcon icon = m.data(m.index(0, colTitle), Qt::DecorationRole).value<QIcon>();
    // The ckHtml row shows the third icon given, the blue one.
    EXPECT_EQ(icon.pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(m.data(m.index(1, colTitle), Qt::DecorationRole).isValid());  // no icon for kind 4 given
    // Only the Title column carries an icon.
    EXPECT_FALSE(m.data(m.index(0, colSize), Qt::DecorationRole).isValid());
}

TEST(ClipListModelTest, OnlyTitlesOfNonPicturesAreEditable) {
    ClipListModel m;
    // A bitmap row's title is fixed, but every column of it can still be dragged.
    m.fill({Row("text", 1), Row("Image1", 0, store::ckBitmap, "2x2")});
    EXPECT_TRUE(m.flags(m.index(0, colTitle)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(1, colTitle)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(0, colSize)) & Qt::ItemIsEditable);
    for (int c = 0; c < 8; ++c) EXPECT_TRUE(m.flags(m.index(1, c)) & Qt::ItemIsDragEnabled);
}

TEST(ClipListModelTest, TitleEditIsReportedAndStoredOnlyBySetTitle) {
    ClipListModel m;
    m.fill({Row("old", 0), Row("Image1", 1, store::ckBitmap)});
    std::vector<std::pair<int, QString>> edits;
    QObject::connect(&m, &ClipListModel::titleEdited, [&](int row, const QString& t) { edits.emplace_back(row, t); });
    int changes = 0;
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&] { ++changes; });

    // setData accepts the edit and only reports it; the text stays "old" and dataChanged is not
    // emitted until setTitle.
    EXPECT_TRUE(m.setData(m.index(0, colTitle), QString::fromUtf8("neu ü")));
    EXPECT_FALSE(m.setData(m.index(0, colDate), "x"));
    EXPECT_FALSE(m.setData(m.index(1, colTitle), "x"));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], (std::pair<int, QString>{0, QString::fromUtf8("neu ü")}));
    EXPECT_EQ(Text(m, 0, colTitle), "old");
    EXPECT_EQ(changes, 0);

    m.setTitle(0, QString::fromUtf8("neu ü"));
    EXPECT_EQ(Text(m, 0, colTitle), QString::fromUtf8("neu ü"));
    // The stored row keeps the title as UTF-8 bytes.
    EXPECT_EQ(m.rowAt(0)->text(colTitle), "neu \xc3\xbc");
    EXPECT_EQ(changes, 1);
}

TEST(ClipListModelTest, CapturedRowGoesOnTop) {
    ClipListModel m;
    m.fill({Row("b", 1), Row("a", 0)});
    int inserted = -1;
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int) { inserted = first; });
    // rowsInserted reports first = 0, so the capture lands above the existing rows.
    m.insertTop(Row("new", 2));
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{2, 1, 0}));
}

TEST(ClipListModelTest, SortKeepsTheSelectionOnItsClips) {
    ClipListModel m;
    // Positions 0..10; titles chosen so that byte order differs from case-blind order.
    std::vector<ClipRow> rows;
    const char* titles[] = {"b", "B", "a", "A", "c", "C", "d", "D", "e", "E", "f"};
    // Rows go in from position 10 down to 0, with titles[i] as position i's title.
    for (int i = 10; i >= 0; --i) rows.push_back(Row(titles[i], i));
    m.fill(std::move(rows));
    QItemSelectionModel selection(&m);
    selection.select(m.index(m.rowOfPosition(2), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(m.index(m.rowOfPosition(9), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Sort texts run from "1" to "11"; a text sort would put "10" and "11" right after "1", so
    // this order proves the sort is numeric.
    m.sortByColumn(colSort, true);  // numeric: 10 after 9
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    m.sortByColumn(colTitle, true);
    QStringList sorted;
    for (int r = 0; r < m.rowCount(); ++r) sorted << Text(m, r, colTitle);
    // Upper case comes before lower case, as in byte order.
    EXPECT_EQ(sorted, (QStringList{"A", "B", "C", "D", "E", "a", "b", "c", "d", "e", "f"}));
    m.sortByColumn(colTitle, false);
    EXPECT_EQ(Text(m, 0, colTitle), "f");
    EXPECT_EQ(Text(m, 10, colTitle), "A");

    // After three sorts, the selected rows still hold positions 2 and 9.
    std::vector<std::int64_t> selected;
    for (const QModelIndex& i : selection.selectedRows()) selected.push_back(m.recordPosition(i.row()));
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::int64_t>{2, 9}));
}

// The filter box's rows: the hidden rows are no rows of the model, the
// selection stays on its clips, and a capture, a sort and a title edit while
// filtering keep all the rows in step.
TEST(ClipListModelTest, FilteredRowsLeaveTheModelAndComeBackWithTheirSelection) {
    ClipListModel m;
    std::vector<ClipRow> rows;
    const char* titles[] = {"milk", "bread", "Milk tea", "jam", "more milk"};
    for (int i = 4; i >= 0; --i) rows.push_back(Row(titles[i], i));
    // Filter entries follow this list order: entry 0 is position 4 and entry 4 is position 0.
    m.fill(std::move(rows));  // list order: positions 4 3 2 1 0
    QItemSelectionModel selection(&m);
    selection.select(m.index(m.rowOfPosition(2), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(m.index(m.rowOfPosition(3), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::vector<int> inserted;
    std::vector<int> changed;
    QObject::connect(&m, &ClipListModel::allRowsInserted, [&](int first, int) { inserted.push_back(first); });
    QObject::connect(&m, &ClipListModel::allRowChanged, [&](int allRow) { changed.push_back(allRow); });
    auto selected = [&] {
        std::vector<std::int64_t> out;
        for (const QModelIndex& i : selection.selectedRows()) out.push_back(m.recordPosition(i.row()));
        std::sort(out.begin(), out.end());
        return out;
    };

    // A 1 keeps the row and a 0 hides it, so positions 3 and 1 drop out of the model.
    m.setRowFilter({1, 0, 1, 0, 1});  // positions 4, 2 and 0 shown
    EXPECT_TRUE(m.filtered());
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{4, 2, 0}));
    EXPECT_EQ(m.allRowCount(), 5);
    // All-row 1 is position 3; visible row 1, which is position 2, is all-row 2.
    EXPECT_EQ(m.allRecordPosition(1), 3);
    EXPECT_EQ(m.allRowOf(1), 2);
    EXPECT_EQ(m.rowOfPosition(3), -1);
    EXPECT_EQ(Text(m, 1, colTitle), "Milk tea");
    EXPECT_EQ(selected(), (std::vector<std::int64_t>{2}));  // position 3 is hidden

    // A capture while filtering is shown on top until the next filtering.
    m.insertTop(Row("milk again", 5));
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{5, 4, 2, 0}));
    // The inserted index counts among all rows.
    EXPECT_EQ(inserted, (std::vector<int>{0}));
    // Sorting sorts all rows and keeps the same ones shown.
    m.sortByColumn(colSort, true);
    // All six rows are now in ascending order, so all-row 1 becomes position 1; positions 1 and 3
    // stay hidden.
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{0, 2, 4, 5}));
    EXPECT_EQ(m.allRecordPosition(1), 1);
    EXPECT_EQ(selected(), (std::vector<std::int64_t>{2}));
    // A title edit names the row among all rows.
    m.setTitle(1, "tea");
    // After the sort, visible row 1 (position 2) is all-row 2, and that is the row the signal
    // names.
    EXPECT_EQ(changed, (std::vector<int>{2}));
    EXPECT_EQ(Text(m, 1, colTitle), "tea");

    // Every row back; the selection is still there, and a new fill ends the filter.
    selection.select(m.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m.setRowFilter({});
    EXPECT_FALSE(m.filtered());
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(selected(), (std::vector<std::int64_t>{2, 5}));
    // The mask now has six entries in the sorted all-row order, so only its last entry, position
    // 5, is shown.
    m.setRowFilter({0, 0, 0, 0, 0, 1});
    EXPECT_EQ(Positions(m), (std::vector<std::int64_t>{5}));
    // A fresh fill drops the filter entirely.
    m.fill({Row("x", 0)});
    EXPECT_FALSE(m.filtered());
    EXPECT_EQ(m.rowCount(), 1);
}

TEST(ClipListModelTest, DragCarriesRecordPositions) {
    ClipListModel m;
    m.fill({Row("c", 7), Row("b", 3), Row("a", 0)});
    // Two cells from each of rows 2 and 0 give each position once, in row order (7 then 0),
    // whatever order the cells were listed in.
    const QModelIndexList dragged = {m.index(2, 0), m.index(2, 3), m.index(0, 0), m.index(0, 5)};
    std::unique_ptr<QMimeData> mime(m.mimeData(dragged));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->data(ClipListModel::kPositionsMimeType), QByteArray("7\n0\n"));
    EXPECT_EQ(m.mimeTypes(), QStringList{ClipListModel::kPositionsMimeType});
}

}  // namespace
