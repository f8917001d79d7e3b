#pragma once
// Rebuilding a copied web page as a folder of its own under the data
// folder: the page's HTML with its references rewritten to local names and
// a copy of every referenced file that the browsers' caches hold. Nothing
// is ever downloaded; what the caches lack is missing from the folder.
#include "web/cache/url_cache.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sb::web {

class PageFolderWriter;

// Reduces a URL to its directory: cut right after the first "?", then drop
// characters from the end until it ends with "/" (a text without "/"
// becomes empty).
void UrlDirectory(std::string& text);
// Reduces a URL to its last path segment: everything up to and including
// each "/" goes.
void UrlFileName(std::string& text);

// The name a file is written under: every "%20" of the local name made a
// space.
std::string DiskName(std::string_view localName);

// Whether the file a local name is saved under (DiskName) is in the folder.
bool IsSaved(const PageFolderWriter& folder, std::string_view localName);

// Copies the cached body of `url` into the page folder as `localName` (its
// "%20"s made spaces) unless that file is there already.
// 0 when the caches hold the URL, -1 when they do not.
int FetchCachedUrl(cache::UrlCache& caches, std::string_view url, PageFolderWriter& folder, std::string_view localName);

struct GrabInput {
    std::filesystem::path dataFolder;
    std::string pageFolderName;           // PageFolderName of the clip on show
    std::string htmlText;                 // the rewritten HTML of the clip (HtmlText)
    std::string sourceUrl;                // the clip's page address
    std::vector<std::string> extensions;  // ExtensionList, in file order
};

struct GrabResult {
    bool folderCreated = false;
    bool pageWritten = false;
    std::string page;                     // the page text as saved (all of it, before the cut at "</HTML>")
    std::vector<std::string> filesSaved;  // names written besides the page file, in order
};

// GrabWebPage: makes the page folder (nothing at all happens when it cannot
// be made, in particular when it exists), runs the reference pass and the
// image pass over the page, drops its BASE tag and writes the page file.
// Local names that would not be plain names inside the folder, or that
// would clash with the page file, are replaced by names the grab makes up
// ("file1.css", ...), and the page refers to those.
GrabResult GrabWebPage(const GrabInput& input, cache::UrlCache& caches);

}  // namespace sb::web
