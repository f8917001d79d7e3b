#pragma once
// Which requests the HTML view lets through. A copied page is shown from
// local files only: nothing it refers to on the network is fetched, so
// showing it cannot reveal anything to the page's servers.
#include <string_view>

namespace sb::web {

// True for "file" (the page and its grabbed files) and for the schemes that
// never leave the process ("data", "about"); false for everything else.
// Compared without regard to case.
bool ViewMayLoadScheme(std::string_view scheme);

}  // namespace sb::web
