#pragma once
// Which requests the HTML view lets through. A copied page is shown from
// local files only: nothing it refers to on the network is fetched, so
// showing it cannot reveal anything to the page's servers; and of the local
// files only those of its own page folder and of the data folder, so a page
// cannot show the user's other files (a "file:" address, "../" steps or a
// link out of the folder).
#include <filesystem>
#include <string_view>
#include <vector>

namespace sb::web {

// True for "file" (the page and its grabbed files) and for the schemes that
// never leave the process ("data", "about"); false for everything else.
// Compared without regard to case.
bool ViewMayLoadScheme(std::string_view scheme);

// Whether the view may read the local file `path`: an absolute path that
// lies inside one of `roots`, both as written ("." and ".." taken away) and
// with its symbolic links resolved.
bool ViewMayReadFile(const std::filesystem::path& path, const std::vector<std::filesystem::path>& roots);

}  // namespace sb::web
