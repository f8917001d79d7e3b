#include "web/html_rewrite.h"

#include "store/clip_record.h"
#include "web/replace_all.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace sb::web {
namespace {

constexpr std::size_t npos = std::string::npos;

// The text being rewritten: the original bytes with the deleted ones marked.
// All positions are positions in the original; the live text is read by
// skipping dead bytes, so deleting costs O(1) instead of moving the rest of a
// large page, and walking to the next or previous live byte is amortised O(1).
class LiveText {
public:
    explicit LiveText(std::string_view original)
        : text_(original), alive_(original.size(), 1), next_(original.size() + 1), prev_(original.size() + 1) {
        // prev_ is shifted by one: prev_[i + 1] stands for byte i, prev_[0]
        // for "before the start".
        for (std::size_t i = 0; i <= original.size(); ++i) {
            next_[i] = static_cast<std::uint32_t>(i);
            prev_[i] = static_cast<std::uint32_t>(i);
        }
    }

    std::size_t size() const { return text_.size(); }
    char at(std::size_t pos) const { return text_[pos]; }
    bool alive(std::size_t pos) const { return alive_[pos] != 0; }

    // The first live position at or after `pos`, or size() when none.
    std::size_t nextAlive(std::size_t pos) { return Find(next_, pos); }
    // The last live position before `pos`, or npos when none.
    std::size_t prevAlive(std::size_t pos) {
        const std::size_t shifted = Find(prev_, pos);  // prev_ index pos means byte pos - 1
        return shifted == 0 ? npos : shifted - 1;
    }

    void kill(std::size_t pos) {
        if (!alive_[pos]) return;
        alive_[pos] = 0;
        next_[pos] = static_cast<std::uint32_t>(pos + 1);
        prev_[pos + 1] = static_cast<std::uint32_t>(pos);
    }

    // `steps` live bytes further on from the live byte at `pos`, or size().
    std::size_t advance(std::size_t pos, std::size_t steps) {
        for (; steps > 0 && pos < text_.size(); --steps) pos = nextAlive(pos + 1);
        return pos;
    }

    std::string result() const {
        std::string out;
        out.reserve(text_.size());
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (alive_[i]) out.push_back(text_[i]);
        return out;
    }

private:
    static std::size_t Find(std::vector<std::uint32_t>& parent, std::size_t pos) {
        std::size_t root = pos;
        while (parent[root] != root) root = parent[root];
        while (parent[pos] != root) {
            const std::size_t up = parent[pos];
            parent[pos] = static_cast<std::uint32_t>(root);
            pos = up;
        }
        return root;
    }

    std::string_view text_;
    std::vector<std::uint8_t> alive_;
    std::vector<std::uint32_t> next_;  // union-find: next live position
    std::vector<std::uint32_t> prev_;  // union-find: previous live position, shifted by one
};

// Finds the first occurrence of one pattern in the live text at or after a
// position. Occurrences of the original text are listed once up front and
// dropped for good when one of their bytes dies; occurrences that deletions
// form across a gap are recorded when the deletion happens.
class Occurrences {
public:
    Occurrences(std::string_view pattern, std::string_view original) : pattern_(pattern) {
        for (std::size_t at = original.find(pattern); at != npos; at = original.find(pattern, at + 1))
            starts_.push_back(at);
        skip_.resize(starts_.size() + 1);
        for (std::size_t i = 0; i < skip_.size(); ++i) skip_[i] = i;
    }

    std::string_view pattern() const { return pattern_; }

    // Start of the first live occurrence beginning at or after the live
    // position `from`, or npos.
    std::size_t firstFrom(LiveText& live, std::size_t from) {
        std::size_t best = npos;
        std::size_t i = skipTo(static_cast<std::size_t>(
            std::lower_bound(starts_.begin(), starts_.end(), from) - starts_.begin()));
        while (i < starts_.size()) {
            if (intact(live, starts_[i])) {
                best = starts_[i];
                break;
            }
            skip_[i] = i + 1;
            i = skipTo(i + 1);
        }
        for (auto it = formed_.lower_bound(from); it != formed_.end() && *it < best;) {
            if (matchesAt(live, *it)) {
                best = *it;
                break;
            }
            it = formed_.erase(it);
        }
        return best;
    }

    // The position of the last byte of the occurrence starting at `start`.
    std::size_t lastByte(LiveText& live, std::size_t start) const {
        return live.advance(start, pattern_.size() - 1);
    }

    void addFormed(std::size_t start) { formed_.insert(start); }

private:
    std::size_t skipTo(std::size_t i) {
        std::size_t root = i;
        while (skip_[root] != root) root = skip_[root];
        while (skip_[i] != root) {
            const std::size_t up = skip_[i];
            skip_[i] = root;
            i = up;
        }
        return root;
    }

    bool intact(const LiveText& live, std::size_t start) const {
        for (std::size_t k = 0; k < pattern_.size(); ++k)
            if (!live.alive(start + k)) return false;
        return true;
    }

    bool matchesAt(LiveText& live, std::size_t start) const {
        if (!live.alive(start)) return false;
        std::size_t pos = start;
        for (std::size_t k = 0; k < pattern_.size(); ++k) {
            if (pos >= live.size() || live.at(pos) != pattern_[k]) return false;
            pos = live.nextAlive(pos + 1);
        }
        return true;
    }

