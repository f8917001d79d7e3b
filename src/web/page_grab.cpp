#include "web/page_grab.h"

#include "web/page_folder.h"
#include "web/page_folder_writer.h"
#include "web/replace_all.h"
#include "store/ascii_case.h"

#include <map>

namespace sb::web {
namespace {


// A local name is usable when its file is a plain name in the folder and
// is not the page file.
bool UsableLocalName(std::string_view localName) {
    const std::string disk = DiskName(localName);
    return IsPlainFileName(disk) && !store::EqualsAsciiNoCase(disk, kPageFileName);
}

// Where the reference that ends with the occurrence of `ext` at `p`
// (0-based) begins: after the nearest apostrophe, double quote or "=" at or
// before `p`, looking from the apostrophe just before `p` when there is one;
// at the start of the text when there is none.
std::size_t ReferenceStart(const std::string& scan, std::size_t p) {
    std::size_t i = p;
    if (i > 0 && scan[i - 1] == '\'') i = i - 1;
    while (true) {
        const char c = scan[i];
        if (c == '\'' || c == '"' || c == '=') return i + 1;
        if (i == 0) return 0;
        --i;
    }
}

// The base for relative references: the clip's address, or the href of
// the page's BASE tag.
struct Base {
    std::string url;
    std::string tag;  // the BASE tag as written, when there is one
};

Base ReadBase(const std::string& page, const std::string& sourceUrl) {
    Base b{sourceUrl, {}};
    const std::size_t at = page.find("<BASE");
    if (at == std::string::npos) return b;
    const std::size_t close = page.find('>', at);
    b.tag = page.substr(at, close == std::string::npos ? std::string::npos : close - at + 1);
    if (b.tag.find("href") != std::string::npos) {
        const std::size_t eq = b.tag.find('=');
        std::string value = b.tag.substr(eq + 1);
        if (!value.empty()) value.pop_back();
        // The href may be quoted: the address is what the quotes hold.
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            const std::size_t end = value.find(value.front(), 1);
            value = value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        }
        b.url = std::move(value);
    }
    return b;
}

// The base cut right after the first "/" that follows its "//".
std::string RootOf(const std::string& base) {
    const std::size_t slashes = base.find("//");
    if (slashes == std::string::npos) return base;
    const std::size_t slash = base.find('/', slashes + 2);
    if (slash == std::string::npos) return base;
    return base.substr(0, slash + 1);
}

class LocalNames {
public:
    explicit LocalNames(const PageFolderWriter& folder) : folder_(folder) {}
    // The local name for a reference whose last segment is `name`: the name
    // itself when usable, else one made up (the same one each time).
    std::string For(const std::string& name, const std::string& ext) {
        if (UsableLocalName(name)) return name;
        if (const auto it = madeUp_.find(name); it != madeUp_.end()) return it->second;
        const std::string suffix = IsPlainFileName(ext) && ext.find("%20") == std::string::npos ? ext : "";
        std::string candidate;
        do {
            candidate = "file" + std::to_string(++counter_) + suffix;
        } while (!UsableLocalName(candidate) || folder_.Exists(candidate) || taken(candidate));
        madeUp_.emplace(name, candidate);
        return candidate;
    }

private:
    bool taken(const std::string& candidate) const {
        for (const auto& [from, to] : madeUp_)
            if (to == candidate) return true;
        return false;
    }
    const PageFolderWriter& folder_;
    std::map<std::string, std::string> madeUp_;
    int counter_ = 0;
};

}  // namespace

void UrlDirectory(std::string& text) {
    if (const std::size_t q = text.find('?'); q != std::string::npos) text.resize(q + 1);
    while (!text.empty() && text.back() != '/') text.pop_back();
}

void UrlFileName(std::string& text) {
    if (const std::size_t slash = text.rfind('/'); slash != std::string::npos) text.erase(0, slash + 1);
}

std::string DiskName(std::string_view localName) {
    std::string name(localName);
    ReplaceAll(name, "%20", " ");
    return name;
}

bool IsSaved(const PageFolderWriter& folder, std::string_view localName) {
    return folder.Exists(DiskName(localName));
}

int FetchCachedUrl(cache::UrlCache& caches, std::string_view url, PageFolderWriter& folder,
                   std::string_view localName) {
    const std::optional<cache::CachedBody> body = caches.Find(url);
    if (!body) return -1;
    if (!IsSaved(folder, localName)) (void)folder.Write(DiskName(localName), body->bytes);
    return 0;
}

