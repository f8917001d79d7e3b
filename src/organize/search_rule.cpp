#include "organize/search_rule.h"

#include "capture/filing_rules.h"
#include "store/rule_tables.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#endif

namespace sb::organize {
namespace {

int NumberOrZero(const std::string& line) { return store::ParseDecimal(line).value_or(0); }

RuleField FieldOf(const std::string& line) {
    switch (NumberOrZero(line)) {
    case 1: return RuleField::SourceWindow;
    case 2: return RuleField::SourceUrl;
    default: return RuleField::Text;
    }
}

}  // namespace

void AppendLowered(std::string_view text, std::string& out) {
    const std::size_t at = out.size();
    // One branch-free pass the compiler can vectorise; any byte with the top
    // bit set sends the text through the Unicode-aware path instead.
    out.resize(at + text.size());
    const auto* __restrict in = reinterpret_cast<const unsigned char*>(text.data());
    auto* __restrict o = reinterpret_cast<unsigned char*>(out.data() + at);
    unsigned char high = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: A-Z is the range whose distance from 'A' is at most 25.
    __m128i highs = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi8('A');
    const __m128i z = _mm_set1_epi8(25);
    const __m128i bit = _mm_set1_epi8(32);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        highs = _mm_or_si128(highs, v);
        const __m128i fromA = _mm_sub_epi8(v, a);
        const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(fromA, z), fromA);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_add_epi8(v, _mm_and_si128(upper, bit)));
    }
    if (_mm_movemask_epi8(highs) != 0) high = 0x80;
#endif
    for (; i < text.size(); ++i) {
        const unsigned char c = in[i];
        high |= c;
        o[i] = static_cast<unsigned char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
    }
    if (high & 0x80) {
        out.resize(at);
        out += capture::LowerForMatching(std::string(text));
    }
}

void LowerInto(std::string_view text, std::string& out) {
    out.clear();
    AppendLowered(text, out);
}

bool IsAscii(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        high |= w;
    }
    for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080u) == 0;
}

// The length of `block` up to its first NUL, and whether those bytes are
// all ASCII: one pass where looking for the end and checking the bytes
// would each read the text.
std::size_t AsciiUpToNul(std::string_view block, bool& ascii) {
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    const std::size_t n = block.size();
    std::size_t i = 0;
    unsigned high = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        const auto top = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (nul != 0) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(nul));
            high |= top & ((1u << at) - 1);
            ascii = high == 0;
            return i + at;
        }
        high |= top;
    }
#endif
    for (; i < n && p[i] != 0; ++i) high |= p[i] & 0x80u;
    ascii = high == 0;
    return i;
}

namespace {

// ASCII lower-casing changes letters only.
unsigned char LowerAscii(unsigned char c) { return static_cast<unsigned char>(c + (static_cast<unsigned>(c - 'A') < 26u ? 32 : 0)); }

// Whether the needle's bytes after its first follow at `at`, folded.
bool RestFolded(const unsigned char* t, const unsigned char* k, std::size_t m, std::size_t at) {
    for (std::size_t j = 1; j < m; ++j)
        if (LowerAscii(t[at + j]) != k[j]) return false;
    return true;
}

#if defined(__x86_64__)
// The candidates of OccursAsciiFolded (see there) thirty-two at a time, on
// processors that have AVX2: the filter box runs this over every shown
// row's text at each keystroke. Leaves `i` at the first start not looked at.
__attribute__((target("avx2"))) bool FoldedBlocksAvx2(const unsigned char* t, const unsigned char* k, std::size_t m,
                                                       std::size_t last, std::size_t& i) {
    const unsigned char second = m > 1 ? k[1] : k[0];
    const std::size_t secondAt = m > 1 ? 1 : 0;
    const char foldFirst = static_cast<unsigned>(k[0] - 'a') < 26u ? 0x20 : 0;
    const char foldSecond = static_cast<unsigned>(second - 'a') < 26u ? 0x20 : 0;
    const __m256i first = _mm256_set1_epi8(static_cast<char>(k[0]));
    const __m256i fold = _mm256_set1_epi8(foldFirst);
    const __m256i next = _mm256_set1_epi8(static_cast<char>(second));
    const __m256i foldNext = _mm256_set1_epi8(foldSecond);
    for (; i + 32 <= last + 1; i += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + secondAt));
        const __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(block, fold), first),
                                              _mm256_cmpeq_epi8(_mm256_or_si256(after, foldNext), next));
        auto bits = static_cast<unsigned>(_mm256_movemask_epi8(hits));
        while (bits != 0) {
            if (RestFolded(t, k, m, i + static_cast<std::size_t>(__builtin_ctz(bits)))) return true;
            bits &= bits - 1;
        }
    }
    return false;
}

bool HaveAvx2() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}
#endif

}  // namespace

