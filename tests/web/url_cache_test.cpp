// The browsers' cache readers on entries written by real browsers, damaged
// and hostile entries, the body decodings and the choice of cache folders.
#include "web/cache/body_decoding.h"
#include "web/cache/cache_file.h"
#include "web/cache/cache_locations.h"
#include "web/cache/chromium_simple_cache.h"
#include "web/cache/firefox_cache2.h"
#include "web/cache/sha1.h"
#include "web/cache_entry_builder.h"

#include "support/temp_folder.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>
#include <zstd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace sb::web::cache {
namespace {

namespace fs = std::filesystem;

// Tests the Chromium and Firefox cache readers, the body decoder and the search for cache folders.
// Small helpers write files, set modification times and compress text with zlib, Brotli and
// Zstandard. A parameterized fixture runs both readers over folders of real entries. Hand-built
// entries then probe size fields that lie, the ranking by site and then by time, and lookup by a
// key's hashed file name before falling back to reading every key. Each test that writes files
// owns its own TempFolder, and a file's modification time is the only measure of how new an entry
// is.
const fs::path kFixtures = SB_WEB_FIXTURES;
constexpr const char* kPageUrl = "http://127.0.0.1:18765/index.html";

// Reads the whole file as bytes, with no newline translation, so entry files and PNGs compare byte
// for byte.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent folders first, so a test can drop an entry into a cache folder that does not
// exist yet. The default open mode truncates any earlier file at the path.
void WriteFile(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Readers rank entries by modification time, so a larger secondsAgo makes an older entry. For
// example, 600 loses to 10.
void SetMtime(const fs::path& p, int secondsAgo) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// The page's files, whose bytes under fixtures/site must equal the decoded cache bodies.
// "img/red.png" puts a slash in the URL path.
const char* const kSiteFiles[] = {"index.html", "style.css", "img/red.png", "blue.png", "green.png"};

// A windowBits of 15 + 16 asks zlib for a gzip header and trailer rather than a zlib wrapper. The
// output gets deflateBound plus slack, so the single Z_FINISH call below can finish the stream.
// The string is then cut to total_out.
std::string Gzip(std::string_view data) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Like Gzip, but the caller picks the wrapper. 15 gives a zlib header and Adler-32 trailer, and
// -15 gives raw deflate with neither, the two forms a "deflate" body may arrive in.
std::string Deflate(std::string_view data, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Quality 5 and a window of 2^22. size goes in as the buffer's capacity and comes back as the
// bytes written, which the resize keeps.
std::string Brotli(std::string_view data) {
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
    std::string out(size, '\0');
    BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                          &size, reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// Compression level 3 into a buffer of compressBound bytes. The string is cut to the size
// ZSTD_compress returns.
std::string Zstd(std::string_view data) {
    std::string out(ZSTD_compressBound(data.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
    return out;
}

// --- entries written by the real browsers --------------------------------------

struct BrowserCase {
    // Both the fixture subfolder under kFixtures and the suffix of each instantiated test's name.
    const char* name;
    // Builds the reader for one folder. The return type is the shared base, so one test body
    // drives either browser's reader.
    std::function<std::unique_ptr<IndexedFolderCache>(const std::string&)> open;
    std::size_t entries;  // entries with a URL of a GET
};

class BrowserFixtureTest : public ::testing::TestWithParam<BrowserCase> {};

// For each page file, Find must return the original bytes, the same-site flag and the stored
// Content-Type, and must ignore a URL fragment.
TEST_P(BrowserFixtureTest, EveryPageFileComesBackDecoded) {
    const BrowserCase& c = GetParam();
    auto cache = c.open((kFixtures / c.name).string());
    EXPECT_EQ(cache->entryCount(), c.entries);
    for (const char* file : kSiteFiles) {
        SCOPED_TRACE(file);
        const std::optional<CachedBody> body = cache->Find(std::string("http://127.0.0.1:18765/") + file);
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(body->bytes, ReadFile(kFixtures / "site" / file));
        EXPECT_TRUE(body->sameSite);
        // The stored Content-Type names the file's kind.
        const std::string_view name = file;
        // The chained conditional maps ".css" to text/css and ".html" to text/html. Every other
        // site file is one of the three PNGs.
        EXPECT_EQ(body->contentType, name.ends_with(".css")    ? "text/css"
                                     : name.ends_with(".html") ? "text/html"
                                                               : "image/png");
        // The fragment is never part of a cached URL.
        EXPECT_TRUE(cache->Find(std::string("http://127.0.0.1:18765/") + file + "#top").has_value());
    }
    EXPECT_FALSE(cache->Find("http://127.0.0.1:18765/favicon.ico").has_value());  // a 404, or not stored
    EXPECT_FALSE(cache->Find("http://127.0.0.1:18765/missing.png").has_value());
    // Same host and path as a cached file but port 18766. The port is part of the URL, so this
    // must not match the 18765 entry.
    EXPECT_FALSE(cache->Find("http://127.0.0.1:18766/style.css").has_value());
}

// Parses every fixture file cut short at each length and with each byte bent in turn.
TEST_P(BrowserFixtureTest, CutOrDamagedEntriesGiveNothingOrTheRightBody) {
    const BrowserCase& c = GetParam();
    const bool chromium = std::string(c.name) == "chromium";
    // Each parser takes an entry file's raw bytes and returns the decoded body or nothing. The
    // browser's name picks which one.
    auto body = [&](std::string_view file) { return chromium ? SimpleEntryBody(file) : Cache2EntryBody(file); };
    for (const auto& entry : fs::directory_iterator(kFixtures / c.name)) {
        const std::string file = ReadFile(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        // The body of the intact file, which is empty when the file yields no body. The bent-byte
        // checks below compare against it only when both are present.
        const std::optional<std::string> whole = body(file);
        // Every cut, as a browser writing the entry or a crash leaves it.
        for (std::size_t n = 0; n < file.size(); ++n)
            EXPECT_FALSE(body(std::string_view(file).substr(0, n)).has_value()) << "cut at " << n;
        // Every single-byte change: never a crash, never a wrong body for an
        // entry whose body is checked (Chromium keeps a CRC of it).
        for (std::size_t i = 0; i < file.size(); ++i) {
            std::string bent = file;
            // XOR with 0x5a changes several bits of one byte. The loop moves that change over
            // every position, header, key and body alike.
            bent[i] = static_cast<char>(bent[i] ^ 0x5a);
            const std::optional<std::string> got = body(bent);
            // For Firefox only the absence of a crash is checked. A bent Chromium file may still
            // give a body, but never one that differs from the intact file's.
            if (chromium && got && whole) EXPECT_EQ(*got, *whole) << "byte " << i;
        }
    }
}

// The browsers name each entry file by a hash of its key: the page's files
// are found by the names their likely keys give, without reading the rest.
TEST_P(BrowserFixtureTest, ThePageFilesAreFoundByTheirKeysWithoutTheIndex) {
    const BrowserCase& c = GetParam();
    const bool chromium = std::string(c.name) == "chromium";
    for (const auto& entry : fs::directory_iterator(kFixtures / c.name)) {
        const std::string file = ReadFile(entry.path());
        // Every file in the fixture folder is expected to parse as an entry. Its own key is then
        // fed back through the naming hash.
        const std::string key(chromium ? ParseSimpleEntry(file)->key : ParseCache2Entry(file)->key);
        EXPECT_EQ(chromium ? SimpleEntryFileName(key) : Cache2EntryFileName(key), entry.path().filename().string())
            << key;
    }
    auto cache = c.open((kFixtures / c.name).string());
    for (const char* file : kSiteFiles) {
        // The "#x" fragment must be dropped before the likely keys are built. Otherwise their
        // hashed names would not match the fixture files.
        const std::optional<CachedBody> body = cache->Find(std::string("http://127.0.0.1:18765/") + file + "#x");
        ASSERT_TRUE(body.has_value()) << file;
        EXPECT_EQ(body->bytes, ReadFile(kFixtures / "site" / file));
    }
    // A scheme-less address can never be a key, so it is turned away before any scan, and
    // indexed() stays false on the next line.
    EXPECT_FALSE(cache->Find("style.css").has_value());  // no key names an address without a scheme
    EXPECT_FALSE(cache->indexed());
    // Not stored (or stored as a 404): only reading every key can tell.
    EXPECT_FALSE(cache->Find("http://127.0.0.1:18765/favicon.ico").has_value());
    EXPECT_TRUE(cache->indexed());
    // After indexing, lookups still succeed, now answered from the index.
    EXPECT_TRUE(cache->Find("http://127.0.0.1:18765/style.css").has_value());
}

// The third argument names each instance after BrowserCase::name, so failures read ".../chromium"
// or ".../firefox".
INSTANTIATE_TEST_SUITE_P(Browsers, BrowserFixtureTest,
                         ::testing::Values(BrowserCase{"chromium",
                                                       [](const std::string& f) -> std::unique_ptr<IndexedFolderCache> {
                                                           // Opened for kPageUrl, so entries keyed under the
                                                           // page's own site rank first and report sameSite.
                                                           return std::make_unique<ChromiumSimpleCache>(f, kPageUrl);
                                                       },
                                                       6},
                                           BrowserCase{"firefox",
                                                       [](const std::string& f) -> std::unique_ptr<IndexedFolderCache> {
                                                           return std::make_unique<FirefoxCache2>(f, kPageUrl);
                                                       },
                                                       5}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- keys -------------------------------------------------------------------------

TEST(CacheKeyTest, ChromiumKeys) {
    // Each row pairs a raw Chromium key with the URL and top-frame site the parser must give, or
    // with nullptr when it must give no URL.
    struct Case {
        const char* key;
        const char* url;  // nullptr: no URL
        const char* site;
    } cases[] = {
        {"1/0/_dk_http://127.0.0.1 http://127.0.0.1 http://127.0.0.1:8765/style.css", "http://127.0.0.1:8765/style.css",
         "http://127.0.0.1"},
        {"0/0/https://example.org/a.png", "https://example.org/a.png", ""},
        {"1/0/_dk_s_https://a.example https://a.example https://cdn.example/x.css", "https://cdn.example/x.css",
         "https://a.example"},
        {"1/0/_dk_cn_https://a.example https://a.example https://b.example/y.js", "https://b.example/y.js",
         "https://a.example"},
        {"1/7/_dk_http://h http://h http://h/form", nullptr, ""},  // an upload (POST)
        {"1/0/_dk_nospaces", nullptr, ""},
        {"x/0/http://h/a.css", nullptr, ""},
        {"1/0/not a url", nullptr, ""},
        {"", nullptr, ""},
        {"1/", nullptr, ""},
    };
    // Presence is asserted before the fields are read, so a row expecting nothing never reaches
    // the field checks. For example, "1/7/..." must yield no key at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<EntryKey> k = UrlOfSimpleCacheKey(c.key);
        ASSERT_EQ(k.has_value(), c.url != nullptr);
        if (!k) continue;
        EXPECT_EQ(k->url, c.url);
        EXPECT_EQ(k->topFrameSite, c.site);
    }
}

// Rows of Firefox keys. Comma-separated tags come first, and the URL follows the first ",:" that
// is not part of a doubled comma.
TEST(CacheKeyTest, FirefoxKeys) {
    struct Case {
        const char* key;
        const char* url;
        const char* site;
    } cases[] = {
        {"O^partitionKey=%28http%2C127.0.0.1%29,:http://127.0.0.1:8765/index.html", "http://127.0.0.1:8765/index.html",
         "http://127.0.0.1"},
        {"a,:https://example.org/a.png", "https://example.org/a.png", ""},
        {"O^partitionKey=%28https%2Cexample.org%2C8443%29&userContextId=2,a,:https://x.example/a,,b.css",
         "https://x.example/a,,b.css", "https://example.org"},
        {"a,b,,c,:http://h/x.css", "http://h/x.css", ""},  // a doubled comma inside a value
        {"~1234,:http://h/form", nullptr, ""},             // a POST
        {":about:home", nullptr, ""},
        {"a,", nullptr, ""},
        {"a,,", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<EntryKey> k = UrlOfCache2Key(c.key);
        ASSERT_EQ(k.has_value(), c.url != nullptr);
        if (!k) continue;
        EXPECT_EQ(k->url, c.url);
        EXPECT_EQ(k->topFrameSite, c.site);
    }
}

// --- hostile entries ----------------------------------------------------------------

std::string SimpleEntry(std::string_view key, std::string_view body, std::string_view head, bool crc = true) {
    // Thin wrapper over the shared entry builder. crc is passed through and defaults to true.
    return testing::SimpleCacheEntry(key, body, head, crc);
}

// The explicit length is needed because the literal holds NULs that the const char* constructor
// would stop at. 16 + 23 written bytes make 39, so 40 also takes the literal's own terminator and
// the head ends in two NULs, as the 206 and 301 heads below do.
const std::string kHead = std::string("HTTP/1.1 200 OK\0Content-Type: text/css\0", 40);

TEST(HostileEntryTest, ChromiumEntriesThatLieAboutTheirSizes) {
    const std::string good = SimpleEntry("1/0/http://h/a.css", "body{}", kHead);
    ASSERT_EQ(SimpleEntryBody(good), "body{}");

    // Writes v little-endian over four bytes starting at at. For example, v = 2 writes 02 00 00
    // 00.
    auto withU32 = [](std::string f, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        return f;
    };
    // Start of the last 24 bytes of the file. The cases below patch the words at +8 and +16 inside
    // it, whose meanings the case names give.
    const std::size_t eof0 = good.size() - 24;
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"key length past the end", withU32(good, 12, 0xffffffffu)},
        {"key length just past the end", withU32(good, 12, static_cast<std::uint32_t>(good.size()))},
        {"stream 0 larger than the file", withU32(good, eof0 + 16, 0xffffffffu)},
        {"stream 0 over the body", withU32(good, eof0 + 16, static_cast<std::uint32_t>(good.size() - 60))},
        {"key hash claimed but absent", withU32(good, eof0 + 8, 2)},
        {"wrong version", withU32(good, 8, 4)},
        {"body CRC wrong", SimpleEntry("1/0/http://h/a.css", "body{}", kHead).replace(42, 1, "B")},
        {"206 partial", SimpleEntry("1/0/http://h/a.css", "bo", std::string("HTTP/1.1 206 Partial\0\0", 22))},
        {"301 redirect", SimpleEntry("1/0/http://h/a.css", "", std::string("HTTP/1.1 301 Moved\0\0", 20))},
        {"shorter than Content-Length",
         SimpleEntry("1/0/http://h/a.css", "body", std::string("HTTP/1.1 200 OK\0Content-Length: 10\0", 35))},
        {"unknown encoding",
         SimpleEntry("1/0/http://h/a.css", "body", std::string("HTTP/1.1 200 OK\0Content-Encoding: pack200\0", 42))},
        {"no status line", SimpleEntry("1/0/http://h/a.css", "body", std::string("Content-Type: x\0", 16))},
        {"empty", ""},
    };
    // Every case, from size fields that point past the data to status codes other than a plain 200
    // and a body shorter than its Content-Length, must give no body, never a crash.
    for (const auto& c : cases) EXPECT_FALSE(SimpleEntryBody(c.file).has_value()) << c.what;
    // A key longer than any URL is not indexed.
    const std::string longKey = "1/0/http://h/" + std::string(kMaxKeyLength, 'a');
    EXPECT_FALSE(SimpleEntryKey(SimpleEntry(longKey, "x", kHead), 1u << 20).has_value());
}

TEST(HostileEntryTest, FirefoxEntriesThatLieAboutTheirSizes) {
    // A real Firefox entry, kept whole except where each case below patches it.
    const std::string real = ReadFile(kFixtures / "firefox" / "973965FB5CA5F67E9D45E63ECCACF9BEEF3501BF");
    ASSERT_TRUE(Cache2EntryBody(real).has_value());
    // The hand-made layout the benchmark and the seeds use reads back.
    EXPECT_EQ(Cache2EntryBody(testing::Cache2Entry("a,:http://h/x.css", "abc", "HTTP/1.1 200 OK\r\n")), "abc");
    EXPECT_EQ(UrlOfCache2Key(
                  ParseCache2Entry(testing::Cache2Entry("a,:http://h/x.css", "abc", "HTTP/1.1 200 OK\r\n"))->key)
                  ->url,
              "http://h/x.css");
    // Writes offset big-endian into the file's last four bytes, the word that ReadU32BE reads back
    // as the metadata offset. For example, 1 writes 00 00 00 01.
    auto withTail = [&](std::uint32_t offset) {
        std::string f = real;
        for (int i = 0; i < 4; ++i) f[f.size() - 4 + i] = static_cast<char>((offset >> (8 * (3 - i))) & 0xff);
        return f;
    };
    // All ones, the file's size, size − 4 (pointing at the tail word itself), 0 and 1 must each be
    // rejected.
    for (std::uint32_t offset :
         {0xffffffffu, static_cast<std::uint32_t>(real.size()), static_cast<std::uint32_t>(real.size() - 4), 0u, 1u})
        EXPECT_FALSE(Cache2EntryBody(withTail(offset)).has_value()) << offset;
    // A key size far past the metadata.
    const std::uint64_t offset = ReadU32BE(real, real.size() - 4);
    std::string bigKey = real;
    const std::size_t keySizeAt = offset + 4 + 2 + 24;  // hash, one chunk hash, six header words
    // Four 0xff bytes make the key size 4294967295, far past the file's end.
    for (int i = 0; i < 4; ++i) bigKey[keySizeAt + i] = '\xff';
    EXPECT_FALSE(Cache2EntryBody(bigKey).has_value());
}

TEST(HostileEntryTest, FoldersWithLinksPipesAndStrangersAreReadSafely) {
    test::TempFolder tmp;
    const fs::path dir = tmp.path() / "Cache_Data";
    fs::create_directories(dir);
    const fs::path real = kFixtures / "chromium" / "fed41a888b047a02_0";
    // A link to an entry elsewhere is not followed; a FIFO does not hang the
    // grab; names that are not entries are not opened.
    fs::create_symlink(real, dir / "0000000000000001_0");
    ASSERT_EQ(::mkfifo((dir / "0000000000000002_0").c_str(), 0600), 0);
    // A real entry's bytes under the name "index", and below a folder with an entry's name.
    // Neither is a regular file with an entry name.
    fs::copy_file(real, dir / "index");
    fs::create_directories(dir / "0000000000000003_0");
    ChromiumSimpleCache cache(dir.string(), kPageUrl);
    // Zero entries shows that all four were skipped, including the real entry reached through the
    // link.
    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_FALSE(cache.Find("http://127.0.0.1:18765/style.css").has_value());
}

// --- which entry wins ----------------------------------------------------------------

TEST(CombinedCacheTest, TheSameSiteWinsThenTheNewest) {
    test::TempFolder tmp;
    const std::string url = "https://cdn.example/logo.png";
    auto folderWith = [&](const char* name, std::string_view body, int secondsAgo) {
        // Each folder holds the same URL under the file name DirectoryEntryName gives, so all
        // three caches answer.
        const fs::path f = tmp.path() / name / DirectoryEntryName(url);
        WriteFile(f, body);
        SetMtime(f, secondsAgo);
        return std::make_unique<DirectoryUrlCache>((tmp.path() / name).string());
    };
    std::vector<std::unique_ptr<UrlCache>> caches;
    // The newest copy sits second in the list, so "new" winning shows that time, not list order,
    // picks among caches.
    caches.push_back(folderWith("old", "old", 600));
    caches.push_back(folderWith("new", "new", 10));
    caches.push_back(folderWith("older", "older", 6000));
    CombinedUrlCache combined(std::move(caches));
    EXPECT_EQ(combined.Find(url)->bytes, "new");
    EXPECT_FALSE(combined.Find("https://cdn.example/other.png").has_value());

    // In one Chromium folder: the entry stored for the page's own site
    // first, even when another site's copy is newer.
    const fs::path chromium = tmp.path() / "chromium";
    fs::create_directories(chromium);
    const std::string mine = SimpleEntry("1/0/_dk_https://a.example https://a.example " + url, "mine", kHead);
    const std::string theirs = SimpleEntry("1/0/_dk_https://b.example https://b.example " + url, "theirs", kHead);
    // The other site's entry keeps the write time of now, so it is newer than "mine", which is set
    // 600 seconds back below.
    WriteFile(chromium / "00000000000000aa_0", mine);
    WriteFile(chromium / "00000000000000bb_0", theirs);
    SetMtime(chromium / "00000000000000aa_0", 600);
    EXPECT_EQ(ChromiumSimpleCache(chromium.string(), "https://www.a.example/page").Find(url)->bytes, "mine");
    EXPECT_EQ(ChromiumSimpleCache(chromium.string(), "https://c.example/page").Find(url)->bytes, "theirs");
    // A damaged best entry gives way to the next.
    WriteFile(chromium / "00000000000000aa_0", mine.substr(0, mine.size() - 1));
    EXPECT_EQ(ChromiumSimpleCache(chromium.string(), "https://www.a.example/page").Find(url)->bytes, "theirs");
}

// --- finding an entry by its key's file name ----------------------------------------------

TEST(LikelyKeyTest, Sha1AtTheBlockEdges) {
    // Hex of the 20-byte digest, high nibble first, in lowercase.
    auto hex = [](std::string_view data) {
        std::string out;
        for (const std::uint8_t b : Sha1(data)) {
            out += "0123456789abcdef"[b >> 4];
            out += "0123456789abcdef"[b & 15];
        }
        return out;
    };
    EXPECT_EQ(hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // 56 bytes: the length no longer fits in the last block.
    EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // Exactly 64 bytes fill one block, so all of the padding and the length fall into a second
    // block.
    EXPECT_EQ(hex(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}

// From the rows: scheme and host are lowercased, and port, path, query and fragment are dropped.
// Each parent domain follows down to two labels, so "co.uk" is listed too. IP literals and
// single-label hosts give one site, and a file URL or an empty page gives none.
TEST(LikelyKeyTest, TheSitesAnEntryForThePageNames) {
    const struct {
        const char* page;
        std::vector<std::string> sites;
    } cases[] = {
        {"https://www.news.example:8443/story?x#y", {"https://www.news.example", "https://news.example"}},
        {"HTTPS://News.Example/", {"https://news.example"}},
        {"https://a.b.example.co.uk/", {"https://a.b.example.co.uk", "https://b.example.co.uk",
                                        "https://example.co.uk", "https://co.uk"}},
        {"http://127.0.0.1:18765/index.html", {"http://127.0.0.1"}},
        {"http://[::1]:8080/", {"http://[::1]"}},
        {"http://localhost/", {"http://localhost"}},
        {"file:///home/x.html", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LikelySites(c.page), c.sites) << c.page;
}

class DirectLookupTest : public ::testing::Test {
protected:
    // An entry written where the browser keeps it (`name` empty) or under
    // another name; `secondsAgo` its time.
    fs::path PutChromium(const fs::path& folder, const std::string& key, std::string_view body, int secondsAgo,
                         std::string name = {}) {
        // Under the hashed name, the file can be reached without the index. Under any other name,
        // it can be found only by reading every key.
        const fs::path f = folder / (name.empty() ? SimpleEntryFileName(key) : name);
        WriteFile(f, SimpleEntry(key, body, kHead));
        SetMtime(f, secondsAgo);
        return f;
    }
    // Firefox entries are always placed under the hashed name of their key.
    fs::path PutFirefox(const fs::path& folder, const std::string& key, std::string_view body, int secondsAgo) {
        const fs::path f = folder / Cache2EntryFileName(key);
        WriteFile(f, testing::Cache2Entry(key, body, "HTTP/1.1 200 OK\r\n"));
        SetMtime(f, secondsAgo);
        return f;
    }
    test::TempFolder tmp;
    const std::string page = "https://www.a.example/story.html";
    const std::string url = "https://cdn.example/site.css";
    const std::string mainFrame = "1/0/_dk_https://a.example https://a.example " + url;
};

TEST_F(DirectLookupTest, AnEntryUnderTheIsolationPrefixOfTheSite) {
    const fs::path chromium = tmp.path() / "chromium";
    PutChromium(chromium, mainFrame, "main", 60);
    // The other site's copy is newer (1 second against 60), yet the page's own site must win.
    PutChromium(chromium, "1/0/_dk_https://b.example https://b.example " + url, "other site", 1);
    ChromiumSimpleCache cache(chromium.string(), page);
    const std::optional<CachedBody> found = cache.Find(url);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->bytes, "main");
    EXPECT_TRUE(found->sameSite);
    // Found at a likely name, so no scan of every key happened.
    EXPECT_FALSE(cache.indexed());

    // Firefox: the partition of the site's domain, also for an anonymous load.
    const fs::path firefox = tmp.path() / "firefox";
    // The partition "(https,a.example)" is the page's registrable domain, not its full host, with
    // the "a" tag in front.
    PutFirefox(firefox, "O^partitionKey=%28https%2Ca.example%29,a,:" + url, "anonymous", 60);
    FirefoxCache2 ff(firefox.string(), page);
    ASSERT_TRUE(ff.Find(url).has_value());
    EXPECT_EQ(ff.Find(url)->bytes, "anonymous");
    EXPECT_FALSE(ff.indexed());
}

// A key longer than the first read of an entry is read in full, found
// directly or through the index.
TEST_F(DirectLookupTest, LongKeysAreReadInFull) {
    const fs::path chromium = tmp.path() / "chromium";
    // A query of 900 characters makes a key longer than the reader's first read of a file. The key
    // must still be compared in full.
    const std::string longUrl = url + "?q=" + std::string(900, 'x');
    const std::string otherUrl = url + "?q=" + std::string(901, 'y');
    PutChromium(chromium, "1/0/_dk_https://a.example https://a.example " + longUrl, "long", 60);
    // Stored under a made-up name with another frame site, so only indexing can reach it. The next
    // lines confirm that.
    PutChromium(chromium, "1/0/_dk_https://a.example https://b.example " + otherUrl, "other", 60, "00000000000000aa_0");
    ChromiumSimpleCache cache(chromium.string(), page);
    EXPECT_EQ(cache.Find(longUrl)->bytes, "long");
    EXPECT_FALSE(cache.indexed());
    EXPECT_EQ(cache.Find(otherUrl)->bytes, "other");
    // Both entries are counted once the index is built.
    EXPECT_EQ(cache.entryCount(), 2u);
}

TEST_F(DirectLookupTest, TheNewestOfTheLikelyKeysWins) {
    const fs::path chromium = tmp.path() / "chromium";
    PutChromium(chromium, mainFrame, "older", 600);
    PutChromium(chromium, "0/0/_dk_https://www.a.example https://www.a.example " + url, "newer", 60);
    PutChromium(chromium, "1/0/_dk_s_https://a.example https://a.example " + url, "oldest", 6000);
    ChromiumSimpleCache cache(chromium.string(), page);
    EXPECT_EQ(cache.Find(url)->bytes, "newer");
    EXPECT_FALSE(cache.indexed());
}

TEST_F(DirectLookupTest, AnythingElseFallsBackToReadingEveryKey) {
    const fs::path chromium = tmp.path() / "chromium";
    const struct {
        const char* what;
        std::function<void()> put;
        const char* expected;  // nullptr: not found
    } cases[] = {
        {"the likely name holds another key (a hash collision)",
         [&] {
             fs::remove_all(chromium);
             // Puts a different URL's entry at mainFrame's hashed name. The reader must check the
             // key inside the file, not trust the name.
             WriteFile(chromium / SimpleEntryFileName(mainFrame),
                       SimpleEntry("1/0/_dk_https://a.example https://a.example https://cdn.example/other.css",
                                   "other file", kHead));
             PutChromium(chromium, mainFrame, "right", 60, "00000000000000aa_0");
         },
         "right"},
        {"the likely entry is damaged; a copy stored from a frame of another site",
         [&] {
             fs::remove_all(chromium);
             const fs::path f = PutChromium(chromium, mainFrame, "damaged", 1);
             const std::string bytes = ReadFile(f);
             // Dropping the last byte damages the likely entry, so the frame copy, found only by
             // scanning, must be chosen.
             WriteFile(f, bytes.substr(0, bytes.size() - 1));
             PutChromium(chromium, "1/0/_dk_https://a.example https://b.example " + url, "from a frame", 60);
         },
         "from a frame"},
        {"only another site's copy", [&] {
             fs::remove_all(chromium);
             PutChromium(chromium, "1/0/_dk_https://b.example https://b.example " + url, "other site", 60);
         },
         "other site"},
        {"not stored at all", [&] { fs::remove_all(chromium); fs::create_directories(chromium); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.put();
        ChromiumSimpleCache cache(chromium.string(), page);
        const std::optional<CachedBody> found = cache.Find(url);
        // Every case misses at the likely names, so each must have read every key.
        EXPECT_TRUE(cache.indexed());
        ASSERT_EQ(found.has_value(), c.expected != nullptr);
        if (found) EXPECT_EQ(found->bytes, c.expected);
    }
}

TEST_F(DirectLookupTest, EveryCacheIsAskedAndTheNewestWins) {
    // Found directly in two caches and through the index of a third.
    const fs::path a = tmp.path() / "a", b = tmp.path() / "b", c = tmp.path() / "c";
    PutChromium(a, mainFrame, "a, older", 600);
    PutChromium(b, mainFrame, "b, newest", 10);
    // Cache c holds its copy under a made-up name, so it competes only after c's own index is
    // built.
    PutChromium(c, mainFrame, "c, older", 300, "00000000000000cc_0");
    for (const char* newest : {"b, newest", "c, newest"}) {
        // On the second pass, c's copy is rewritten 1 second old. The readers are rebuilt each
        // pass, so the copy found through c's index must now beat b's direct hit.
        if (std::string(newest) == "c, newest") PutChromium(c, mainFrame, newest, 1, "00000000000000cc_0");
        std::vector<std::unique_ptr<UrlCache>> caches;
        for (const fs::path& f : {a, b, c}) caches.push_back(std::make_unique<ChromiumSimpleCache>(f.string(), page));
        CombinedUrlCache combined(std::move(caches));
        EXPECT_EQ(combined.Find(url)->bytes, newest);
    }
}

// Enough entries for the keys to be read on several threads: every one is
// indexed, and the order among a URL's entries does not depend on who read them.
TEST(IndexTest, ManyEntriesAreAllIndexed) {
    test::TempFolder tmp;
    const fs::path dir = tmp.path() / "Cache_Data";
    fs::create_directories(dir);
    constexpr int kCount = 4200;
    char name[32];
    for (int i = 0; i < kCount; ++i) {
        // 16 hex digits plus "_0" and the terminator need 19 bytes, within the 32 of name.
        std::snprintf(name, sizeof name, "%016x_0", static_cast<unsigned>(i));
        const std::string key = "1/0/_dk_https://b.example https://b.example https://b.example/" +
                                std::to_string(i % 2100) + ".css";
        WriteFile(dir / name, SimpleEntry(key, std::to_string(i), kHead));
        SetMtime(dir / name, i < 2100 ? 100 : 10);  // the second copy of each is newer
    }
    // The page's site, a.example, matches no key, so only time decides. For URL 1049, entry 3149
    // (10 seconds) beats entry 1049 (100 seconds).
    ChromiumSimpleCache cache(dir.string(), "https://a.example/");
    EXPECT_EQ(cache.entryCount(), static_cast<std::size_t>(kCount));
    for (int i : {0, 1049, 2099}) EXPECT_EQ(cache.Find("https://b.example/" + std::to_string(i) + ".css")->bytes,
                                            std::to_string(i + 2100));
}

// --- decoding ---------------------------------------------------------------------------

TEST(BodyDecodingTest, EachEncodingAndTheirChains) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + " of the style sheet\n";
    const struct {
        const char* encoding;
        std::string body;
    } cases[] = {
        {"", text},
        {"identity", text},
        {"gzip", Gzip(text)},
        {"x-gzip", Gzip(text)},
        {"GZIP", Gzip(text)},
        {"deflate", Deflate(text, 15)},   // zlib-wrapped, as meant
        {"deflate", Deflate(text, -15)},  // raw, as some servers send it
        {"br", Brotli(text)},
        {"zstd", Zstd(text)},
        {"gzip, br", Brotli(Gzip(text))},
        {" zstd ,gzip ", Gzip(Zstd(text))},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeBody(c.body, c.encoding), text) << c.encoding;
}

// A long run of one byte shrinks to a few hundred bytes, giving a small input that expands far.
TEST(BodyDecodingTest, DamagedCutUnknownAndOversizedBodiesGiveNothing) {
    std::string text(200000, 'x');
    const struct {
        const char* encoding;
        std::string (*encode)(std::string_view);
    } encodings[] = {{"gzip", Gzip}, {"br", Brotli}, {"zstd", Zstd}};
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.encoding);
        const std::string whole = e.encode(text);
        // Half the stream, and the stream without its last byte, must both fail rather than return
        // a partial body.
        EXPECT_FALSE(DecodeBody(whole.substr(0, whole.size() / 2), e.encoding).has_value()) << "cut";
        EXPECT_FALSE(DecodeBody(whole.substr(0, whole.size() - 1), e.encoding).has_value()) << "last byte cut";
        EXPECT_FALSE(DecodeBody("not compressed at all", e.encoding).has_value()) << "garbage";
        // A bomb: 200 kB claimed by a few hundred bytes, against a 100 kB cap.
        EXPECT_FALSE(DecodeBody(whole, e.encoding, 100000).has_value()) << "over the cap";
        // The third argument caps the decoded size. Exactly 200000 passes, so a body equal to the
        // cap is allowed.
        EXPECT_TRUE(DecodeBody(whole, e.encoding, 200000).has_value()) << "at the cap";
    }
    EXPECT_FALSE(DecodeBody("abc", "compress").has_value());
    // One unknown name in a list fails the whole body.
    EXPECT_FALSE(DecodeBody("abc", "gzip, pack200").has_value());
    // The cap applies to unencoded bodies too: 200000 bytes against a cap of 1000 gives nothing.
    EXPECT_FALSE(DecodeBody(text, "", 1000).has_value());
}

// --- which caches are searched ------------------------------------------------------------

TEST(CacheLocationsTest, EveryBrowserProfileUnderTheCacheFolder) {
    test::TempFolder tmp;
    const fs::path root = tmp.path() / "cache";
    for (const char* d :
         {"chromium/Default/Cache/Cache_Data", "chromium/Profile 1/Cache/Cache_Data",
          "google-chrome/Default/Cache/Cache_Data", "BraveSoftware/Brave-Browser/Default/Cache/Cache_Data",
          "mozilla/firefox/ab12.default-esr/cache2/entries", "chromium/Default/Code Cache/js", "pip/http/a/b/c"})
        fs::create_directories(root / d);
    // A link out of the cache folder is not followed.
    fs::create_directories(tmp.path() / "elsewhere/Default/Cache/Cache_Data");
    fs::create_directory_symlink(tmp.path() / "elsewhere", root / "linked");

    const std::string r = root.string();
    // Each entry gives the kind, the cache folder and the root it was found under. The rows are
    // sorted by path, so "BraveSoftware" sorts before "chromium" because uppercase sorts first in
    // byte order.
    const std::vector<CacheLocation> expected = {
        {CacheKind::Chromium, r + "/BraveSoftware/Brave-Browser/Default/Cache/Cache_Data", r},
        {CacheKind::Chromium, r + "/chromium/Default/Cache/Cache_Data", r},
        {CacheKind::Chromium, r + "/chromium/Profile 1/Cache/Cache_Data", r},
        {CacheKind::Chromium, r + "/google-chrome/Default/Cache/Cache_Data", r},
        {CacheKind::Firefox, r + "/mozilla/firefox/ab12.default-esr/cache2/entries", r},
    };
    EXPECT_EQ(FindBrowserCaches(r), expected);
    EXPECT_EQ(ParseCacheSetting("", r), expected);
    // An empty setting and "auto", after its spaces are trimmed, both mean searching the root.
    EXPECT_EQ(ParseCacheSetting(" auto ", r), expected);
    EXPECT_TRUE(FindBrowserCaches((tmp.path() / "none").string()).empty());
    EXPECT_TRUE(FindBrowserCaches("").empty());
}

// Snap and Flatpak browsers keep their caches in the home folder.
TEST(CacheLocationsTest, SandboxedBrowsersInTheHomeFolder) {
    test::TempFolder tmp;
    const fs::path home = tmp.path() / "home";
    // "snap/other" holds no cache. It checks that only known browser layouts under snap are taken.
    for (const char* d : {"snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data",
                          "snap/firefox/common/.cache/mozilla/firefox/x1.default/cache2/entries",
                          ".var/app/org.chromium.Chromium/cache/chromium/Default/Cache/Cache_Data",
                          ".var/app/org.mozilla.firefox/cache/mozilla/firefox/y2.default/cache2/entries",
                          ".cache/chromium/Default/Cache/Cache_Data", "snap/other/current/x"})
        fs::create_directories(home / d);
    const std::string h = home.string();
    // ".var" sorts before "snap" because '.' precedes 's' in byte order. The home folder is the
    // root of each row.
    const std::vector<CacheLocation> sandboxed = {
        {CacheKind::Chromium, h + "/.var/app/org.chromium.Chromium/cache/chromium/Default/Cache/Cache_Data", h},
        {CacheKind::Firefox, h + "/.var/app/org.mozilla.firefox/cache/mozilla/firefox/y2.default/cache2/entries", h},
        {CacheKind::Chromium, h + "/snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data", h},
        {CacheKind::Firefox, h + "/snap/firefox/common/.cache/mozilla/firefox/x1.default/cache2/entries", h},
    };
    EXPECT_EQ(FindSandboxedBrowserCaches(h), sandboxed);
    // The ordinary cache root's finds come first, with that root as their root, then the sandboxed
    // ones, with the home folder as theirs.
    std::vector<CacheLocation> all = {
        {CacheKind::Chromium, h + "/.cache/chromium/Default/Cache/Cache_Data", h + "/.cache"}};
    all.insert(all.end(), sandboxed.begin(), sandboxed.end());
    EXPECT_EQ(ParseCacheSetting("", h + "/.cache", h), all);
    EXPECT_EQ(ParseCacheSetting("auto", h + "/.cache", h), all);
}

// A symbolic link anywhere below the folder searched is never followed: a
// cache folder planted as a link to files of someone's choosing is not read.
TEST(CacheLocationsTest, NoLinkBelowTheSearchedFolderIsFollowed) {
    test::TempFolder tmp;
    const fs::path root = tmp.path() / "cache";
    const fs::path home = tmp.path() / "home";
    const fs::path elsewhere = tmp.path() / "elsewhere";
    // Real caches elsewhere, with one entry that would be found.
    fs::create_directories(elsewhere / "Cache/Cache_Data");
    fs::create_directories(elsewhere / "cache2/entries");
    fs::create_directories(elsewhere / "Default/Cache/Cache_Data");
    for (const auto& e : fs::directory_iterator(kFixtures / "chromium"))
        fs::copy_file(e.path(), elsewhere / "Cache/Cache_Data" / e.path().filename());
    // A link in place of each part of the path in turn.
    fs::create_directories(root / "chromium/Default");
    // Each link below replaces a different level of a cache path: the Cache folder, cache2,
    // Cache_Data itself, the profile, the sandbox's .cache and .var/app.
    fs::create_directory_symlink(elsewhere / "Cache", root / "chromium/Default/Cache");
    fs::create_directories(root / "mozilla/firefox/p1");
    fs::create_directory_symlink(elsewhere / "cache2", root / "mozilla/firefox/p1/cache2");
    fs::create_directories(root / "vivaldi/Default/Cache");
    fs::create_directory_symlink(elsewhere / "Cache/Cache_Data", root / "vivaldi/Default/Cache/Cache_Data");
    fs::create_directories(root / "opera");
    fs::create_directory_symlink(elsewhere / "Default", root / "opera/Default");
    fs::create_directories(home / "snap/chromium/common");
    fs::create_directory_symlink(root, home / "snap/chromium/common/.cache");
    fs::create_directories(home / ".var");
    fs::create_directory_symlink(tmp.path(), home / ".var/app");
    EXPECT_TRUE(FindBrowserCaches(root.string()).empty());
    EXPECT_TRUE(FindSandboxedBrowserCaches(home.string()).empty());
    // Named in the setting: the folder named is the user's own choice, what
    // is looked for below it is not followed through a link.
    EXPECT_EQ(ParseCacheSetting("chromium:" + (root / "chromium").string(), ""),
              (std::vector<CacheLocation>{
                  {CacheKind::Chromium, (root / "chromium").string(), (root / "chromium").string()}}));
    const std::string linkedProfile = (root / "linked").string();
    fs::create_directory_symlink(elsewhere, root / "linked");
    // The named path is itself a link, and the user's own choice is followed. It leads to
    // elsewhere, whose Default/Cache/Cache_Data is a real folder.
    EXPECT_EQ(ParseCacheSetting("chromium:" + linkedProfile, ""),
              (std::vector<CacheLocation>{
                  {CacheKind::Chromium, linkedProfile + "/Default/Cache/Cache_Data", linkedProfile}}));

    // The reader checks again when it opens the folder: a folder swapped
    // for a link after it was found is not read.
    const std::string page = "http://127.0.0.1:18765/index.html";
    // The third argument is the root the folder was found under. With no link between them, the
    // copied fixture entries are read.
    ChromiumSimpleCache direct((elsewhere / "Cache/Cache_Data").string(), page, elsewhere.string());
    EXPECT_TRUE(direct.Find("http://127.0.0.1:18765/style.css").has_value());
    // linkedProfile is a link under root. The reader checks the path again on opening and reads
    // nothing, though the files behind the link are the same fixtures.
    ChromiumSimpleCache linked(linkedProfile + "/Cache/Cache_Data", page, root.string());
    EXPECT_FALSE(linked.Find("http://127.0.0.1:18765/style.css").has_value());
    EXPECT_EQ(linked.entryCount(), 0u);
}

TEST(CacheLocationsTest, NamedCachesInTheSetting) {
    test::TempFolder tmp;
    const fs::path t = tmp.path();
    fs::create_directories(t / "dd/Default/Cache/Cache_Data");
    fs::create_directories(t / "ffprofile/cache2/entries");
    const std::string s = t.string();
    // Items are split on ';' with spaces trimmed. An unknown kind, an empty item and an item with
    // no colon are dropped. "folder:" is kept although t/plain was never created.
    const std::vector<CacheLocation> got = ParseCacheSetting("chromium:" + s + "/dd; firefox:" + s +
                                                                 "/ffprofile ;folder:" + s + "/plain;bogus:/x;;nocolon",
                                                             "");
    const std::vector<CacheLocation> expected = {
        {CacheKind::Chromium, s + "/dd/Default/Cache/Cache_Data", s + "/dd"},
        {CacheKind::Firefox, s + "/ffprofile/cache2/entries", s + "/ffprofile"},
        {CacheKind::Directory, s + "/plain", s + "/plain"},
    };
    EXPECT_EQ(got, expected);

    // From option.ini in the data folder, in a section of its own.
    WriteFile(t / "option.ini", "[Option]\nCaches=folder:/wrong\n[PageGrab]\nCaches=folder:" + s + "/plain\n");
    EXPECT_EQ(CacheLocationsFromOptions(t, ""),
              (std::vector<CacheLocation>{{CacheKind::Directory, s + "/plain", s + "/plain"}}));
}

}  // namespace
}  // namespace sb::web::cache
