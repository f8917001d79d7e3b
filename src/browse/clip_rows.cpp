#include "browse/clip_rows.h"

#include "paste/hotkey_text.h"
#include "paste/item_hotkey_entries.h"
#include "store/clip_index_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>

namespace sb::browse {

namespace store = sb::store;

namespace {

// A record's column texts as views into the record, the context or `numbers`
// (Size and Sort written there); the hotkey's text lives in `hotkey`.
struct RecordTexts {
    std::array<std::string_view, kClipColumnCount> views;
    char numbers[48];
    std::string hotkey;
};

// `at` has room for 24 characters.
std::string_view WriteNumber(char* at, std::int64_t value) {
    const auto written = std::to_chars(at, at + 24, value);
    return {at, static_cast<std::size_t>(written.ptr - at)};
}

// A record's fields as views, into a ClipRecord or into its stored bytes.
struct RecordFields {
    std::int32_t kind = store::ckText;
    std::int64_t contentLength = 0;
    std::string_view sizeText, title, dateText, sourceWindow, sourceUrl;
    std::int32_t categoryIndex = store::ciUnfiledText;
    std::int32_t hotkeyIndex = -1;
};

RecordFields FieldsOf(const store::ClipRecord& record) {
    return {record.Kind,         record.ContentLength(), record.SizeText,      record.Title,      record.DateText,
            record.SourceWindow, record.SourceUrl,       record.CategoryIndex, record.HotkeyIndex};
}

// A text field of stored bytes up to its NUL, as ClipRecord::Decode reads it.
std::string_view StoredText(const char* record, std::size_t offset, std::size_t length) {
    const std::string_view field(record + offset, length);
    return field.substr(0, field.find('\0'));
}

RecordFields FieldsOf(std::string_view bytes) {
    using namespace store::layout;
    const char* r = bytes.data();
    RecordFields f;
    f.kind = store::GetInt32(r + Kind);
    f.contentLength = static_cast<std::int64_t>(store::GetInt32(r + HtmlOffset)) - store::GetInt32(r + ContentOffset);
    f.sizeText = StoredText(r, SizeText, SizeTextLen);
    f.title = StoredText(r, Title, TitleLen);
    f.dateText = StoredText(r, DateText, DateTextLen);
    f.sourceWindow = StoredText(r, SourceWindow, SourceWindowLen);
    f.sourceUrl = StoredText(r, SourceUrl, SourceUrlLen);
    f.categoryIndex = store::GetInt32(r + CategoryIndex);
    f.hotkeyIndex = store::GetInt32(r + HotkeyIndex);
    return f;
}

std::string_view SizeColumnText(std::int32_t kind, std::string_view sizeText, std::int64_t contentLength, char* at) {
    // A picture has no content block; its size is the "WxH" it was saved with.
    if (kind == store::ckBitmap) return sizeText;
    return WriteNumber(at, contentLength);
}

// The CategoryNameList line at `index`, when there is one.
const std::string* CategoryLine(std::span<const std::string> names, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return nullptr;
    return &names[static_cast<std::size_t>(index)];
}

std::string_view CategoryColumnText(std::int32_t categoryIndex, const RowContext& context) {
    if (categoryIndex == store::ciUnfiledImage || categoryIndex == store::ciUnfiledText) return "None";
    // A category's own list always names that category, whatever its records
    // hold: records are copied between categories with their old index.
    if (context.categoryView) return context.nodeText;
    if (const std::string* line = CategoryLine(context.categoryNames, categoryIndex)) return *line;
    return context.nodeText;
}

std::string HotKeyColumnText(std::int32_t hotkeyIndex, std::span<const store::ItemHotkey> hotkeys) {
    if (hotkeyIndex < 0 || hotkeyIndex > store::kMaxItemHotkeyIndex) return {};
    if (static_cast<std::size_t>(hotkeyIndex) >= hotkeys.size()) return {};
    return sb::paste::ItemHotkeyText(hotkeys[static_cast<std::size_t>(hotkeyIndex)]);
}

void TextsOf(const RecordFields& record, std::int64_t position, const RowContext& context, RecordTexts& out) {
    out.views[colTitle] = record.title;
    out.views[colSize] = SizeColumnText(record.kind, record.sizeText, record.contentLength, out.numbers);
    out.views[colDate] = record.dateText;
    out.views[colSort] = WriteNumber(out.numbers + 24, position + 1);
    out.views[colCategory] = CategoryColumnText(record.categoryIndex, context);
    out.views[colSourceWindow] = record.sourceWindow;
    out.views[colSourceUrl] = record.sourceUrl;
    out.hotkey = HotKeyColumnText(record.hotkeyIndex, context.hotkeys);
    out.views[colHotKey] = out.hotkey;
}

// One column's text of a record's stored bytes, as TextsOf gives it, reading
// only the fields it needs (a sort reads one column of every record).
std::string_view ColumnOfStored(std::string_view bytes, std::int64_t position, int column, const RowContext& context,
                                RecordTexts& scratch) {
    using namespace store::layout;
    const char* r = bytes.data();
    switch (column) {
    case colTitle:
        return StoredText(r, Title, TitleLen);
    case colSize:
        return SizeColumnText(store::GetInt32(r + Kind), StoredText(r, SizeText, SizeTextLen),
                              static_cast<std::int64_t>(store::GetInt32(r + HtmlOffset)) -
                                  store::GetInt32(r + ContentOffset),
                              scratch.numbers);
    case colDate:
        return StoredText(r, DateText, DateTextLen);
    case colSort:
        return WriteNumber(scratch.numbers + 24, position + 1);
    case colCategory:
        return CategoryColumnText(store::GetInt32(r + CategoryIndex), context);
    case colSourceWindow:
        return StoredText(r, SourceWindow, SourceWindowLen);
    case colSourceUrl:
        return StoredText(r, SourceUrl, SourceUrlLen);
    case colHotKey:
        scratch.hotkey = HotKeyColumnText(store::GetInt32(r + HotkeyIndex), context.hotkeys);
        return scratch.hotkey;
    default:
        return {};
    }
}

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

int CompareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares through char_traits<char>, which orders as
    // unsigned char; keep it explicit anyway so "a" > "B" and bytes >= 0x80
    // sort after ASCII on every platform.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareTexts(std::string_view a, std::string_view b, int column) {
    if (column < 0 || column >= kClipColumnCount) return 0;  // absent texts are equal
    if (column == colSize || column == colSort) return ClampToInt(ColumnNumber(a) - ColumnNumber(b));
    return CompareBytes(a, b);
}

// Sorts n rows whose texts of `column` textOf(i) gives (see SortOrder).
template <class TextOf>
std::vector<std::size_t> SortOrderBy(std::size_t n, const TextOf& textOf, int column, bool ascending) {
    // Each row's key sits next to its index: numbers parsed once, and for
    // texts the first eight bytes in big-endian order (zero-padded), so most
    // comparisons never touch the texts themselves. Equal prefixes fall back
    // to the full comparison, which decides exactly as CompareRows would.
    struct Keyed {
        std::int64_t key;
        std::uint64_t prefix;
        std::size_t index;
    };
    std::vector<Keyed> keyed(n);
    const bool numeric = column == colSize || column == colSort;
    const bool valid = column >= 0 && column < kClipColumnCount;
    for (std::size_t i = 0; i < n; ++i) {
        Keyed& k = keyed[i];
        k.index = i;
        k.key = 0;
        k.prefix = 0;
        if (!valid) continue;
        const std::string_view text = textOf(i);
        if (numeric) {
            k.key = ColumnNumber(text);
        } else {
            for (std::size_t b = 0; b < 8; ++b)
                k.prefix = (k.prefix << 8) | (b < text.size() ? static_cast<unsigned char>(text[b]) : 0u);
        }
    }
    const auto before = [&](const Keyed& a, const Keyed& b) {
        const Keyed& x = ascending ? a : b;
        const Keyed& y = ascending ? b : a;
        if (numeric) return x.key < y.key;
        if (x.prefix != y.prefix) return x.prefix < y.prefix;
        return CompareTexts(textOf(x.index), textOf(y.index), column) < 0;
    };
    if (valid) std::stable_sort(keyed.begin(), keyed.end(), before);
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].index;
    return order;
}

}  // namespace