    std::string_view pattern_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> skip_;  // union-find over starts_: next one not known dead
    std::set<std::size_t> formed_;
};

// Gives exactly the result of searching the whole text again after every
// pass, without moving or rescanning the text: each pass costs a few
// union-find steps and a look at the 16 bytes around each cut.
class FrameSourceRemover {
public:
    explicit FrameSourceRemover(std::string_view html)
        : live_(html), upper_("<IFRAME", html), lower_("<iframe", html), closeUpper_("</IFRAME>", html),
          closeLower_("</iframe>", html), srcUpper_("SRC=", html), srcLower_("src=", html) {}

    std::string run() {
        // Every pass deletes the "I", so the text shrinks each time.
        for (;;) {
            std::size_t r = upper_.firstFrom(live_, 0);
            if (r == npos) r = lower_.firstFrom(live_, 0);
            if (r == npos) break;
            pass(r);
        }
        return live_.result();
    }

private:
    // Positions are live positions of the original text; "before" in the
    // live text is "before" in the original.
    void pass(std::size_t r) {
        std::size_t close = closeUpper_.firstFrom(live_, r);
        if (close == npos) close = closeLower_.firstFrom(live_, r);
        // The element runs from the "<" of the tag through the "<" of its
        // closing tag; without a closing tag it is empty.
        auto inElement = [&](Occurrences& list, std::size_t start) {
            return start != npos && close != npos && list.lastByte(live_, start) <= close;
        };
        const std::size_t s = srcUpper_.firstFrom(live_, r);
        const std::size_t q = srcLower_.firstFrom(live_, r);
        const bool cutUpper = inElement(srcUpper_, s);
        const bool cutLower = inElement(srcLower_, q);

        // Both cuts are placed by the element as it was taken: the second one
        // starts at the same index of the shortened text, that is, as many
        // bytes further on as the first cut removed when it lies behind it.
        std::size_t firstCount = 0;
        if (cutUpper) firstCount = CountTo(live_.nextAlive(s + 1), 5);
        std::size_t lowerStart = npos;
        if (cutLower) lowerStart = live_.advance(q, 1 + (cutUpper && q > s ? firstCount : 0));
        if (cutUpper) erase(live_.nextAlive(s + 1), 5);
        if (cutLower && lowerStart < live_.size()) erase(lowerStart, 5);
        erase(live_.nextAlive(r + 1), 1);
    }

    // How many of `count` live bytes from `pos` exist.
    std::size_t CountTo(std::size_t pos, std::size_t count) {
        std::size_t n = 0;
        for (; n < count && pos < live_.size(); ++n) pos = live_.nextAlive(pos + 1);
        return n;
    }

    // Deletes up to `count` live bytes from `pos` (fewer at the end of the
    // text), then records any pattern that the closing of the gap has formed.
    void erase(std::size_t pos, std::size_t count) {
        std::size_t killed = 0;
        while (killed < count && pos < live_.size()) {
            live_.kill(pos);
            pos = live_.nextAlive(pos + 1);
            ++killed;
        }
        if (killed == 0) return;

        // The live bytes around the join: up to 8 before `pos`, up to 8 from it.
        constexpr std::size_t kReach = 8;  // longest pattern - 1
        std::array<std::size_t, 2 * kReach> where{};
        char bytes[2 * kReach];
        std::size_t before = 0;
        for (std::size_t p = live_.prevAlive(pos); before < kReach && p != npos; p = live_.prevAlive(p)) ++before;
        std::size_t n = 0;
        std::size_t p = pos;
        for (std::size_t k = 0; k < before; ++k) p = live_.prevAlive(p);
        for (; n < before + kReach && p < live_.size(); p = live_.nextAlive(p + 1)) {
            where[n] = p;
            bytes[n++] = live_.at(p);
        }
        const std::string_view window(bytes, n);
        for (Occurrences* list : {&upper_, &lower_, &closeUpper_, &closeLower_, &srcUpper_, &srcLower_}) {
            const std::string_view pat = list->pattern();
            for (std::size_t k = window.find(pat); k != npos && k < before; k = window.find(pat, k + 1))
                if (k + pat.size() > before) list->addFormed(where[k]);
        }
    }

    LiveText live_;
    Occurrences upper_, lower_, closeUpper_, closeLower_, srcUpper_, srcLower_;
};

}  // namespace

std::string RemoveInlineFrameSources(std::string_view html) {
    if (html.find("<IFRAME") == npos && html.find("<iframe") == npos) return std::string(html);
    // Positions are kept in 32 bits; an HTML part is never that large.
    if (html.size() >= 0xFFFFFFFFu) return std::string(html);
    return FrameSourceRemover(html).run();
}

std::string RewriteHtmlForView(std::string_view htmlPart, int clipKind) {
    std::string text = RemoveInlineFrameSources(htmlPart);

    ReplaceAll(text, "<FRAME", "<IFRAME");
    ReplaceAll(text, "<frame", "<iframe");
    // Same-length blanks: script can neither move the page away, nor run on
    // load, nor hide the page.
    ReplaceAll(text, "self.location.", std::string(14, ' '));
    ReplaceAll(text, "onload=", "abcdef=");
    ReplaceAll(text, "<!-- masquage", std::string(13, ' '));

    if (clipKind != sb::store::ckRtfHtml) {
        const std::size_t head = text.find("<HEAD>");
        if (head != npos) text.insert(head + 6, kCharsetLine);
    }
    return text;
}

}  // namespace sb::web