bool OccursAsciiFolded(std::string_view needle, std::string_view text) {
    const std::size_t m = needle.size();
    if (m == 0 || m > text.size()) return false;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* k = reinterpret_cast<const unsigned char*>(needle.data());
    const std::size_t last = text.size() - m;  // last start that fits
    auto rest = [&](std::size_t at) { return RestFolded(t, k, m, at); };
    std::size_t i = 0;
#if defined(__x86_64__)
    if (HaveAvx2() && FoldedBlocksAvx2(t, k, m, last, i)) return true;
#endif
#if defined(__SSE2__)
    // Candidates are the starts whose first byte folds to the needle's first
    // byte: a lower-case letter is matched in either case by setting the
    // 0x20 bit, any other byte exactly.
    // The needle's second byte (its first again when it has one) narrows
    // them further; that load stays inside the text because a start at most
    // `last` leaves room for the whole needle.
    auto folded = [](unsigned char c) { return _mm_set1_epi8(static_cast<std::int8_t>(
                                            static_cast<unsigned>(c - 'a') < 26u ? 0x20 : 0)); };
    const unsigned char second = m > 1 ? k[1] : k[0];
    const std::size_t secondAt = m > 1 ? 1 : 0;
    const __m128i first = _mm_set1_epi8(static_cast<std::int8_t>(k[0]));
    const __m128i fold = folded(k[0]);
    const __m128i next = _mm_set1_epi8(static_cast<std::int8_t>(second));
    const __m128i foldNext = folded(second);
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + secondAt));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(block, fold), first),
                                           _mm_cmpeq_epi8(_mm_or_si128(after, foldNext), next));
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (bits != 0) {
            const auto at = i + static_cast<std::size_t>(__builtin_ctz(bits));
            if (rest(at)) return true;
            bits &= bits - 1;
        }
    }
#endif
    for (; i <= last; ++i)
        if (LowerAscii(t[i]) == k[0] && rest(i)) return true;
    return false;
}

bool StartsAsciiFolded(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) return false;
    return true;
}

bool OccursFolded(std::string_view loweredNeedle, std::string_view text, std::string& scratch) {
    if (loweredNeedle.empty()) return false;
    if (IsAscii(text)) {
        // The lower-cased text is ASCII too: a needle with other bytes cannot be in it.
        if (!IsAscii(loweredNeedle)) return false;
        return OccursAsciiFolded(loweredNeedle, text);
    }
    LowerInto(text, scratch);
    return Occurs(loweredNeedle, scratch);
}

bool Occurs(std::string_view needle, std::string_view haystack) {
    const std::size_t m = needle.size();
    const std::size_t n = haystack.size();
    if (m == 0 || m > n) return false;
    const char* h = haystack.data();
    const char* k = needle.data();
    if (m == 1) return std::memchr(h, k[0], n) != nullptr;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Candidates are the starts where the needle's first and last bytes
    // both fit, sixteen at a time; only those are compared in full. Both
    // loads stay inside the haystack: a block at i reads up to i + m + 14.
    const __m128i first = _mm_set1_epi8(k[0]);
    const __m128i last = _mm_set1_epi8(k[m - 1]);
    for (; i + m + 15 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (bits != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(bits));
            if (std::memcmp(h + at + 1, k + 1, m - 2) == 0) return true;
            bits &= bits - 1;
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (h[i] == k[0] && h[i + m - 1] == k[m - 1] && std::memcmp(h + i + 1, k + 1, m - 2) == 0) return true;
    return false;
}

SearchRule::SearchRule(const store::LineList& block) {
    if (block.size() < store::kLinesPerCategory) return;
    op1_ = NumberOrZero(block[0]);
    joiner_ = NumberOrZero(block[2]);
    op2_ = NumberOrZero(block[3]);
    key1_ = capture::LowerForMatching(block[1]);
    key2_ = capture::LowerForMatching(block[4]);
    field1_ = FieldOf(block[5]);
    field2_ = FieldOf(block[6]);
    canMatch_ = op1_ != -1 && (joiner_ == -1 || joiner_ == 0 || joiner_ == 1);
}

bool SearchRule::needsClipText() const {
    if (!canMatch_) return false;
    return field1_ == RuleField::Text || (usesSecond() && field2_ == RuleField::Text);
}

bool SearchRule::Condition(int op, const std::string& key, std::string_view text) const {
    const bool found = OccursFolded(key, text, lowered_);
    return op == 1 ? !found : found;
}

bool SearchRule::Matches(std::string_view text1, std::string_view text2) const {
    if (!canMatch_) return false;
    const bool c1 = Condition(op1_, key1_, text1);
    switch (joiner_) {
    case -1: return c1;
    case 0: return c1 && Condition(op2_, key2_, text2);
    case 1: return c1 || Condition(op2_, key2_, text2);
    default: return false;
    }
}

}  // namespace sb::organize
