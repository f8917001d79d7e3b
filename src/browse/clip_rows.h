#pragma once
// The rows of the clip list: one per stored clip of the view on show, with
// the texts of its eight columns. The list never holds the records
// themselves; a row finds its record again through its position.
#include "store/env.h"
#include "store/clip_record.h"
#include "store/hotkey_file.h"
#include "store/status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sb::browse {

// Column numbers of the clip list.
enum ClipColumn : int {
    colTitle = 0,
    colSize = 1,
    colDate = 2,
    colSort = 3,
    colCategory = 4,
    colSourceWindow = 5,
    colSourceUrl = 6,
    colHotKey = 7,
};
inline constexpr int kClipColumnCount = 8;

struct ClipRow {
    // Texts by column number (see ClipColumn), UTF-8 as stored.
    std::array<std::string, kClipColumnCount> texts;
    std::int32_t kind = sb::store::ckText;  // icon: the record's ClipKind
    std::int64_t position = 0;              // record number in the view's index file

    const std::string& text(int column) const { return texts[static_cast<std::size_t>(column)]; }
};

struct LazyRowSource;

// The rows of a list, kept compactly. A row is a fixed slot (record number,
// kind, where its texts are); its texts are read from its record the first
// time they are asked for (a row painted, copied or sorted), so that a
// history of a million clips is listed at the cost of its slots, not of
// its texts. Texts once read, and rows given with their texts, are kept in
// large blocks that never move: a text stays valid as long as the table.
class ClipRowTable {
public:
    ClipRowTable();
    ~ClipRowTable();
    ClipRowTable(const ClipRowTable& other);
    ClipRowTable& operator=(const ClipRowTable& other);
    ClipRowTable(ClipRowTable&&) noexcept;
    ClipRowTable& operator=(ClipRowTable&&) noexcept;

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    void reserve(std::size_t rows, std::size_t textBytes = 0);
    // Bytes of texts held (those of replaced texts included).
    std::size_t textBytes() const;
    // Rows whose texts have been read or given (the others are still unread).
    std::size_t rowsWithTexts() const { return texts_.size(); }

    // Appends a row; its texts are copied.
    void push_back(const ClipRow& row);
    void push_back(std::int64_t position, std::int32_t kind, const std::array<std::string_view, kClipColumnCount>& texts);
    // Appends a row whose texts are read from its record when first needed.
    void pushUnread(std::int64_t position, std::int32_t kind) {
        slots_.push_back({position, kUnread, kind});
        sortColumn_ = -1;
    }
    // Where unread rows take their texts from.
    void setSource(std::shared_ptr<const LazyRowSource> source) {
        source_ = std::move(source);
        sortColumn_ = -1;
    }

    std::string_view text(std::size_t i, int column) const;
    std::int32_t kind(std::size_t i) const { return slots_[i].kind; }
    std::int64_t position(std::size_t i) const { return slots_[i].position; }
    // Replaces one text of row i (the row's texts are stored anew).
    void setText(std::size_t i, int column, std::string_view text);

    // Row i as a row of its own (texts copied).
    ClipRow operator[](std::size_t i) const;
    // The order of the rows sorted by a column, as SortOrder gives it for rows
    // of their own: element k is the row that goes to place k. Unread rows
    // are not kept read: their column is read for the sort alone.
    std::vector<std::size_t> sortOrder(int column, bool ascending) const;
    // Reorders the rows: row k becomes the old row order[k].
    void permute(std::span<const std::size_t> order);
    void reverse();

    class const_iterator {
    public:
        using value_type = ClipRow;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const ClipRowTable* table, std::size_t i) : table_(table), i_(i) {}
        ClipRow operator*() const { return (*table_)[i_]; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++i_; return old; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const ClipRowTable* table_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, slots_.size()}; }

private:
    static constexpr std::uint32_t kUnread = UINT32_MAX;
    struct Slot {
        std::int64_t position = 0;
        std::uint32_t texts = kUnread;  // in texts_
        std::int32_t kind = sb::store::ckText;
    };
    // Where a row's texts lie: block, first byte, end of each text from there.
    struct Texts {
        std::uint32_t block = 0;
        std::uint32_t start = 0;
        std::array<std::uint32_t, kClipColumnCount> end{};
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };
    std::uint32_t storeTexts(const std::array<std::string_view, kClipColumnCount>& texts) const;
    // Reads the texts of an unread row from its record.
    void readTexts(std::size_t i) const;
    const Texts& textsOf(std::size_t i) const;

    // Filled in as rows are read, also through const access.
    mutable std::vector<Slot> slots_;
    mutable std::vector<Texts> texts_;
    mutable std::vector<Block> blocks_;
    // The last sort's column of the unread rows, by record number (start and
    // length in sortTexts_), so that sorting by it again reads nothing.
    mutable int sortColumn_ = -1;
    mutable std::string sortTexts_;
    mutable std::vector<std::pair<std::uint64_t, std::uint32_t>> sortSpans_;
    std::shared_ptr<const LazyRowSource> source_;
};