ClipRow MakeRow(const store::ClipRecord& record, std::int64_t position, const RowContext& context) {
    RecordTexts texts;
    TextsOf(FieldsOf(record), position, context, texts);
    ClipRow row;
    row.kind = record.Kind;
    row.position = position;
    for (int c = 0; c < kClipColumnCount; ++c) row.texts[static_cast<std::size_t>(c)] = texts.views[static_cast<std::size_t>(c)];
    return row;
}

ClipRow MakeCapturedRow(const store::ClipRecord& record, std::int64_t contentLength, std::int64_t recordCount,
                        std::span<const std::string> categoryNames) {
    ClipRow row;
    row.kind = record.Kind;
    row.position = recordCount - 1;
    row.texts[colTitle] = record.Title;
    char number[24];
    row.texts[colSize] = SizeColumnText(record.Kind, record.SizeText, contentLength, number);
    row.texts[colDate] = record.DateText;
    row.texts[colSort] = std::to_string(recordCount);
    if (record.CategoryIndex == store::ciUnfiledImage) {
        row.texts[colCategory] = "None/Image";
    } else if (record.CategoryIndex == store::ciUnfiledText) {
        row.texts[colCategory] = "None/Text";
    } else {
        // The capture takes the index from the list itself, so the line is
        // there; a list changed on disk meanwhile gives just "/Text".
        const std::string* line = CategoryLine(categoryNames, record.CategoryIndex);
        row.texts[colCategory] = (line ? *line : std::string()) + "/Text";
    }
    row.texts[colSourceWindow] = record.SourceWindow;
    row.texts[colSourceUrl] = record.SourceUrl;
    return row;
}

