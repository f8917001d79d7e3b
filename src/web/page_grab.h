#pragma once
// Rebuilding a copied web page as a folder of its own under the data
// folder: the page's HTML with its references rewritten to local names and
// a copy of every referenced file that the browsers' caches hold. Nothing
// is ever downloaded; what the caches lack is missing from the folder.
#include "web/cache/url_cache.h"

#include <atomic>
#include <cstdint>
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

// What one grab may take.
struct GrabLimits {
    // Different addresses looked up in the caches; the page's other
    // references are left as they are written.
    std::size_t maxAddresses = 20000;
    // Bytes written into the page folder besides the page file.
    std::uint64_t maxBytes = 256ull << 20;
    // Bytes that must stay free on the data folder's disk after each file.
    std::uint64_t minFreeBytes = 64ull << 20;
};

// Shared between a grab and whoever waits for it (on another thread).
struct GrabProgress {
    std::atomic<bool> stop{false};           // set to end the grab early
    std::atomic<std::size_t> references{0};  // found in the page so far
    std::atomic<std::size_t> handled{0};     // of those, dealt with
};

struct GrabInput {
    std::filesystem::path dataFolder;
    std::string pageFolderName;           // PageFolderName of the clip on show
    std::string htmlText;                 // the rewritten HTML of the clip (HtmlText)
    std::string sourceUrl;                // the clip's page address
    std::vector<std::string> extensions;  // ExtensionList, in file order
    GrabLimits limits;
};

struct GrabResult {
    bool folderCreated = false;
    bool pageWritten = false;
    std::string page;                     // the page text as saved (all of it, before the cut at "</HTML>")
    std::vector<std::string> filesSaved;  // names written besides the page file, in order
    std::uint64_t bytesSaved = 0;         // their size
    // Why the grab ended before every reference was dealt with; the page
    // is saved all the same, referring to what was grabbed.
    bool stopped = false;              // GrabProgress::stop
    bool addressLimitReached = false;  // GrabLimits::maxAddresses
    bool byteLimitReached = false;     // GrabLimits::maxBytes
    bool diskNearlyFull = false;       // GrabLimits::minFreeBytes
};

// GrabWebPage: makes the page folder (nothing at all happens when it cannot
// be made, in particular when it exists), finds the page's references in
// one pass over it, copies what the caches hold and writes the page file,
// its references rewritten to the local names.
//
// References are found twice over. The ending pass takes every address
// that ends in a listed ending followed by a double quote, a space or "&"
// and saves the file under the address's last segment. The tag pass reads
// the tags (names and attributes in any case): every picture (IMG SRC and
// the SRCSET candidates of IMG and SOURCE) that the ending pass did not
// save is saved as "1", "2", ... with the address's ending, or the one its
// stored Content-Type gives; style sheets and icons (LINK HREF) likewise
// under their own names; BASE tags are dropped. Local names that would not
// be plain names inside the folder, or that would clash with the page file,
// are replaced by names the grab makes up ("file1.css", ...).
GrabResult GrabWebPage(const GrabInput& input, cache::UrlCache& caches, GrabProgress* progress = nullptr);

// What the user is told about a grab that ended early (empty when there is
// nothing to say, as after a Stop).
std::string GrabEndMessage(const GrabResult& result, const GrabLimits& limits);

}  // namespace sb::web
