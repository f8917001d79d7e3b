#include "web/page_grab.h"

#include "store/ascii_case.h"
#include "web/html_tags.h"
#include "web/page_address.h"
#include "web/page_folder.h"
#include "web/page_folder_writer.h"
#include "web/replace_all.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace sb::web {
namespace {

constexpr std::size_t npos = std::string::npos;

// A local name is usable when its file is a plain name in the folder and
// is not the page file.
bool UsableLocalName(std::string_view localName) {
    const std::string disk = DiskName(localName);
    return IsPlainFileName(disk) && !store::EqualsAsciiNoCase(disk, kPageFileName);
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
        std::string candidate = MakeUp(ext);
        madeUp_.emplace(name, candidate);
        return candidate;
    }
    // A new name "file<n><ext>" that nothing in the folder has.
    std::string MakeUp(const std::string& ext) {
        const std::string suffix = IsPlainFileName(ext) && ext.find("%20") == std::string::npos ? ext : "";
        std::string candidate;
        do {
            candidate = "file" + std::to_string(++counter_) + suffix;
        } while (!UsableLocalName(candidate) || folder_.Exists(candidate) || taken_.contains(candidate));
        taken_.insert(candidate);
        return candidate;
    }

private:
    const PageFolderWriter& folder_;
    std::unordered_map<std::string, std::string> madeUp_;
    std::unordered_set<std::string> taken_;
    int counter_ = 0;
};

// An occurrence of a listed ending followed by a double quote (kind 0), a
// space (1) or "&" (2), at `pos`.
struct EndingHit {
    std::uint32_t ext = 0;
    std::uint32_t kind = 0;
    std::size_t pos = 0;
};

// Every occurrence, in the order the ending pass takes them: ending by
// ending in list order, for each the double-quoted ones first, then those
// followed by a space, then by "&", each kind from the start of the page.
std::vector<EndingHit> FindEndingHits(std::string_view page, const std::vector<std::string>& exts) {
    std::vector<EndingHit> hits;
    for (std::size_t t = page.find_first_of("\" &"); t != npos; t = page.find_first_of("\" &", t + 1)) {
        const std::uint32_t kind = page[t] == '"' ? 0 : page[t] == ' ' ? 1 : 2;
        for (std::uint32_t k = 0; k < exts.size(); ++k) {
            const std::string& ext = exts[k];
            if (ext.empty() || ext.size() > t) continue;
            if (page.compare(t - ext.size(), ext.size(), ext) == 0) hits.push_back({k, kind, t - ext.size()});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const EndingHit& a, const EndingHit& b) {
        if (a.ext != b.ext) return a.ext < b.ext;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.pos < b.pos;
    });
    return hits;
}

// A reference the tag pass deals with: an attribute value of the page.
struct TagReference {
    enum Kind { Picture, Srcset, Link, Base } kind = Picture;
    std::size_t start = 0, end = 0;  // the value (Base: the whole tag)
    // Srcset: the SRC value of the IMG it belongs to (its own, or the one
    // after a SOURCE); start == end when there is none.
    std::size_t pictureStart = 0, pictureEnd = 0;
};

bool IsStyleOrIconLink(std::string_view page, const HtmlTag& tag) {
    const HtmlAttribute* rel = tag.Find("rel");
    if (!rel) return false;
    std::string_view value = page.substr(rel->valueStart, rel->valueEnd - rel->valueStart);
    while (!value.empty()) {
        const std::size_t blank = value.find_first_of(" \t\n\r\f");
        const std::string token = store::AsciiLowered(std::string(value.substr(0, blank)));
        if (token == "stylesheet" || token.ends_with("icon")) return true;
        value = blank == std::string_view::npos ? std::string_view() : value.substr(blank + 1);
    }
    return false;
}

// The tags the grab reads, in page order, and the base address of the page.
struct PageTags {
    std::vector<TagReference> references;
    std::optional<std::string> baseHref;  // of the first BASE tag with one
};

