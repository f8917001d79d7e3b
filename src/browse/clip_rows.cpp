#include "browse/clip_rows.h"

#include "paste/hotkey_text.h"
#include "paste/item_hotkey_entries.h"
#include "store/clip_index_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <system_error>

#include <sys/mman.h>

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

std::string_view SizeColumnText(const store::ClipRecord& record, std::int64_t contentLength, char* at) {
    // A picture has no content block; its size is the "WxH" it was saved with.
    if (record.Kind == store::ckBitmap) return record.SizeText;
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

void TextsOf(const store::ClipRecord& record, std::int64_t position, const RowContext& context, RecordTexts& out) {
    out.views[colTitle] = record.Title;
    out.views[colSize] = SizeColumnText(record, record.ContentLength(), out.numbers);
    out.views[colDate] = record.DateText;
    out.views[colSort] = WriteNumber(out.numbers + 24, position + 1);
    out.views[colCategory] = CategoryColumnText(record.CategoryIndex, context);
    out.views[colSourceWindow] = record.SourceWindow;
    out.views[colSourceUrl] = record.SourceUrl;
    out.hotkey = HotKeyColumnText(record.HotkeyIndex, context.hotkeys);
    out.views[colHotKey] = out.hotkey;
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
    TextsOf(record, position, context, texts);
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
    row.texts[colSize] = SizeColumnText(record, contentLength, number);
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

std::vector<std::size_t> ClipRowTable::sortOrder(int column, bool ascending) const {
    return SortOrderBy(
        size(), [&](std::size_t i) { return text(i, column); }, column, ascending);
}

// --- ClipRowTable ----------------------------------------------------------------

namespace {

// A large history's rows fill several megabytes at once; touched page by
// page, the faults cost more than the copying. Large pages, where the kernel
// offers them on request, cut that to a few faults. Only a hint: nothing
// depends on it being taken.
void PreferLargePages(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kLarge) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void ClipRowTable::reserve(std::size_t rows, std::size_t textBytes) {
    slots_.reserve(rows);
    bytes_.reserve(textBytes);
    PreferLargePages(slots_.data(), slots_.capacity() * sizeof(Slot));
    PreferLargePages(bytes_.data(), bytes_.capacity());
}

void ClipRowTable::push_back(std::int64_t position, std::int32_t kind,
                             const std::array<std::string_view, kClipColumnCount>& texts) {
    Slot slot;
    slot.position = position;
    slot.kind = kind;
    slot.start = bytes_.size();
    std::uint32_t end = 0;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        bytes_.append(texts[c]);
        end += static_cast<std::uint32_t>(texts[c].size());
        slot.end[c] = end;
    }
    slots_.push_back(slot);
}

void ClipRowTable::push_back(const ClipRow& row) {
    std::array<std::string_view, kClipColumnCount> texts;
    for (std::size_t c = 0; c < texts.size(); ++c) texts[c] = row.texts[c];
    push_back(row.position, row.kind, texts);
}

std::string_view ClipRowTable::text(std::size_t i, int column) const {
    if (column < 0 || column >= kClipColumnCount) return {};
    const Slot& slot = slots_[i];
    const auto c = static_cast<std::size_t>(column);
    const std::uint32_t from = c == 0 ? 0 : slot.end[c - 1];
    return std::string_view(bytes_).substr(slot.start + from, slot.end[c] - from);
}

void ClipRowTable::setText(std::size_t i, int column, std::string_view text) {
    if (column < 0 || column >= kClipColumnCount) return;
    ClipRow row = (*this)[i];
    row.texts[static_cast<std::size_t>(column)] = text;
    // The old texts stay behind unused until the next fill.
    std::array<std::string_view, kClipColumnCount> texts;
    for (std::size_t c = 0; c < texts.size(); ++c) texts[c] = row.texts[c];
    push_back(row.position, row.kind, texts);
    slots_[i] = slots_.back();
    slots_.pop_back();
}

ClipRow ClipRowTable::operator[](std::size_t i) const {
    ClipRow row;
    row.kind = slots_[i].kind;
    row.position = slots_[i].position;
    for (int c = 0; c < kClipColumnCount; ++c) row.texts[static_cast<std::size_t>(c)] = text(i, c);
    return row;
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

    const RowContext context{node.text, node.level == 1, categoryNames, hotkeys};
    // The texts' store is reserved from the first rows' size, so that a large
    // history is not copied again as it grows (reserved pages that stay
    // unused are never touched, so a generous guess costs no memory).
    const auto records = static_cast<std::size_t>(std::max<std::int64_t>(0, store::CountRecords(env, indexPath)));
    constexpr std::size_t kSampleRows = 1024;
    out.rows.reserve(records, records * 128);
    RecordTexts texts;
    const bool read = store::ForEachRecord(env, indexPath, [&](std::int64_t i, const store::ClipRecord& record) {
        if (record.IsDeleted()) return;
        TextsOf(record, i, context, texts);
        out.rows.push_back(i, record.Kind, texts.views);
        if (out.rows.size() == kSampleRows && records > 2 * kSampleRows)
            out.rows.reserve(records, out.rows.textBytes() / kSampleRows * records * 5 / 4 + 4096);
        if (node.holdsItemHotkeys)
            sb::paste::PointItemHotkey(hotkeys, record.HotkeyIndex, node.index, node.level,
                                       static_cast<std::int32_t>(i));
    });
    if (!read) {
        out.rows = {};
        out.status = store::Status::Error("Cannot read \"" + indexPath.string() + "\"");
        return out;
    }
    // The list shows the newest clip first.
    out.rows.reverse();
    return out;
}

}  // namespace sb::browse
