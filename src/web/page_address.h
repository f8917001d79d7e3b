#pragma once
// The addresses a copied page refers to, as the grab needs them: made
// absolute against the page's address, and the file ending a grabbed file
// is saved with.
#include <string>
#include <string_view>

namespace sb::web {

// The page's address as a base: "scheme://host[:port]" with no path (what
// Firefox offers as the address of a copy) gets its "/".
std::string PageBase(std::string_view pageUrl);

// `ref` made absolute against the absolute address `base` the way a
// browser does it: "scheme:..." stays as it is, "//host/x" takes the
// base's scheme, "/x" the base's host, "?q" the base's path, anything else
// the base's folder; "." and ".." steps are resolved, tabs and line ends
// dropped, blanks around it trimmed. Empty when `base` is not absolute and
// `ref` is relative.
std::string ResolveAddress(std::string_view base, std::string_view ref);

// Whether an absolute address is one a browser cache may hold (http or
// https, compared without regard to case).
bool IsCacheableAddress(std::string_view url);

// An attribute value as the address it stands for: "&amp;", "&#38;" and
// "&#x26;" made "&".
std::string DecodeAttributeAddress(std::string_view value);

// The ending of the last segment of an address's path (query and fragment
// aside): a dot and 1 to 8 ASCII letters or digits, such as ".jpg" of
// "/p/photo.jpg?w=800"; empty when there is none.
std::string AddressEnding(std::string_view url);

// The usual file ending of a media type ("image/png" -> ".png"); empty for
// a type that is not known. Parameters and case are ignored.
std::string EndingForContentType(std::string_view contentType);

// The last segment of an address's path, query and fragment aside
// ("http://h/a/b.css?v=2" -> "b.css").
std::string AddressFileName(std::string_view url);

}  // namespace sb::web
