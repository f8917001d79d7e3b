// The page grab: URL texts, the reference and image passes with their edge
// cases, hostile names, the page folder's safety, and that nothing is ever
// fetched from the network.
#include "web/page_grab.h"

#include "web/cache/url_cache.h"
#include "web/page_folder_writer.h"

#include "support/temp_folder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace sb::web {
namespace {

namespace fs = std::filesystem;

TEST(UrlTextTest, UrlDirectory) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://h/a/b/page.html", "http://h/a/b/"},
        {"http://h/a/b/", "http://h/a/b/"},
        {"http://h/a/page.php?x=1/2", "http://h/a/"},  // cut after "?", then back to a "/"
        {"http://h/a/?q", "http://h/a/"},
        {"http://h", "http://"},
        {"page.html", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        UrlDirectory(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST(UrlTextTest, UrlFileName) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"css/site.css", "site.css"},
        {"site.css", "site.css"},
        {"http://h/a/b.png?v=1/2", "2"},
        {"dir/", ""},
        {"/", ""},
        {"a\\b.css", "a\\b.css"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        UrlFileName(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

// The cache as a map from URL to body (and to its Content-Type), counting
// the look-ups.
class MapCache : public cache::UrlCache {
public:
    // bodies is held by reference, so the map passed in must outlive the cache; in the fixture it
    // is bodies_. The type map is copied.
    explicit MapCache(const std::map<std::string, std::string>& bodies,
                      const std::map<std::string, std::string>& types = {})
        : bodies_(bodies), types_(types) {}
    // Every call counts as a look-up, hits and misses alike. A hit returns the body with its
    // Content-Type, or an empty type when none was recorded for that URL.
    std::optional<cache::CachedBody> Find(std::string_view url) override {
        ++lookups;
        const auto it = bodies_.find(std::string(url));
        if (it == bodies_.end()) return std::nullopt;
        const auto type = types_.find(it->first);
        return cache::CachedBody{it->second, 0, false, type == types_.end() ? "" : type->second};
    }
    int lookups = 0;

private:
    const std::map<std::string, std::string>& bodies_;
    const std::map<std::string, std::string> types_;
};

// The endings handed to a grab unless a test gives its own. The tests show that a reference with a
// listed ending keeps its file name, while an image with any other ending is given a number.
const std::vector<std::string> kExtensions = {".css", ".png", ".js", ".htm", ".gif"};

class PageGrabTest : public ::testing::Test {
protected:
    fs::path data() const { return tmp_.path() / "data"; }
    // Only this folder's name goes into GrabInput, so the grab itself creates the folder under
    // data(). The tests read the saved files back from here.
    fs::path folder() const { return data() / "Page -20240501 102030"; }

    // Only the data folder exists before a test. A grab into a page folder that already exists
    // writes nothing, so the page folder is left for the grab to make.
    void SetUp() override { fs::create_directories(data()); }
    // Entries stay in bodies_ across grabs within one test, and a later call for the same URL
    // overwrites the body. A type is stored only when given, so untyped entries answer with an
    // empty Content-Type.
    void cache(const std::string& url, const std::string& body, const std::string& type = "") {
        bodies_[url] = body;
        if (!type.empty()) types_[url] = type;
    }
    GrabResult grab(const std::string& html, const std::string& sourceUrl = "http://h/a/b/page.html",
                    std::vector<std::string> extensions = kExtensions, GrabLimits limits = {},
                    GrabProgress* progress = nullptr) {
        // A fresh cache is made for each grab, so lookups_ afterwards holds the count for this
        // grab alone.
        MapCache caches(bodies_, types_);
        GrabInput in{data(), folder().filename().string(), html, sourceUrl, std::move(extensions), limits};
        GrabResult r = GrabWebPage(in, caches, progress);
        lookups_ = caches.lookups;
        return r;
    }
    // Reads every file in the page folder into a map from file name to its bytes;
    // directory_iterator throws if the grab never created the folder.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(folder())) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            out[e.path().filename().string()] = s.str();
        }
        return out;
    }
    // at() throws when the grab wrote no page file, so a missing page fails the test instead of
    // comparing against an empty text.
    std::string pageFile() const { return files().at("HTMLBuffer.htm"); }

    test::TempFolder tmp_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, std::string> types_;
    int lookups_ = 0;
};

TEST_F(PageGrabTest, ReferencesAreFetchedFromTheirUrlsAndRewrittenToLocalNames) {
    const struct {
        const char* what;
        const char* ref;       // as written in the page, between double quotes
        const char* cachedAt;  // the only URL the cache holds it under
        const char* local;     // the file it is saved as
        const char* pageRef;   // how the page refers to it afterwards
    } cases[] = {
        {"sub-folder", "css/site.css", "http://h/a/b/css/site.css", "site.css", "site.css"},
        {"one parent step, first try", "../up.css", "http://h/a/b/up.css", "up.css", "up.css"},
        {"one parent step, second try", "../up.css", "http://h/a/up.css", "up.css", "up.css"},
        {"two parent steps, first try", "../../up2.css", "http://h/a/up2.css", "up2.css", "up2.css"},
        {"two parent steps, second try", "../../up2.css", "http://h/up2.css", "up2.css", "up2.css"},
        {"leading slash, directory", "/s.css", "http://h/a/b/s.css", "s.css", "s.css"},
        {"leading slash, above", "/s.css", "http://h/a/s.css", "s.css", "s.css"},
        {"leading slash, host root", "/s.css", "http://h/s.css", "s.css", "s.css"},
        {"absolute", "http://cdn.example/lib/app.js", "http://cdn.example/lib/app.js", "app.js", "app.js"},
        {"%20 in the name", "my%20style.css", "http://h/a/b/my%20style.css", "my style.css", "my%20style.css"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder and cache are emptied for each row, because a grab into an existing page
        // folder writes nothing and a body left from an earlier row could answer a different
        // address.
        fs::remove_all(folder());
        bodies_.clear();
        cache(c.cachedAt, std::string("body of ") + c.cachedAt);
        const GrabResult r = grab(std::string("<HTML><HEAD><LINK href=\"") + c.ref + "\"></HEAD></HTML>");
        ASSERT_TRUE(r.folderCreated && r.pageWritten);
        EXPECT_EQ(files()[c.local], std::string("body of ") + c.cachedAt);
        EXPECT_EQ(pageFile(), std::string("<HTML><HEAD><LINK href=\"") + c.pageRef + "\"></HEAD></HTML>");
    }
}

// The second "logo.css" keeps its written path because its name is already taken. Images are
// numbered in page order across the pass, so pic.webp is 1 and q.png is 2. The unquoted p.gif is
// never found, which leaves three saved files plus the page.
TEST_F(PageGrabTest, ScanningRulesDecideWhatIsFoundAndHowItIsNamed) {
    cache("http://h/a/b/x/logo.css", "first");
    cache("http://h/a/b/y/logo.css", "second");
    cache("http://h/a/b/paren.css", "never");
    cache("http://h/pic.webp", "webp");
    cache("http://h/p.gif", "gif");
    cache("http://h/q.png?a=1&b=2", "png with query");
    const GrabResult r =
        grab("<HTML><LINK href=\"x/logo.css\"><LINK href=\"y/logo.css\">"  // same name twice: the first wins
             "<STYLE>@import url(paren.css);</STYLE>"                      // ")" after the ending: not found
             "<IMG src=\"http://h/pic.webp\">"                             // not a listed ending: numbered
             "<IMG src=http://h/p.gif>"                                    // not in double quotes
             "<IMG SRC=\"http://h/q.png?a=1&amp;b=2\" alt=x>"              // upper-case SRC, an entity in the URL
             "</HTML>",
             "http://h/a/b/page.html", {".css", ".gif"});
    const auto f = files();
    EXPECT_EQ(f.at("logo.css"), "first");
    EXPECT_EQ(f.count("paren.css"), 0u);
    EXPECT_EQ(f.at("1.webp"), "webp");
    EXPECT_EQ(f.at("2.png"), "png with query");  // "&amp;" made "&" for the look-up
    EXPECT_EQ(f.size(), 4u);                 // logo.css, 1, 2 and the page
    EXPECT_EQ(r.page, "<HTML><LINK href=\"logo.css\"><LINK href=\"y/logo.css\">"
                      "<STYLE>@import url(paren.css);</STYLE>"
                      "<IMG src=\"1.webp\">"
                      "<IMG src=http://h/p.gif>"
                      "<IMG SRC=\"2.png\" alt=x>"
                      "</HTML>");
}

// The second tag starts right where the first one ends; both must still be found and numbered in
// page order, 1 then 2.
TEST_F(PageGrabTest, BackToBackImagesAreBothTaken) {
    cache("http://h/one.jpg", "1st");
    cache("http://h/two.jpg", "2nd");
    grab("<HTML><IMG src=\"http://h/one.jpg\"><IMG src=\"http://h/two.jpg\"></HTML>");
    EXPECT_EQ(files().at("1.jpg"), "1st");
    EXPECT_EQ(files().at("2.jpg"), "2nd");
    EXPECT_EQ(pageFile(), "<HTML><IMG src=\"1.jpg\"><IMG src=\"2.jpg\"></HTML>");
}

// A name with "%20" is saved with a space; every later test for that file
// looks for the saved name, so the image pass keeps the picture the
// reference pass saved, and a second reference of that name is left as
// written (as for any name taken twice).
TEST_F(PageGrabTest, ANameSavedWithASpaceIsFoundAgain) {
    cache("http://h/a/b/x/a%20b.css", "first");
    cache("http://h/a/b/y/a%20b.css", "second");
    cache("http://h/a/b/img/my%20pic.png", "picture");
    cache("http://h/a/b/p.jpg", "numbered");
    const GrabResult r = grab("<HTML><LINK href=\"x/a%20b.css\"><LINK href=\"y/a%20b.css\">"
                              "<IMG src=\"img/my%20pic.png\"><IMG src=\"http://h/a/b/p.jpg\"></HTML>");
    EXPECT_EQ(r.page, "<HTML><LINK href=\"a%20b.css\"><LINK href=\"y/a%20b.css\">"
                      "<IMG src=\"my%20pic.png\"><IMG src=\"1.jpg\"></HTML>");
    EXPECT_EQ(files(),
              (std::map<std::string, std::string>{
                  {"a b.css", "first"}, {"my pic.png", "picture"}, {"1.jpg", "numbered"}, {"HTMLBuffer.htm", r.page}}));
    // filesSaved lists names in the order they were saved: the style sheet, then the picture kept
    // under its own name, then the numbered image.
    EXPECT_EQ(r.filesSaved, (std::vector<std::string>{"a b.css", "my pic.png", "1.jpg"}));
}

TEST_F(PageGrabTest, BaseHrefQuotedOrNotGivesTheBaseAndTheTagIsDropped) {
    for (const char* tag :
         {"<BASE href=\"http://other/dir/\">", "<BASE href='http://other/dir/'>", "<BASE href=http://other/dir/>"}) {
        SCOPED_TRACE(tag);
        fs::remove_all(folder());
        cache("http://other/dir/s.css", "based");
        grab(std::string("<HTML><HEAD>") + tag + "<LINK href=\"s.css\"></HEAD></HTML>");
        EXPECT_EQ(files()["s.css"], "based");
        EXPECT_EQ(pageFile(), "<HTML><HEAD><LINK href=\"s.css\"></HEAD></HTML>");
    }
}

// Text after the closing tag is dropped when it is 30 characters or fewer and kept when it is
// longer. So "\r\n" and 30 x's are cut, while 31 x's stay.
TEST_F(PageGrabTest, ThePageEndsAtItsHtmlEndTagUnlessMoreThan30CharactersFollow) {
    const struct {
        std::string tail;
        bool kept;
    } cases[] = {{"", true}, {"\r\n", false}, {std::string(30, 'x'), false}, {std::string(31, 'x'), true}};
    for (const auto& c : cases) {
        fs::remove_all(folder());
        grab("<HTML><P>a</P></HTML>" + c.tail);
        EXPECT_EQ(pageFile(), "<HTML><P>a</P></HTML>" + (c.kept ? c.tail : "")) << c.tail.size();
    }
}

// The second grab targets the same page folder. Because the folder already exists, nothing is
// created or overwritten: s.css keeps v1, and the page still names s.css rather than t.css.
TEST_F(PageGrabTest, ASecondGrabWritesNothing) {
    cache("http://h/a/b/s.css", "v1");
    ASSERT_TRUE(grab("<HTML><LINK href=\"s.css\"></HTML>").pageWritten);
    cache("http://h/a/b/s.css", "v2");
    const GrabResult again = grab("<HTML><LINK href=\"t.css\"></HTML>");
    EXPECT_FALSE(again.folderCreated);
    EXPECT_EQ(files().at("s.css"), "v1");
    EXPECT_EQ(pageFile(), "<HTML><LINK href=\"s.css\"></HTML>");
}

// Names with backslashes, a 300-character name, and either case of the page file's own name are
// each replaced by "file", a number and the original ending. The numbers follow the ending list,
// so both .css names come before the .htm name and then the .HTM one.
TEST_F(PageGrabTest, HostileNamesBecomePlainNamesInsideTheFolder) {
    const std::string longName(300, 'n');
    cache("http://h/a/b/..\\..\\evil.css", "backslashes");
    cache("http://h/a/b/HTMLBuffer.htm", "not the page");
    cache("http://h/a/b/" + longName + ".css", "long");
    cache("http://h/a/b/htmlbuffer.HTM", "not the page either");
    const GrabResult r = grab("<HTML><LINK href=\"..\\..\\evil.css\"><A href=\"HTMLBuffer.htm\">"
                              "<LINK href=\"" +
                                  longName + ".css\"><A href=\"htmlbuffer.HTM\"></HTML>",
                              "http://h/a/b/page.html", {".css", ".htm", ".HTM"});
    ASSERT_TRUE(r.pageWritten);
    const auto f = files();
    EXPECT_EQ(f.at("file1.css"), "backslashes");
    EXPECT_EQ(f.at("file2.css"), "long");
    EXPECT_EQ(f.at("file3.htm"), "not the page");
    EXPECT_EQ(f.at("file4.HTM"), "not the page either");
    EXPECT_EQ(f.size(), 5u);
    EXPECT_EQ(pageFile(), "<HTML><LINK href=\"file1.css\"><A href=\"file3.htm\"><LINK href=\"file2.css\">"
                          "<A href=\"file4.HTM\"></HTML>");
    // Nothing landed beside the page folder.
    std::set<std::string> inData;
    // After the grab the data folder must hold the page folder and nothing else, so no hostile
    // name wrote beside it.
    for (const auto& e : fs::directory_iterator(data())) inData.insert(e.path().filename().string());
    EXPECT_EQ(inData, std::set<std::string>{folder().filename().string()});
}

TEST_F(PageGrabTest, ThePageFolderStaysInsideTheDataFolder) {
    cache("http://h/a/b/s.css", "body");
    const std::string page = "<HTML><LINK href=\"s.css\"></HTML>";
    // Builds its own untyped cache and passes the folder name directly, so each name below is
    // tried in place of the fixture's fixed one.
    auto grabInto = [&](const std::string& name) {
        MapCache caches(bodies_);
        return GrabWebPage({data(), name, page, "http://h/a/b/page.html", kExtensions, {}}, caches);
    };
    // An empty name, dot names, and any name with a slash or backslash are refused before any
    // folder is made.
    for (const char* name : {"", ".", "..", "../outside", "a/b", "a\\b"})
        EXPECT_FALSE(grabInto(name).folderCreated) << name;
    EXPECT_FALSE(fs::exists(tmp_.path() / "outside"));

    // A link in the data folder under the page folder's name is never
    // followed, even when it points at an empty folder.
    fs::create_directories(tmp_.path() / "elsewhere");
    // The link points at a real, empty folder. The grab must refuse the name rather than write
    // through the link, so elsewhere stays empty.
    fs::create_directory_symlink(tmp_.path() / "elsewhere", data() / "Linked -2024");
    EXPECT_FALSE(grabInto("Linked -2024").folderCreated);
    EXPECT_TRUE(fs::is_empty(tmp_.path() / "elsewhere"));
    // Another spelling of an existing folder counts as that folder.
    fs::create_directories(data() / "SAME -2024");
    // The existing folder differs only in letter case, and that alone makes the grab refuse the
    // name.
    EXPECT_FALSE(grabInto("same -2024").folderCreated);
}

// FetchCachedUrl returns -1 on a cache miss and writes nothing; on a hit it returns 0. It turns
// "%20" into a space in the local name, leaves a file that already exists as it was, and returns 0
// but writes nothing for a name that reaches outside the folder.
TEST_F(PageGrabTest, FetchCachedUrlAnswersFromTheCacheAndKeepsAnExistingFile) {
    cache("http://h/x.css", "cached");
    MapCache caches(bodies_);
    std::optional<PageFolderWriter> w = PageFolderWriter::Create(data(), "f");
    ASSERT_TRUE(w);
    EXPECT_EQ(FetchCachedUrl(caches, "http://h/missing.css", *w, "m.css"), -1);
    EXPECT_FALSE(fs::exists(data() / "f/m.css"));
    EXPECT_EQ(FetchCachedUrl(caches, "http://h/x.css", *w, "a%20b.css"), 0);
    EXPECT_TRUE(fs::exists(data() / "f/a b.css"));
    ASSERT_TRUE(w->Write("kept.css", "mine"));
    EXPECT_EQ(FetchCachedUrl(caches, "http://h/x.css", *w, "kept.css"), 0);
    // in >> kept reads only up to the first whitespace, which is enough here because "mine" has
    // none.
    std::ifstream in(data() / "f/kept.css");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "mine");
    EXPECT_EQ(FetchCachedUrl(caches, "http://h/x.css", *w, "../x.css"), 0);  // not written anywhere
    EXPECT_FALSE(fs::exists(data() / "x.css"));
}

// What Chromium and Firefox put on the clipboard: lower-case tags, absolute
// addresses with query strings and no endings, srcset candidates left
// relative, and (Firefox) the page's origin alone as its address.
TEST_F(PageGrabTest, RealCopiesAreGrabbedWhateverTheCaseAndTheAddresses) {
    // Images without an ending take one from their Content-Type: getimg becomes 2.png, and
    // photo.jpg?w=800 becomes 3.jpg with the query gone. The style sheet keeps its name without
    // the query.
    cache("http://h/pics/red.png", "red", "image/png");
    cache("http://h/getimg?id=42&size=s", "green", "image/png");
    cache("http://h/photo.jpg?w=800", "photo", "image/jpeg");
    cache("http://h/small.png", "small", "image/png");
    cache("http://h/big.png", "big", "image/png");
    cache("http://h/theme.css?v=3", "sheet", "text/css");
    const GrabResult r =
        grab("<html><head><link rel=\"stylesheet\" href=\"http://h/theme.css?v=3\"></head><body>"
             "<img src=\"http://h/pics/red.png\" alt=\"red\">"
             "<img src=\"http://h/getimg?id=42&amp;size=s\" alt=\"green\">"
             "<Img Src=\"http://h/photo.jpg?w=800\">"
             "<img src=\"http://h/small.png\" srcset=\"small.png 1x, big.png 2x, huge.png 3x\">"
             "<picture><source srcset=\"big.png\" type=\"image/png\"><img src=\"http://h/small.png\"></picture>"
             "<img src=\"data:image/gif;base64,R0lGODlh\">"
             "</body></html>\r\n",
             "http://h", {".css"});
    EXPECT_EQ(pageFile(), "<html><head><link rel=\"stylesheet\" href=\"theme.css\"></head><body>"
                          "<img src=\"1.png\" alt=\"red\">"
                          "<img src=\"2.png\" alt=\"green\">"
                          "<Img Src=\"3.jpg\">"
                          "<img src=\"4.png\" srcset=\"4.png 1x, 5.png 2x\">"
                          "<picture><source srcset=\"5.png\" type=\"image/png\"><img src=\"4.png\"></picture>"
                          "<img src=\"data:image/gif;base64,R0lGODlh\">"
                          "</body></html>");
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"theme.css", "sheet"},
                                                           {"1.png", "red"},
                                                           {"2.png", "green"},
                                                           {"3.jpg", "photo"},
                                                           {"4.png", "small"},
                                                           {"5.png", "big"},
                                                           {"HTMLBuffer.htm", pageFile()}}));
    // No limit was reached and the grab was not stopped, so no closing message is produced.
    EXPECT_TRUE(GrabEndMessage(r, {}).empty());
}