PageTags ReadTags(std::string_view page) {
    PageTags out;
    std::vector<std::size_t> waitingForPicture;  // SOURCE srcsets before their IMG
    ForEachTag(page, [&](const HtmlTag& tag) {
        auto doubleQuoted = [](const HtmlAttribute* a) { return a && a->quote == '"'; };
        if (tag.Is("img")) {
            const HtmlAttribute* src = tag.Find("src");
            const bool hasSrc = doubleQuoted(src) && src->valueEnd > src->valueStart;
            if (hasSrc) out.references.push_back({TagReference::Picture, src->valueStart, src->valueEnd, 0, 0});
            if (const HtmlAttribute* set = tag.Find("srcset"); doubleQuoted(set))
                out.references.push_back({TagReference::Srcset, set->valueStart, set->valueEnd,
                                          hasSrc ? src->valueStart : 0, hasSrc ? src->valueEnd : 0});
            for (std::size_t i : waitingForPicture) {
                out.references[i].pictureStart = hasSrc ? src->valueStart : 0;
                out.references[i].pictureEnd = hasSrc ? src->valueEnd : 0;
            }
            waitingForPicture.clear();
        } else if (tag.Is("source")) {
            if (const HtmlAttribute* set = tag.Find("srcset"); doubleQuoted(set)) {
                waitingForPicture.push_back(out.references.size());
                out.references.push_back({TagReference::Srcset, set->valueStart, set->valueEnd, 0, 0});
            }
        } else if (tag.Is("picture")) {
            waitingForPicture.clear();
        } else if (tag.Is("link")) {
            const HtmlAttribute* href = tag.Find("href");
            if (doubleQuoted(href) && href->valueEnd > href->valueStart && IsStyleOrIconLink(page, tag))
                out.references.push_back({TagReference::Link, href->valueStart, href->valueEnd, 0, 0});
        } else if (tag.Is("base")) {
            const HtmlAttribute* href = tag.Find("href");
            if (href && !out.baseHref)
                out.baseHref = std::string(page.substr(href->valueStart, href->valueEnd - href->valueStart));
            out.references.push_back({TagReference::Base, tag.start, tag.end, 0, 0});
        }
    });
    return out;
}

// One candidate of a srcset: its address and what follows it (" 2x").
struct SrcsetCandidate {
    std::string_view url;
    std::string_view descriptors;
};

// The candidates as a browser splits them: an address runs to a blank
// (commas at its end belong to the list); its descriptors run to the next
// comma outside parentheses.
std::vector<SrcsetCandidate> SplitSrcset(std::string_view value) {
    std::vector<SrcsetCandidate> out;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (blank(value[i]) || value[i] == ',')) ++i;
        if (i >= value.size()) break;
        const std::size_t urlStart = i;
        while (i < value.size() && !blank(value[i])) ++i;
        std::size_t urlEnd = i;
        if (value[urlEnd - 1] == ',') {
            while (urlEnd > urlStart && value[urlEnd - 1] == ',') --urlEnd;
            out.push_back({value.substr(urlStart, urlEnd - urlStart), {}});
            continue;
        }
        while (i < value.size() && blank(value[i])) ++i;
        const std::size_t descStart = i;
        int depth = 0;
        while (i < value.size() && (value[i] != ',' || depth > 0)) {
            if (value[i] == '(') ++depth;
            if (value[i] == ')' && depth > 0) --depth;
            ++i;
        }
        std::size_t descEnd = i;
        while (descEnd > descStart && blank(value[descEnd - 1])) --descEnd;
        out.push_back({value.substr(urlStart, urlEnd - urlStart), value.substr(descStart, descEnd - descStart)});
    }
    return out;
}

// A change of the page: bytes [start, end) of the copied HTML become `text`.
struct Edit {
    std::size_t start = 0, end = 0;
    std::string text;
};

class Grab {
public:
    Grab(const GrabInput& in, cache::UrlCache& caches, PageFolderWriter& folder, GrabProgress* progress,
         GrabResult& result)
        : in_(in), page_(in.htmlText), caches_(caches), folder_(folder), progress_(progress), result_(result),
          names_(folder) {}