std::int64_t ColumnNumber(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return 0;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        if (value > (INT64_MAX - (c - '0')) / 10) return 0;  // too large to be a number here
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

int CompareRows(const ClipRow& a, const ClipRow& b, int column, bool ascending) {
    if (column < 0 || column >= kClipColumnCount) return 0;
    return ascending ? CompareTexts(a.text(column), b.text(column), column)
                     : CompareTexts(b.text(column), a.text(column), column);
}

std::vector<std::size_t> SortOrder(std::span<const ClipRow> rows, int column, bool ascending) {
    return SortOrderBy(
        rows.size(), [&](std::size_t i) -> std::string_view { return rows[i].text(column); }, column, ascending);
}

// --- ClipRowTable ----------------------------------------------------------------

namespace {

// Texts are stored in blocks of this size (a row's texts always lie in one
// block; a row larger than a block gets a block of its own).
constexpr std::size_t kTextBlock = 64 * 1024;

}  // namespace

ClipRowTable::ClipRowTable() = default;
ClipRowTable::~ClipRowTable() = default;
ClipRowTable::ClipRowTable(ClipRowTable&&) noexcept = default;
ClipRowTable& ClipRowTable::operator=(ClipRowTable&&) noexcept = default;

ClipRowTable::ClipRowTable(const ClipRowTable& other)
    : slots_(other.slots_), texts_(other.texts_), sortColumn_(other.sortColumn_), sortTexts_(other.sortTexts_),
      sortSpans_(other.sortSpans_), source_(other.source_) {
    blocks_.reserve(other.blocks_.size());
    for (const Block& b : other.blocks_) {
        Block copy;
        copy.capacity = b.capacity;
        copy.used = b.used;
        copy.bytes = std::make_unique<char[]>(b.capacity);
        std::copy(b.bytes.get(), b.bytes.get() + b.used, copy.bytes.get());
        blocks_.push_back(std::move(copy));
    }
}

ClipRowTable& ClipRowTable::operator=(const ClipRowTable& other) {
    if (this != &other) *this = ClipRowTable(other);
    return *this;
}

void ClipRowTable::reserve(std::size_t rows, std::size_t /*textBytes*/) { slots_.reserve(rows); }

std::size_t ClipRowTable::textBytes() const {
    std::size_t bytes = 0;
    for (const Block& b : blocks_) bytes += b.used;
    return bytes;
}

std::uint32_t ClipRowTable::storeTexts(const std::array<std::string_view, kClipColumnCount>& texts) const {
    std::size_t need = 0;
    for (std::string_view t : texts) need += t.size();
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < need) {
        Block b;
        b.capacity = std::max(kTextBlock, need);
        b.bytes = std::make_unique<char[]>(b.capacity);
        blocks_.push_back(std::move(b));
    }
    Block& block = blocks_.back();
    Texts row;
    row.block = static_cast<std::uint32_t>(blocks_.size() - 1);
    row.start = static_cast<std::uint32_t>(block.used);
    std::uint32_t end = 0;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        std::copy(texts[c].begin(), texts[c].end(), block.bytes.get() + block.used + end);
        end += static_cast<std::uint32_t>(texts[c].size());
        row.end[c] = end;
    }
    block.used += end;
    texts_.push_back(row);
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