GrabResult GrabWebPage(const GrabInput& in, cache::UrlCache& caches) {
    GrabResult result;
    std::optional<PageFolderWriter> folder = PageFolderWriter::Create(in.dataFolder, in.pageFolderName);
    if (!folder) return result;
    result.folderCreated = true;

    std::string page = in.htmlText;
    std::string scan = in.htmlText;
    LocalNames names(*folder);
    std::optional<std::string> baseTag;
    auto fetch = [&](const std::string& url, const std::string& local) {
        const bool existed = IsSaved(*folder, local);
        const int r = FetchCachedUrl(caches, url, *folder, local);
        if (r == 0 && !existed) result.filesSaved.push_back(DiskName(local));
        return r;
    };

    // Reference pass: every occurrence of a listed ending followed by a
    // double quote, a space or "&".
    for (const std::string& ext : in.extensions) {
        if (ext.empty()) continue;
        const std::size_t length = ext.size();
        while (true) {
            std::size_t p = scan.find(ext + "\"");
            if (p == std::string::npos) p = scan.find(ext + " ");
            if (p == std::string::npos) p = scan.find(ext + "&");
            if (p == std::string::npos) break;

            if (p + length > 4) {
                const std::size_t start = ReferenceStart(scan, p);
                std::string ref = scan.substr(start, p + length - start);
                const std::string refOrig = ref;

                Base base = ReadBase(page, in.sourceUrl);
                if (!base.tag.empty()) baseTag = base.tag;
                std::string dir = base.url;
                UrlDirectory(dir);
                for (std::size_t up = ref.find("../"); up != std::string::npos; up = ref.find("../")) {
                    ref.erase(up, 3);
                    if (!dir.empty()) dir.pop_back();
                    if (ref.find("../") != std::string::npos) UrlDirectory(dir);
                }
                if (!ref.empty() && ref.front() == '/') ref.erase(0, 1);

                std::string first, parent;
                if (ref.find("http") == std::string::npos && ref.find("HTTP") == std::string::npos) {
                    if (!dir.empty() && dir.back() == '/') dir.pop_back();
                    first = dir + "/" + ref;
                    parent = dir;
                    if (!parent.empty()) parent.pop_back();
                    UrlDirectory(parent);
                } else {
                    first = ref;
                }
                const std::string path = ref;
                std::string name = ref;
                UrlFileName(name);
                const std::string local = names.For(name, ext);

                if (!IsSaved(*folder, local)) {
                    int r = fetch(first, local);
                    if (r == -1) r = fetch(parent + path, local);
                    if (r == -1) fetch(RootOf(dir) + path, local);
                    if (refOrig != local) ReplaceAll(page, refOrig, local);
                }
            }
            scan.erase(p, 5);
        }
    }

    // Image pass: IMG tags whose source is written in double quotes.
    scan = page;
    int counter = 0;
    for (std::size_t g = scan.find("<IMG"); g != std::string::npos; g = scan.find("<IMG")) {
        const std::size_t close = scan.find('>', g);
        const std::string tag = scan.substr(g, close == std::string::npos ? std::string::npos : close - g + 1);
        std::size_t src = tag.find("src=\"");
        if (src == std::string::npos) src = tag.find("SRC=\"");
        if (src != std::string::npos) {
            const std::size_t from = src + 5;
            const std::size_t to = tag.find('"', from);
            std::string value = to == std::string::npos ? std::string() : tag.substr(from, to - from);
            // A picture the reference pass saved is there under its disk
            // name ("%20" made a space) while the page says "%20".
            if (!value.empty() && !IsSaved(*folder, value)) {
                const std::string orig = value;
                ReplaceAll(value, "&amp;", "&");
                ++counter;
                const std::string number = std::to_string(counter);
                fetch(value, number);
                ReplaceAll(page, orig, number);
            }
        }
        // Everything through the tag's ">" is done with; the next tag may
        // follow at once.
        if (close == std::string::npos) break;
        scan.erase(0, close + 1);
    }

    if (baseTag) ReplaceAll(page, *baseTag, "");

    std::size_t end = page.size();
    if (const std::size_t html = page.find("</HTML>"); html != std::string::npos) {
        const std::size_t afterTag = html + 7;
        if (page.size() - afterTag <= 30) end = afterTag;
    }
    result.pageWritten = folder->WriteAtomically(kPageFileName, std::string_view(page).substr(0, end));
    result.page = std::move(page);
    return result;
}

}  // namespace sb::web
