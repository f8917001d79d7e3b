#include "web/replace_all.h"

#include <algorithm>

namespace sb::web {
namespace {

void ReplaceEachOnce(std::string& text, std::string_view search, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit = text.find(search); hit != std::string::npos; hit = text.find(search, pos)) {
        out.append(text, pos, hit - pos);
        out.append(replacement);
        pos = hit + search.size();
    }
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

// Restarting from the start after every replacement would be quadratic. It
// is not needed: before a replacement at position k the text held no
// occurrence starting before k, and the bytes before k do not change, so the
// next first occurrence cannot start before k - (m - 1) (m = search length).
// The result is built front to back in `out`; `check` is the earliest place
// an occurrence can still start. A new occurrence must overlap the inserted
// replacement (the replacement holds none of its own), so it lies either
// inside `out` near its end or across the end of `out` and the unread input;
// everything else is found by an ordinary forward search of the input. Each
// step therefore costs O(m + replacement length) plus the forward search,
// which is linear when the replacement never re-forms an occurrence.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return;
    const std::size_t first = text.find(search);
    if (first == std::string::npos) return;
    if (replacement.find(search) != std::string_view::npos) {
        ReplaceEachOnce(text, search, replacement);
        return;
    }

    const std::size_t m = search.size();
    const std::string_view in = text;
    // Shrinking replacements stop after at most text.size() steps; only
    // re-forming rewrites that do not shrink can get near this.
    std::size_t budget = 8 * text.size() + 1024;

    std::string out;
    out.reserve(text.size());
    out.append(in.substr(0, first));
    std::size_t check = first >= m - 1 ? first - (m - 1) : 0;
    out.append(replacement);
    std::size_t pos = first + m;  // first unread byte of `in`

    auto backOff = [m](std::size_t at) { return at >= m - 1 ? at - (m - 1) : 0; };

    while (budget > 0) {
        // An occurrence inside what has been built.
        const std::size_t inside = out.find(search, check);
        if (inside != std::string::npos) {
            out.replace(inside, m, replacement);
            check = backOff(inside);
            --budget;
            continue;
        }
        // One that begins in `out` and ends in the unread input.
        const std::size_t from = std::max(check, out.size() - std::min(out.size(), m - 1));
        std::string window = out.substr(from);
        const std::size_t fromOut = window.size();
        window.append(in.substr(pos, m - 1));
        const std::size_t across = window.find(search);
        if (across != std::string::npos && across < fromOut) {
            const std::size_t start = from + across;
            pos += m - (out.size() - start);
            out.resize(start);
            check = backOff(start);
            out.append(replacement);
            --budget;
            continue;
        }
        // The next one in the unread input.
        const std::size_t next = in.find(search, pos);
        if (next == std::string_view::npos) break;
        out.append(in.substr(pos, next - pos));
        check = backOff(out.size());
        out.append(replacement);
        pos = next + m;
        --budget;
    }
    out.append(in.substr(std::min(pos, in.size())));
    text = std::move(out);
}

}  // namespace sb::web