void ClipRowTable::push_back(std::int64_t position, std::int32_t kind,
                             const std::array<std::string_view, kClipColumnCount>& texts) {
    slots_.push_back({position, storeTexts(texts), kind});
}

void ClipRowTable::push_back(const ClipRow& row) {
    std::array<std::string_view, kClipColumnCount> texts;
    for (std::size_t c = 0; c < texts.size(); ++c) texts[c] = row.texts[c];
    push_back(row.position, row.kind, texts);
}

void ClipRowTable::readTexts(std::size_t i) const {
    Slot& slot = slots_[i];
    RecordTexts texts;
    std::optional<store::ClipRecord> record;
    if (source_ && source_->env) record = store::ReadRecord(*source_->env, source_->indexPath, slot.position);
    if (record) {
        TextsOf(FieldsOf(*record), slot.position, source_->context(), texts);
    } else {
        // The record has gone since the fill (the file was cut or replaced):
        // the row keeps its number until the next fill shows what is there.
        texts.views = {};
        texts.views[colSort] = WriteNumber(texts.numbers + 24, slot.position + 1);
    }
    slot.texts = storeTexts(texts.views);
}

const ClipRowTable::Texts& ClipRowTable::textsOf(std::size_t i) const {
    if (slots_[i].texts == kUnread) readTexts(i);
    return texts_[slots_[i].texts];
}

std::string_view ClipRowTable::text(std::size_t i, int column) const {
    if (column < 0 || column >= kClipColumnCount) return {};
    const Texts& t = textsOf(i);
    const auto c = static_cast<std::size_t>(column);
    const std::uint32_t from = c == 0 ? 0 : t.end[c - 1];
    return {blocks_[t.block].bytes.get() + t.start + from, t.end[c] - from};
}

void ClipRowTable::setText(std::size_t i, int column, std::string_view text) {
    if (column < 0 || column >= kClipColumnCount) return;
    std::array<std::string_view, kClipColumnCount> texts;
    for (int c = 0; c < kClipColumnCount; ++c) texts[static_cast<std::size_t>(c)] = this->text(i, c);
    texts[static_cast<std::size_t>(column)] = text;
    // The old texts stay behind unused until the next fill.
    slots_[i].texts = storeTexts(texts);
}

ClipRow ClipRowTable::operator[](std::size_t i) const {
    ClipRow row;
    row.kind = slots_[i].kind;
    row.position = slots_[i].position;
    for (int c = 0; c < kClipColumnCount; ++c) row.texts[static_cast<std::size_t>(c)] = text(i, c);
    return row;
}

