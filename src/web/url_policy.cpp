#include "web/url_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace sb::web {

bool ViewMayLoadScheme(std::string_view scheme) {
    std::string lower(scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower == "file" || lower == "data" || lower == "about";
}

}  // namespace sb::web
