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

// The cache as a map from URL to body.
class MapCache : public cache::UrlCache {
public:
    explicit MapCache(const std::map<std::string, std::string>& bodies) : bodies_(bodies) {}
    std::optional<cache::CachedBody> Find(std::string_view url) override {
        const auto it = bodies_.find(std::string(url));
        if (it == bodies_.end()) return std::nullopt;
        return cache::CachedBody{it->second, 0, false};
    }

private:
    const std::map<std::string, std::string>& bodies_;
};

const std::vector<std::string> kExtensions = {".css", ".png", ".js", ".htm", ".gif"};

class PageGrabTest : public ::testing::Test {
protected:
    fs::path data() const { return tmp_.path() / "data"; }
    fs::path folder() const { return data() / "Page -20240501 102030"; }

    void SetUp() override { fs::create_directories(data()); }
    void cache(const std::string& url, const std::string& body) { bodies_[url] = body; }
    GrabResult grab(const std::string& html, const std::string& sourceUrl = "http://h/a/b/page.html",
                    std::vector<std::string> extensions = kExtensions) {
        MapCache caches(bodies_);
        GrabInput in{data(), folder().filename().string(), html, sourceUrl, std::move(extensions)};
        return GrabWebPage(in, caches);
    }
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
    std::string pageFile() const { return files().at("HTMLBuffer.htm"); }

    test::TempFolder tmp_;
    std::map<std::string, std::string> bodies_;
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
        fs::remove_all(folder());
        bodies_.clear();
        cache(c.cachedAt, std::string("body of ") + c.cachedAt);
        const GrabResult r = grab(std::string("<HTML><HEAD><LINK href=\"") + c.ref + "\"></HEAD></HTML>");
        ASSERT_TRUE(r.folderCreated && r.pageWritten);
        EXPECT_EQ(files()[c.local], std::string("body of ") + c.cachedAt);
        EXPECT_EQ(pageFile(), std::string("<HTML><HEAD><LINK href=\"") + c.pageRef + "\"></HEAD></HTML>");
    }
}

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
    EXPECT_EQ(f.at("1"), "webp");
    EXPECT_EQ(f.at("2"), "png with query");  // "&amp;" made "&" for the look-up
    EXPECT_EQ(f.size(), 4u);                 // logo.css, 1, 2 and the page
    EXPECT_EQ(r.page, "<HTML><LINK href=\"logo.css\"><LINK href=\"y/logo.css\">"
                      "<STYLE>@import url(paren.css);</STYLE>"
                      "<IMG src=\"1\">"
                      "<IMG src=http://h/p.gif>"
                      "<IMG SRC=\"2\" alt=x>"
                      "</HTML>");
}

TEST_F(PageGrabTest, BackToBackImagesAreBothTaken) {
    cache("http://h/one.jpg", "1st");
    cache("http://h/two.jpg", "2nd");
    grab("<HTML><IMG src=\"http://h/one.jpg\"><IMG src=\"http://h/two.jpg\"></HTML>");
    EXPECT_EQ(files().at("1"), "1st");
    EXPECT_EQ(files().at("2"), "2nd");
    EXPECT_EQ(pageFile(), "<HTML><IMG src=\"1\"><IMG src=\"2\"></HTML>");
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
                      "<IMG src=\"my%20pic.png\"><IMG src=\"1\"></HTML>");
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"a b.css", "first"},
                                                          {"my pic.png", "picture"},
                                                          {"1", "numbered"},
                                                          {"HTMLBuffer.htm", r.page}}));
    EXPECT_EQ(r.filesSaved, (std::vector<std::string>{"a b.css", "my pic.png", "1"}));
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

TEST_F(PageGrabTest, ASecondGrabWritesNothing) {
    cache("http://h/a/b/s.css", "v1");
    ASSERT_TRUE(grab("<HTML><LINK href=\"s.css\"></HTML>").pageWritten);
    cache("http://h/a/b/s.css", "v2");
    const GrabResult again = grab("<HTML><LINK href=\"t.css\"></HTML>");
    EXPECT_FALSE(again.folderCreated);
    EXPECT_EQ(files().at("s.css"), "v1");
    EXPECT_EQ(pageFile(), "<HTML><LINK href=\"s.css\"></HTML>");
}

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
    for (const auto& e : fs::directory_iterator(data())) inData.insert(e.path().filename().string());
    EXPECT_EQ(inData, std::set<std::string>{folder().filename().string()});
}

TEST_F(PageGrabTest, ThePageFolderStaysInsideTheDataFolder) {
    cache("http://h/a/b/s.css", "body");
    const std::string page = "<HTML><LINK href=\"s.css\"></HTML>";
    auto grabInto = [&](const std::string& name) {
        MapCache caches(bodies_);
        return GrabWebPage({data(), name, page, "http://h/a/b/page.html", kExtensions}, caches);
    };
    for (const char* name : {"", ".", "..", "../outside", "a/b", "a\\b"})
        EXPECT_FALSE(grabInto(name).folderCreated) << name;
    EXPECT_FALSE(fs::exists(tmp_.path() / "outside"));

    // A link in the data folder under the page folder's name is never
    // followed, even when it points at an empty folder.
    fs::create_directories(tmp_.path() / "elsewhere");
    fs::create_directory_symlink(tmp_.path() / "elsewhere", data() / "Linked -2024");
    EXPECT_FALSE(grabInto("Linked -2024").folderCreated);
    EXPECT_TRUE(fs::is_empty(tmp_.path() / "elsewhere"));
    // Another spelling of an existing folder counts as that folder.
    fs::create_directories(data() / "SAME -2024");
    EXPECT_FALSE(grabInto("same -2024").folderCreated);
}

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
    std::ifstream in(data() / "f/kept.css");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "mine");
    EXPECT_EQ(FetchCachedUrl(caches, "http://h/x.css", *w, "../x.css"), 0);  // not written anywhere
    EXPECT_FALSE(fs::exists(data() / "x.css"));
}

TEST_F(PageGrabTest, NothingIsFetchedFromTheNetwork) {
    // A server that would answer if anyone asked.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    EXPECT_LT(::accept(server, nullptr, nullptr), 0) << "the grab connected to the server";
    ::close(server);
}

}  // namespace
}  // namespace sb::web