std::vector<std::size_t> ClipRowTable::sortOrder(int column, bool ascending) const {
    const std::size_t n = size();
    if (column < 0 || column >= kClipColumnCount)
        return SortOrderBy(
            n, [](std::size_t) { return std::string_view(); }, column, ascending);
    // Each row's text of the column: read rows give theirs; unread rows have
    // theirs taken from their records into `read`, in record order, and are
    // left unread.
    std::vector<std::string_view> texts(n);
    // The unread rows by record number (a fill has at most one row a record).
    std::vector<std::uint32_t> rowOfRecord;
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::size_t unread = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Slot& slot = slots_[i];
        if (slot.texts != kUnread) {
            texts[i] = text(i, column);
            continue;
        }
        if (slot.position < 0) continue;  // no record: an empty text
        const auto at = static_cast<std::size_t>(slot.position);
        if (at >= rowOfRecord.size()) rowOfRecord.resize(std::max(at + 1, rowOfRecord.size() * 2), kNone);
        if (rowOfRecord[at] != kNone) {
            // Two rows of one record: read that row's texts for good.
            texts[i] = text(i, column);
            continue;
        }
        rowOfRecord[at] = static_cast<std::uint32_t>(i);
        ++unread;
    }
    if (unread > 0 && column != sortColumn_) {
        // Read the column of every unread row, in record order, and keep it
        // for the next sort by the same column (a click that flips the order).
        sortColumn_ = -1;
        sortTexts_.clear();
        sortSpans_.assign(rowOfRecord.size(), {0, 0});
        sortTexts_.reserve(unread * 32);
        RecordTexts scratch;
        const auto take = [&](std::size_t at, std::string_view text) {
            sortSpans_[at] = {sortTexts_.size(), static_cast<std::uint32_t>(text.size())};
            sortTexts_.append(text);
        };
        if (column == colSort) {
            for (std::size_t at = 0; at < rowOfRecord.size(); ++at)
                if (rowOfRecord[at] != kNone) take(at, WriteNumber(scratch.numbers, static_cast<std::int64_t>(at) + 1));
        } else if (source_ && source_->env) {
            const RowContext context = source_->context();
            // Nothing on the visitor's stack needs destroying (see ForEachRecordBytes).
            (void)store::ForEachRecordBytes(*source_->env, source_->indexPath,
                                            [&](std::int64_t position, std::string_view bytes) {
                                                const auto at = static_cast<std::size_t>(position);
                                                if (at >= rowOfRecord.size() || rowOfRecord[at] == kNone) return;
                                                take(at, ColumnOfStored(bytes, position, column, context, scratch));
                                            });
        }
        sortColumn_ = column;
    }
    if (unread > 0) {
        // Rows whose records have gone sort as empty texts.
        for (std::size_t at = 0; at < rowOfRecord.size(); ++at) {
            if (rowOfRecord[at] == kNone) continue;
            const auto [start, length] = at < sortSpans_.size() ? sortSpans_[at] : std::pair<std::uint64_t, std::uint32_t>{};
            texts[rowOfRecord[at]] = std::string_view(sortTexts_).substr(start, length);
        }
    }
    return SortOrderBy(
        n, [&](std::size_t i) { return texts[i]; }, column, ascending);
}

void ClipRowTable::permute(std::span<const std::size_t> order) {
    std::vector<Slot> moved;
    moved.reserve(order.size());
    for (std::size_t from : order) moved.push_back(slots_[from]);
    slots_ = std::move(moved);
}

void ClipRowTable::reverse() { std::reverse(slots_.begin(), slots_.end()); }

// --- loading ---------------------------------------------------------------------

LoadedRows LoadRows(const std::filesystem::path& indexPath, const ViewNode& node,
                    std::span<const std::string> categoryNames, store::ItemHotkeyTable& hotkeys) {
    return LoadRows(store::DefaultEnv(), indexPath, node, categoryNames, hotkeys);
}

LoadedRows LoadRows(store::Env& env, const std::filesystem::path& indexPath, const ViewNode& node,
                    std::span<const std::string> categoryNames, store::ItemHotkeyTable& hotkeys) {
    LoadedRows out;
    if (!env.FileExists(indexPath)) {
        // A view that never had a clip: start its index so later appends and
        // the next fill find it.
        out.status = store::CreateEmptyIndex(env, indexPath);
        return out;
    }

    out.rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, store::CountRecords(env, indexPath))));
    // Only the fields every row needs at once are read here; the texts wait
    // until a row is painted or sorted. Nothing on the visitor's stack needs
    // destroying (see ForEachRecordBytes).
    const bool read = store::ForEachRecordBytes(env, indexPath, [&](std::int64_t i, std::string_view bytes) {
        using namespace store::layout;
        const std::int32_t category = store::GetInt32(bytes.data() + CategoryIndex);
        const std::int32_t hotkey = store::GetInt32(bytes.data() + HotkeyIndex);
        const std::int32_t kind = store::GetInt32(bytes.data() + Kind);
        if (category == store::ciDeleted) return;
        out.rows.pushUnread(i, kind);
        if (node.holdsItemHotkeys)
            sb::paste::PointItemHotkey(hotkeys, hotkey, node.index, node.level, static_cast<std::int32_t>(i));
    });
    if (!read) {
        out.rows = {};
        out.status = store::Status::Error("Cannot read \"" + indexPath.string() + "\"");
        return out;
    }
    auto source = std::make_shared<LazyRowSource>();
    source->env = &env;
    source->indexPath = indexPath;
    source->nodeText = node.text;
    source->categoryView = node.level == 1;
    source->categoryNames.assign(categoryNames.begin(), categoryNames.end());
    source->hotkeys = hotkeys;
    out.rows.setSource(std::move(source));
    // The list shows the newest clip first.
    out.rows.reverse();
    return out;
}

}  // namespace sb::browse
