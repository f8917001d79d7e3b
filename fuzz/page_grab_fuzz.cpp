// The page grab's rewriting on any page: the tags read from it, its
// addresses resolved, its references looked up in a cache that holds about
// half of them, files written into a page folder of a scratch data folder.
// The input is bounded (64 KiB, at most 64 addresses looked up, 64 KiB of
// files), so each run is short. First line: the page's address; second
// line: the endings, separated by blanks; the rest: the HTML.
#include "fuzz_input.h"
#include "web/html_tags.h"
#include "web/page_address.h"
#include "web/page_grab.h"

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Holds an address when its hash says so, with a body and a type that the
// hash picks as well.
class HalfCache : public sb::web::cache::UrlCache {
public:
    std::optional<sb::web::cache::CachedBody> Find(std::string_view url) override {
        const std::size_t h = std::hash<std::string_view>{}(url);
        if (h % 2 == 0) return std::nullopt;
        static const char* const kTypes[] = {"image/png", "text/css", "", "application/x-unknown", "IMAGE/JPEG; q=1"};
        sb::web::cache::CachedBody body;
        body.bytes = std::string(h % 200, 'b');
        body.contentType = kTypes[(h / 2) % 5];
        return body;
    }
};

std::string_view Line(std::string_view& in) {
    const std::size_t nl = in.find('\n');
    const std::string_view line = in.substr(0, nl);
    in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;
    std::string_view in = sb::fuzz::Bytes(data, size);
    const std::string source(Line(in));
    std::vector<std::string> endings;
    std::string_view list = Line(in);
    while (!list.empty() && endings.size() < 16) {
        const std::size_t blank = list.find(' ');
        if (blank != 0) endings.emplace_back(list.substr(0, blank));
        list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
    }
    const std::string html(in);

    // The tags lie inside the page, in order.
    std::size_t last = 0;
    sb::web::ForEachTag(html, [&](const sb::web::HtmlTag& tag) {
        sb::fuzz::Check(tag.start >= last && tag.start < tag.end && tag.end <= html.size(), "tag inside the page");
        for (const sb::web::HtmlAttribute& a : tag.attributes)
            sb::fuzz::Check(a.valueStart <= a.valueEnd && a.valueEnd <= html.size() && a.valueStart >= tag.start,
                            "attribute inside its tag");
        last = tag.end;
    });
    const std::string resolved = sb::web::ResolveAddress(source, html.substr(0, 200));
    const std::string ending = sb::web::AddressEnding(resolved);
    sb::fuzz::Check(ending.empty() || (ending.front() == '.' && ending.find('/') == std::string::npos),
                    "an ending is a plain ending");

    const fs::path dataFolder = sb::fuzz::ScratchFolder() / "data";
    fs::remove_all(dataFolder);
    fs::create_directories(dataFolder);
    sb::web::GrabInput input;
    input.dataFolder = dataFolder;
    input.pageFolderName = "Page -1";
    input.htmlText = html;
    input.sourceUrl = source;
    input.extensions = endings;
    input.limits.maxAddresses = 64;
    input.limits.maxBytes = 64 * 1024;
    input.limits.minFreeBytes = 0;
    HalfCache cache;
    const sb::web::GrabResult r = sb::web::GrabWebPage(input, cache);

    sb::fuzz::Check(r.folderCreated, "the page folder is made");
    sb::fuzz::Check(r.bytesSaved <= input.limits.maxBytes, "the byte limit holds");
    // Nothing lands outside the page folder, and it holds plain files only.
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dataFolder)) {
        ++entries;
        sb::fuzz::Check(e.path().filename() == "Page -1", "nothing beside the page folder");
    }
    sb::fuzz::Check(entries == 1, "the page folder alone");
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dataFolder / "Page -1")) {
        ++files;
        sb::fuzz::Check(e.is_regular_file() && !e.is_symlink(), "plain files in the page folder");
    }
    sb::fuzz::Check(files == r.filesSaved.size() + (r.pageWritten ? 1 : 0), "every file is accounted for");
    return 0;
}