    // The page with its references rewritten.
    std::string Run() {
        PageTags tags = ReadTags(page_);
        const std::string source = PageBase(in_.sourceUrl);
        // The ending pass joins texts as the old grab did; the tag pass
        // resolves addresses as a browser does.
        baseText_ = source;
        base_ = source;
        if (tags.baseHref) {
            baseText_ = DecodeAttributeAddress(*tags.baseHref);
            const std::string resolved = ResolveAddress(source, baseText_);
            if (!resolved.empty()) base_ = resolved;
        }
        const std::vector<EndingHit> hits = FindEndingHits(page_, in_.extensions);
        if (progress_) progress_->references.store(hits.size() + tags.references.size());
        EndingPass(hits);
        TagPass(tags.references);
        return Emit();
    }

private:
    bool Halted() {
        if (!halted_ && progress_ && progress_->stop.load()) {
            result_.stopped = true;
            halted_ = true;
        }
        return halted_;
    }
    void Handled() {
        if (progress_) progress_->handled.fetch_add(1, std::memory_order_relaxed);
    }

    // The body the caches hold for `url`; nothing when they hold none or
    // when the grab may look up no more.
    std::optional<cache::CachedBody> Lookup(const std::string& url) {
        if (Halted()) return std::nullopt;
        std::string key(cache::WithoutFragment(url));
        if (missing_.contains(key)) return std::nullopt;
        if (looked_.size() >= in_.limits.maxAddresses && !looked_.contains(key)) {
            result_.addressLimitReached = true;
            halted_ = true;
            return std::nullopt;
        }
        looked_.insert(key);
        std::optional<cache::CachedBody> body = caches_.Find(url);
        if (!body) missing_.insert(std::move(key));
        return body;
    }

    // Writes a body under its name on disk, within the grab's limits.
    bool Save(const cache::CachedBody& body, const std::string& diskName) {
        const std::uint64_t size = body.bytes.size();
        if (result_.bytesSaved + size > in_.limits.maxBytes) {
            result_.byteLimitReached = true;
            halted_ = true;
            return false;
        }
        if (const std::optional<std::uint64_t> free = folder_.FreeBytes();
            free && *free < size + in_.limits.minFreeBytes) {
            result_.diskNearlyFull = true;
            halted_ = true;
            return false;
        }
        if (!folder_.Write(diskName, body.bytes)) return false;
        result_.bytesSaved += size;
        result_.filesSaved.push_back(diskName);
        return true;
    }

    // FetchCachedUrl within the limits: 0 when the caches hold `url` (saved
    // as `local` unless that file is there), -1 otherwise.
    int Fetch(const std::string& url, const std::string& local) {
        const std::optional<cache::CachedBody> body = Lookup(url);
        if (!body) return -1;
        if (!IsSaved(folder_, local) && Save(*body, DiskName(local)))
            savedAs_.emplace(std::string(cache::WithoutFragment(url)), local);
        return 0;
    }

    // Where the reference that ends with the occurrence at `p` begins:
    // after the nearest apostrophe, double quote or "=" at or before `p`
    // (looking from the apostrophe just before `p` when there is one), at
    // the start of the page when there is none.
    std::size_t ReferenceStart(std::size_t p) {
        if (!delimitersRead_) {
            for (std::size_t i = page_.find_first_of("'\"="); i != npos; i = page_.find_first_of("'\"=", i + 1))
                delimiters_.push_back(i);
            delimitersRead_ = true;
        }
        std::size_t i = p;
        if (i > 0 && page_[i - 1] == '\'') i = i - 1;
        const auto it = std::upper_bound(delimiters_.begin(), delimiters_.end(), i);
        return it == delimiters_.begin() ? 0 : *(it - 1) + 1;
    }