// BASE and the closing HTML tag are matched in any letter case. Each row caches the same two
// files, and the picture p gets its .gif ending from its Content-Type.
TEST_F(PageGrabTest, TagsAreReadInAnyCase) {
    const struct {
        const char* what;
        const char* html;
        const char* page;  // as saved
    } cases[] = {
        {"base, lower case", "<html><base href=\"http://other/dir/\"><link href=\"s.css\"><img src=\"p\"></html>",
         "<html><link href=\"s.css\"><img src=\"1.gif\"></html>"},
        {"base, mixed case, single quotes",
         "<HTML><Base HREF='http://other/dir/'><LINK href=\"s.css\"><IMG SRC=\"p\"></HTML>",
         "<HTML><LINK href=\"s.css\"><IMG SRC=\"1.gif\"></HTML>"},
        {"relative base", "<html><base href=\"/dir/\"><img src=\"p\"></html> ", "<html><img src=\"1.gif\"></html>"},
        {"closing tag in any case", "<html><p>x</p></Html>\n\n", "<html><p>x</p></Html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        bodies_.clear();
        cache("http://other/dir/s.css", "sheet");
        cache("http://other/dir/p", "picture", "image/gif");
        grab(c.html, c.what == std::string("relative base") ? "http://other/x/page.html" : "http://h/a/page.html");
        EXPECT_EQ(pageFile(), c.page);
    }
}

// Firefox gives the origin as the page's address; a relative candidate of
// a picture in a sub-folder is found beside the picture.
TEST_F(PageGrabTest, SrcsetCandidatesAreLookedForBesideTheirPicture) {
    cache("http://h/a/b/s.png", "small", "image/png");
    cache("http://h/a/b/l.png", "large", "image/png");
    grab("<img src=\"http://h/a/b/s.png\" srcset=\"l.png 2x, gone.png 3x\">"
         "<img src=\"http://h/a/b/s.png\" srcset=\"gone.png 3x\">",
         "http://h", {".css"});
    EXPECT_EQ(pageFile(), "<img src=\"1.png\" srcset=\"2.png 2x\"><img src=\"1.png\" srcset=\"\">");
    EXPECT_EQ(files().at("2.png"), "large");
}

// 2000 copies of the same two references must cost one look-up per address, not one per
// occurrence. The svg Content-Type gives 1.svg, and the missing sheet is left as written every
// time.
TEST_F(PageGrabTest, EveryReferenceToOneAddressIsLookedUpOnce) {
    cache("http://h/logo", "logo", "image/svg+xml");
    std::string html = "<HTML>";
    for (int i = 0; i < 2000; ++i) html += "<img src=\"http://h/logo\"><LINK href=\"missing.css\">";
    const GrabResult r = grab(html + "</HTML>");
    std::string expected = "<HTML>";
    for (int i = 0; i < 2000; ++i) expected += "<img src=\"1.svg\"><LINK href=\"missing.css\">";
    EXPECT_EQ(pageFile(), expected + "</HTML>");
    EXPECT_EQ(r.filesSaved, std::vector<std::string>{"1.svg"});
    // The picture once, the style sheet under its three addresses once each.
    EXPECT_EQ(lookups_, 4);
}

TEST_F(PageGrabTest, LimitsEndTheGrabAndThePageKeepsWhatWasGrabbed) {
    for (int i = 1; i <= 4; ++i) cache("http://h/p" + std::to_string(i), "body " + std::to_string(i), "image/png");
    // The first picture once more at the end: what was saved before the
    // grab ended is referred to wherever it occurs.
    const std::string html = "<HTML><img src=\"http://h/p1\"><img src=\"http://h/p2\"><img src=\"http://h/p3\">"
                             "<img src=\"http://h/p4\"><img src=\"http://h/p1\"></HTML>";
    // Each limit is set on its own: two addresses, 12 bytes (exactly two of the 6-byte bodies such
    // as "body 1"), and a free-space floor that no disk can meet.
    GrabLimits addresses;
    addresses.maxAddresses = 2;
    GrabLimits bytes;
    bytes.maxBytes = 12;  // two bodies of 6 bytes
    GrabLimits disk;
    disk.minFreeBytes = std::numeric_limits<std::uint64_t>::max() / 2;
    const struct {
        const char* what;
        GrabLimits limits;
        bool stopFirst;
        std::size_t saved;
        // A pointer to the GrabResult flag each row expects, so one loop can check four different
        // reasons.
        bool GrabResult::*reason;
        const char* message;
    } cases[] = {
        {"addresses", addresses, false, 2, &GrabResult::addressLimitReached, "more than 2 files"},
        {"bytes", bytes, false, 2, &GrabResult::byteLimitReached, "the most one page may take"},
        {"free space", disk, false, 0, &GrabResult::diskNearlyFull, "nearly full"},
        {"stop", {}, true, 0, &GrabResult::stopped, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        GrabProgress progress;
        // With stop set before the grab starts, nothing is looked up or saved, yet the page file
        // is still written.
        progress.stop = c.stopFirst;
        const GrabResult r = grab(html, "http://h/a/page.html", kExtensions, c.limits, &progress);
        EXPECT_TRUE(r.*c.reason);
        EXPECT_EQ(r.filesSaved.size(), c.saved);
        EXPECT_EQ(files().size(), c.saved + 1);  // and the page file
        std::string expected = "<HTML>";
        for (std::size_t i = 1; i <= 4; ++i)
            expected +=
                "<img src=\"" + (i <= c.saved ? std::to_string(i) + ".png" : "http://h/p" + std::to_string(i)) + "\">";
        // The fifth tag repeats p1, so it refers to 1.png whenever p1 was saved before the grab
        // ended.
        expected += c.saved > 0 ? "<img src=\"1.png\">" : "<img src=\"http://h/p1\">";
        EXPECT_EQ(pageFile(), expected + "</HTML>");
        const std::string message = GrabEndMessage(r, c.limits);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Every limit produces a message that names it; only a stop ends with an empty message.
        EXPECT_EQ(message.empty(), c.stopFirst);
        if (c.stopFirst) {
            EXPECT_EQ(lookups_, 0);
        }
    }
}

// The cache is empty in this test, so the network would be the only place these files could come
// from. The test checks that nothing was saved and that nothing connected.
TEST_F(PageGrabTest, NothingIsFetchedFromTheNetwork) {
    // A server that would answer if anyone asked.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // addr has port 0, so the system picks a free loopback port, which getsockname then reads back
    // into addr.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    const GrabResult r = grab("<HTML><LINK href=\"" + origin + "/s.css\"><IMG src=\"" + origin +
                                  "/p.webp\"><LINK href=\"t.css\"></HTML>",
                              origin + "/page.html");
    EXPECT_TRUE(r.pageWritten);
    EXPECT_TRUE(r.filesSaved.empty());
    // On a non-blocking socket, accept fails at once when no connection is waiting, so a negative
    // result shows the grab never connected.
    EXPECT_LT(::accept(server, nullptr, nullptr), 0) << "the grab connected to the server";
    ::close(server);
}

}  // namespace
}  // namespace sb::web