// What the rows of a view depend on besides their records.
struct RowContext {
    std::string_view nodeText;                         // caption of the selected tree node
    bool categoryView = false;                         // the node is a category (level 1)
    std::span<const std::string> categoryNames;        // the lines of CategoryName.dat
    std::span<const sb::store::ItemHotkey> hotkeys;    // the item hotkey entries
};

// What unread rows are read from: the view's index file and, copied at the
// fill, what their texts depend on besides the record, so that a row read
// later shows what it would have shown at the fill.
struct LazyRowSource {
    sb::store::Env* env = nullptr;
    std::filesystem::path indexPath;
    std::string nodeText;
    bool categoryView = false;
    std::vector<std::string> categoryNames;
    std::vector<sb::store::ItemHotkey> hotkeys;

    RowContext context() const { return {nodeText, categoryView, categoryNames, hotkeys}; }
};

// The row of the record at `position` of the view's index file.
ClipRow MakeRow(const sb::store::ClipRecord& record, std::int64_t position, const RowContext& context);

// The row the capture puts on top of the list for the clip it just stored
// as record `recordCount` - 1 of the history. Its Category text says how the
// clip was filed ("None/Image", "None/Text" or the category's name + "/Text")
// until the next fill; it has no hotkey.
ClipRow MakeCapturedRow(const sb::store::ClipRecord& record, std::int64_t contentLength, std::int64_t recordCount,
                        std::span<const std::string> categoryNames);

// Integer value of a Size or Sort text; a text that is not a whole integer
// counts as 0 (so pictures, whose Size is "WxH", sort among empty clips).
std::int64_t ColumnNumber(std::string_view text);

// Order of two rows by a column: Size and Sort by number (the difference),
// every other column byte by byte, unsigned and case-sensitive (-1, 0, 1).
// With `ascending` off the rows swap places, which reverses the order.
int CompareRows(const ClipRow& a, const ClipRow& b, int column, bool ascending);

// The order of `rows` sorted by a column: element k is the index in `rows`
// of the row that goes to place k. The same order as std::stable_sort with
// CompareRows, computed from keys taken once per row so that a list of
// 100,000 rows sorts without chasing every text through memory.
std::vector<std::size_t> SortOrder(std::span<const ClipRow> rows, int column, bool ascending);

// The tree node whose view is listed.
struct ViewNode {
    std::string text;          // its caption
    std::uint32_t index = 0;   // its position among its siblings
    std::uint32_t level = 0;   // 0 top level (history, trash, search results), 1 a category
    // The history and the categories are where item hotkeys point; the
    // trash and the search results only hold copies of such records.
    bool holdsItemHotkeys = true;
};

struct LoadedRows {
    ClipRowTable rows;           // newest (last record) first
    sb::store::Status status;    // why the index file could not be read or created
};

// The rows of a view, read with one pass over its index file (through a
// mapping where there is one): only each record's kind, category and hotkey
// are read then; the rows' texts are read when first needed. Deleted slots
// get no row, and the other rows keep their record numbers (so the Sort
// column may have gaps). A missing index file is created empty; an index
// file that exists but cannot be read is left alone and gives no rows.
//
// Each listed clip with an item hotkey (HotkeyIndex 0-108, entry present)
// also has its entry located again: RecordNumber := its record number,
// NodeIndex/NodeLevel := the node's. This is how an item hotkey finds its
// clip after the index has changed; only `hotkeys` in memory changes.
LoadedRows LoadRows(store::Env& env, const std::filesystem::path& indexPath, const ViewNode& node,
                    std::span<const std::string> categoryNames, sb::store::ItemHotkeyTable& hotkeys);
// The same through the store's default (POSIX) environment.
LoadedRows LoadRows(const std::filesystem::path& indexPath, const ViewNode& node,
                    std::span<const std::string> categoryNames, sb::store::ItemHotkeyTable& hotkeys);

}  // namespace sb::browse
