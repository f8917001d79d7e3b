#include "browse/clip_rows.h"

#include "paste/hotkey_text.h"
#include "store/clip_index_file.h"

#include <algorithm>
#include <climits>
#include <system_error>

namespace sb::browse {

namespace store = sb::store;

namespace {

std::string SizeColumnText(const store::ClipRecord& record, std::int64_t contentLength) {
    // A picture has no content block; its size is the "WxH" it was saved with.
    if (record.Kind == store::ckBitmap) return record.SizeText;
    return std::to_string(contentLength);
}

// The CategoryNameList line at `index`, when there is one.
const std::string* CategoryLine(std::span<const std::string> names, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return nullptr;
    return &names[static_cast<std::size_t>(index)];
}

std::string CategoryColumnText(std::int32_t categoryIndex, const RowContext& context) {
    if (categoryIndex == store::ciUnfiledImage || categoryIndex == store::ciUnfiledText) return "None";
    // A category's own list always names that category, whatever its records
    // hold: records are copied between categories with their old index.
    if (context.categoryView) return std::string(context.nodeText);
    if (const std::string* line = CategoryLine(context.categoryNames, categoryIndex)) return *line;
    return std::string(context.nodeText);
}

std::string HotKeyColumnText(std::int32_t hotkeyIndex, std::span<const store::ItemHotkey> hotkeys) {
    if (hotkeyIndex < 0 || hotkeyIndex > store::kMaxItemHotkeyIndex) return {};
    if (static_cast<std::size_t>(hotkeyIndex) >= hotkeys.size()) return {};
    return sb::paste::ItemHotkeyText(hotkeys[static_cast<std::size_t>(hotkeyIndex)]);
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

int CompareColumn(const ClipRow& a, const ClipRow& b, int column) {
    if (column < 0 || column >= kClipColumnCount) return 0;  // absent texts are equal
    if (column == colSize || column == colSort)
        return ClampToInt(ColumnNumber(a.text(column)) - ColumnNumber(b.text(column)));
    return CompareBytes(a.text(column), b.text(column));
}

}  // namespace

ClipRow MakeRow(const store::ClipRecord& record, std::int64_t position, const RowContext& context) {
    ClipRow row;
    row.kind = record.Kind;
    row.position = position;
    row.texts[colTitle] = record.Title;
    row.texts[colSize] = SizeColumnText(record, record.ContentLength());
    row.texts[colDate] = record.DateText;
    row.texts[colSort] = std::to_string(position + 1);
    row.texts[colCategory] = CategoryColumnText(record.CategoryIndex, context);
    row.texts[colSourceWindow] = record.SourceWindow;
    row.texts[colSourceUrl] = record.SourceUrl;
    row.texts[colHotKey] = HotKeyColumnText(record.HotkeyIndex, context.hotkeys);
    return row;
}

ClipRow MakeCapturedRow(const store::ClipRecord& record, std::int64_t contentLength, std::int64_t recordCount,
                        std::span<const std::string> categoryNames) {
    ClipRow row;
    row.kind = record.Kind;
    row.position = recordCount - 1;
    row.texts[colTitle] = record.Title;
    row.texts[colSize] = SizeColumnText(record, contentLength);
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
    return ascending ? CompareColumn(a, b, column) : CompareColumn(b, a, column);
}

std::vector<std::size_t> SortOrder(std::span<const ClipRow> rows, int column, bool ascending) {
    // Each row's key sits next to its index: numbers parsed once, and for
    // texts the first eight bytes in big-endian order (zero-padded), so most
    // comparisons never touch the texts themselves. Equal prefixes fall back
    // to CompareRows, which decides exactly as the full comparison would.
    struct Keyed {
        std::int64_t key;
        std::uint64_t prefix;
        std::size_t index;
    };
    std::vector<Keyed> keyed(rows.size());
    const bool numeric = column == colSize || column == colSort;
    const bool valid = column >= 0 && column < kClipColumnCount;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Keyed& k = keyed[i];
        k.index = i;
        k.key = 0;
        k.prefix = 0;
        if (!valid) continue;
        const std::string& text = rows[i].text(column);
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
        return CompareRows(rows[a.index], rows[b.index], column, ascending) < 0;
    };
    if (valid) std::stable_sort(keyed.begin(), keyed.end(), before);
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].index;
    return order;
}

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
    out.rows.reserve(static_cast<std::size_t>(store::CountRecords(env, indexPath)));
    const bool read = store::ForEachRecord(env, indexPath, [&](std::int64_t i, const store::ClipRecord& record) {
        if (record.IsDeleted()) return;
        out.rows.push_back(MakeRow(record, i, context));
        const std::int32_t h = record.HotkeyIndex;
        if (h >= 0 && h <= store::kMaxItemHotkeyIndex && static_cast<std::size_t>(h) < hotkeys.size()) {
            store::ItemHotkey& entry = hotkeys[static_cast<std::size_t>(h)];
            entry.RecordNumber = static_cast<std::int32_t>(i);
            entry.NodeIndex = node.index;
            entry.NodeLevel = node.level;
        }
    });
    if (!read) {
        out.rows.clear();
        out.status = store::Status::Error("Cannot read \"" + indexPath.string() + "\"");
        return out;
    }
    // The list shows the newest clip first.
    std::reverse(out.rows.begin(), out.rows.end());
    return out;
}

}  // namespace sb::browse
