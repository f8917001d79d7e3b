#pragma once
// ASCII-only case folding for names and keys of the data folder, INI files
// and HTTP heads: bytes outside A-Z (UTF-8 included) are left as they are,
// so two names compare equal only where a case-insensitive file system
// would agree for plain ASCII letters.
#include <string>
#include <string_view>

namespace sb::store {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

inline std::string AsciiLowered(std::string s) {
    for (char& c : s) c = AsciiLower(c);
    return s;
}

}  // namespace sb::store