    void EndingPass(const std::vector<EndingHit>& hits) {
        for (const EndingHit& hit : hits) {
            Handled();
            const std::size_t length = in_.extensions[hit.ext].size();
            const std::size_t p = hit.pos;
            if (p + length <= 4) continue;
            const std::size_t start = ReferenceStart(p);
            // Kept after a halt too: a reference rewritten before it is
            // rewritten wherever it occurs.
            refSites_.push_back({start, p + length, {}});
            if (Halted()) continue;
            std::string ref = page_.substr(start, p + length - start);
            if (refMap_.contains(ref)) continue;  // rewritten already, everywhere
            const std::string refOrig = ref;

            std::string dir = baseText_;
            UrlDirectory(dir);
            for (std::size_t up = ref.find("../"); up != npos; up = ref.find("../")) {
                ref.erase(up, 3);
                if (!dir.empty()) dir.pop_back();
                if (ref.find("../") != npos) UrlDirectory(dir);
            }
            if (!ref.empty() && ref.front() == '/') ref.erase(0, 1);

            std::string first, parent;
            if (ref.find("http") == npos && ref.find("HTTP") == npos) {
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
            const std::string local = names_.For(name, in_.extensions[hit.ext]);

            if (!IsSaved(folder_, local)) {
                int r = Fetch(first, local);
                if (r == -1) r = Fetch(parent + path, local);
                if (r == -1) Fetch(RootOf(dir) + path, local);
                // The page refers to the local name whatever the caches held.
                if (refOrig != local) refMap_.emplace(refOrig, local);
            }
        }
    }

    // The value of [start, end) as the ending pass left it.
    std::string AfterEndingPass(std::size_t start, std::size_t end) const {
        std::string out;
        std::size_t at = start;
        auto it = std::lower_bound(refSites_.begin(), refSites_.end(), start,
                                   [](const Edit& e, std::size_t s) { return e.start < s; });
        for (; it != refSites_.end() && it->start < end; ++it) {
            if (it->start < at || it->end > end) continue;
            const auto mapped = refMap_.find(page_.substr(it->start, it->end - it->start));
            if (mapped == refMap_.end()) continue;
            out.append(page_, at, it->start - at);
            out += mapped->second;
            at = it->end;
        }
        out.append(page_, at, end - at);
        return out;
    }

    // "1", "2", ... with the ending, a name nothing in the folder has.
    std::string NumberedName(const std::string& ending) {
        std::string name;
        do {
            name = std::to_string(++counter_) + ending;
        } while (folder_.Exists(name) || numbered_.contains(name));
        numbered_.insert(name);
        return name;
    }

    // The address a picture or a link stands for, and a second guess for a
    // relative one (against the folder of `alsoFrom`, an absolute address).
    std::vector<std::string> Addresses(std::string_view value, std::string_view alsoFrom = {}) const {
        std::vector<std::string> out;
        const std::string written = DecodeAttributeAddress(value);
        for (const std::string& base : {base_, std::string(alsoFrom)}) {
            if (base.empty()) continue;
            std::string url = ResolveAddress(base, written);
            if (!IsCacheableAddress(url)) continue;
            if (std::find(out.begin(), out.end(), url) == out.end()) out.push_back(std::move(url));
        }
        return out;
    }

    // The local name of a picture at one of `urls` (the first is the one it
    // is named after): one saved already, or a new number. Nothing while the
    // grab is halted and the picture was not saved before.
    std::optional<std::string> PictureName(const std::vector<std::string>& urls, bool numberWhenMissing) {
        for (const std::string& url : urls)
            if (const auto it = savedAs_.find(std::string(cache::WithoutFragment(url))); it != savedAs_.end())
                return it->second;
        const std::string key(cache::WithoutFragment(urls.front()));
        if (const auto it = unsaved_.find(key); it != unsaved_.end())
            return numberWhenMissing ? std::optional<std::string>(it->second) : std::nullopt;
        for (const std::string& url : urls) {
            std::optional<cache::CachedBody> body = Lookup(url);
            if (!body) continue;
            std::string ending = AddressEnding(urls.front());
            if (ending.empty()) ending = EndingForContentType(body->contentType);
            const std::string name = NumberedName(ending);
            if (!Save(*body, name)) return std::nullopt;
            savedAs_.emplace(key, name);
            return name;
        }
        if (halted_ || !numberWhenMissing) return std::nullopt;
        // Not cached: the page refers to it by its number all the same.
        std::string name = NumberedName(AddressEnding(urls.front()));
        unsaved_.emplace(key, name);
        return name;
    }

    void TagPass(const std::vector<TagReference>& references) {
        std::sort(refSites_.begin(), refSites_.end(),
                  [](const Edit& a, const Edit& b) { return a.start != b.start ? a.start < b.start : a.end > b.end; });
        for (const TagReference& ref : references) {
            if (ref.kind == TagReference::Base) {
                tagEdits_.push_back({ref.start, ref.end, {}});
                continue;
            }
            // After a halt nothing more is looked up, but what was saved
            // already is referred to wherever it occurs.
            (void)Halted();
            Handled();
            const std::string_view value = std::string_view(page_).substr(ref.start, ref.end - ref.start);
            if (ref.kind == TagReference::Srcset) {
                RewriteSrcset(ref, value);
                continue;
            }
            // Saved by the ending pass: the page refers to it already.
            if (IsSaved(folder_, AfterEndingPass(ref.start, ref.end))) continue;
            const std::vector<std::string> urls = Addresses(value);
            if (urls.empty()) continue;  // data:, about: and the like stay as written
            std::optional<std::string> name;
            if (ref.kind == TagReference::Picture) {
                name = PictureName(urls, true);
            } else {
                name = LinkName(urls.front());
            }
            if (name) tagEdits_.push_back({ref.start, ref.end, *name});
        }
    }

    // A style sheet or icon: saved under its own name when that is free.
    std::optional<std::string> LinkName(const std::string& url) {
        const std::string key(cache::WithoutFragment(url));
        if (const auto it = savedAs_.find(key); it != savedAs_.end()) return it->second;
        std::optional<cache::CachedBody> body = Lookup(url);
        if (!body) return std::nullopt;
        std::string ending = AddressEnding(url);
        if (ending.empty()) ending = EndingForContentType(body->contentType);
        std::string name = AddressFileName(url);
        if (AddressEnding(name).empty() || !UsableLocalName(name) || name.find('%') != npos || IsSaved(folder_, name) ||
            numbered_.contains(name))
            name = names_.MakeUp(ending);
        numbered_.insert(name);
        if (!Save(*body, name)) return std::nullopt;
        savedAs_.emplace(key, name);
        return name;
    }

    // The candidates the caches hold, under their local names; the others
    // are left out (an empty list makes the browser use the picture's SRC).
    void RewriteSrcset(const TagReference& ref, std::string_view value) {
        const std::string picture =
            ref.pictureEnd > ref.pictureStart
                ? ResolveAddress(base_, DecodeAttributeAddress(
                                            std::string_view(page_).substr(ref.pictureStart,
                                                                           ref.pictureEnd - ref.pictureStart)))
                : std::string();
        std::string rebuilt;
        bool changed = false;
        for (const SrcsetCandidate& c : SplitSrcset(value)) {
            std::string text;
            const std::vector<std::string> urls = Addresses(c.url, IsCacheableAddress(picture) ? picture : "");
            if (urls.empty()) {
                text = std::string(c.url);
            } else if (const std::optional<std::string> name = PictureName(urls, false)) {
                text = *name;
                changed = true;
            } else if (halted_) {
                text = std::string(c.url);  // not looked up: left as it is
            } else {
                changed = true;  // not cached: left out
                continue;
            }
            if (!c.descriptors.empty()) text += " " + std::string(c.descriptors);
            if (!rebuilt.empty()) rebuilt += ", ";
            rebuilt += text;
        }
        if (changed) tagEdits_.push_back({ref.start, ref.end, std::move(rebuilt)});
    }

    // The page with every edit made, in one pass. The tag pass's edits win
    // over the ending pass's where they meet.
    std::string Emit() const {
        std::vector<const Edit*> edits;
        edits.reserve(tagEdits_.size() + refSites_.size());
        for (const Edit& e : tagEdits_) edits.push_back(&e);
        std::vector<Edit> refEdits;
        refEdits.reserve(refSites_.size());
        for (const Edit& site : refSites_) {
            const auto mapped = refMap_.find(page_.substr(site.start, site.end - site.start));
            if (mapped == refMap_.end()) continue;
            // tagEdits_ are in page order and do not overlap each other.
            auto next = std::lower_bound(tagEdits_.begin(), tagEdits_.end(), site.end,
                                         [](const Edit& e, std::size_t end) { return e.start < end; });
            if (next != tagEdits_.begin() && std::prev(next)->end > site.start) continue;
            refEdits.push_back({site.start, site.end, mapped->second});
        }
        for (const Edit& e : refEdits) edits.push_back(&e);
        std::stable_sort(edits.begin(), edits.end(), [](const Edit* a, const Edit* b) {
            return a->start != b->start ? a->start < b->start : a->end > b->end;
        });
        std::string out;
        out.reserve(page_.size());
        std::size_t at = 0;
        for (const Edit* e : edits) {
            if (e->start < at) continue;  // inside one made already
            out.append(page_, at, e->start - at);
            out += e->text;
            at = e->end;
        }
        out.append(page_, at, npos);
        return out;
    }

    const GrabInput& in_;
    const std::string& page_;
    cache::UrlCache& caches_;
    PageFolderWriter& folder_;
    GrabProgress* progress_;
    GrabResult& result_;
    LocalNames names_;

    std::string baseText_;  // the base as the ending pass joins it
    std::string base_;      // the absolute base address
    bool halted_ = false;
    std::unordered_set<std::string> looked_, missing_;
    std::unordered_map<std::string, std::string> savedAs_;  // address -> local name of its file
    std::unordered_map<std::string, std::string> unsaved_;  // address -> number of a picture not cached
    std::unordered_map<std::string, std::string> refMap_;   // reference as written -> local name
    std::vector<Edit> refSites_;                            // the ending pass's references (text unused)
    std::vector<Edit> tagEdits_;                            // in page order
    std::unordered_set<std::string> numbered_;
    std::vector<std::size_t> delimiters_;
    bool delimitersRead_ = false;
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

GrabResult GrabWebPage(const GrabInput& in, cache::UrlCache& caches, GrabProgress* progress) {
    GrabResult result;
    std::optional<PageFolderWriter> folder = PageFolderWriter::Create(in.dataFolder, in.pageFolderName);
    if (!folder) return result;
    result.folderCreated = true;

    std::string page = Grab(in, caches, *folder, progress, result).Run();

    std::size_t end = page.size();
    if (const std::size_t html = FindNoCase(page, "</html>"); html != std::string::npos) {
        const std::size_t afterTag = html + 7;
        if (page.size() - afterTag <= 30) end = afterTag;
    }
    result.pageWritten = folder->WriteAtomically(kPageFileName, std::string_view(page).substr(0, end));
    result.page = std::move(page);
    return result;
}

std::string GrabEndMessage(const GrabResult& r, const GrabLimits& limits) {
    if (r.stopped) return {};
    if (r.diskNearlyFull)
        return "The web page grab stopped early: the disk that holds the data folder is nearly full. "
               "The files it had copied are in the page folder.";
    if (r.byteLimitReached)
        return "The web page grab stopped early: its files reached the most one page may take (" +
               std::to_string((limits.maxBytes + (1u << 20) - 1) >> 20) +
               " MB). The files it had copied are in the page folder.";
    if (r.addressLimitReached)
        return "The web page refers to more than " + std::to_string(limits.maxAddresses) + " files; only the first " +
               std::to_string(limits.maxAddresses) + " were looked for in the browser caches.";
    return {};
}

}  // namespace sb::web
