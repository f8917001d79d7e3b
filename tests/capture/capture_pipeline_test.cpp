// The capture pipeline on a temporary data folder with a stand-in window:
// what a failed capture leaves in the buffer and in memory, and the date of
// a clip.
#include "capture/capture_pipeline.h"
#include "platform/fake/fake_platform.h"
#include "store/clip_index_file.h"
#include "store/data_folder.h"
#include "store/image_files.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

#include <QColor>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using sb::platform::FakeClipContent;
using sb::test::FaultEnv;
using sb::test::TempFolder;
namespace store = sb::store;

// The window as the capture sees it: no widgets, a record of what it was told.
class StandInView final : public sb::capture::CaptureView {
public:
    std::string foregroundWindowTitle() const override { return "Editor"; }
    std::string viewerText() const override { return shown; }
    void prepareForText() override {}
    void showCapturedText(const std::string& plainText, const sb::capture::RichText*) override { shown = plainText; }
    void showSourceUrl(const std::string&) override {}
    std::vector<std::string> categoryCaptions() const override { return captions; }
    void selectHistoryNode(bool) override {}
    void setHtmlPart(std::int32_t, std::int32_t) override {}
    void insertCapturedRow(const store::ClipRecord& record, std::int64_t, std::int64_t) override {
        rows.push_back(record);
    }
    void showCapturedImage(const QImage&) override {}
    void reportDamagedRules(const std::string&, const std::vector<std::string>&) override {}
    void reportStoreFailure(const std::string& message) override { failures.push_back(message); }

    std::string shown;
    std::vector<std::string> captions;
    std::vector<store::ClipRecord> rows;
    std::vector<std::string> failures;
};

// One capture set-up on a fresh data folder, every file call through a FaultEnv.
struct Rig {
    TempFolder folder;
    FaultEnv env{store::DefaultEnv()};
    store::DataFolder data{env, folder.path()};
    store::ClipBuffer buffer = data.Buffer();
    sb::capture::Switches switches;
    sb::settings::Options options;
    store::CategoryTable categoryTable;
    store::TitleRuleTable titleRules;
    store::CategoryNameList categoryNames;
    sb::platform::FakeClipboard clipboard;
    sb::platform::FakeSound sound;
    StandInView view;
    sb::capture::CapturePipeline pipeline{data,      buffer,   switches,
                                          options,   {&categoryTable, &titleRules, &categoryNames},
                                          clipboard, sound,    view};

    Rig() {
        folder.makeDataFolder();
        buffer.Open();
        pipeline.dateText = [] { return std::string("16/12/2026  20:55:01"); };
    }
    void copy(FakeClipContent content) {
        clipboard.setContent(std::move(content), false);
        pipeline.OnClipboardChange();
    }
    std::uint64_t bufferSize() { return env.FileSize(buffer.path()).value_or(0); }
    // The end of the last block any record of the folder points at.
    std::int64_t usedEnd() {
        std::int64_t end = 0;
        for (const store::ClipIndex& index : {data.History(), *data.Category("Shop")})
            index.ForEach([&](std::int64_t, const store::ClipRecord& r) {
                if (!r.IsDeleted() && r.Kind != store::ckBitmap)
                    end = std::max<std::int64_t>(end, std::int64_t(r.HtmlOffset) + r.HtmlLength);
            });
        return end;
    }
};

FakeClipContent RichAndHtml(const std::string& word) {
    FakeClipContent c = FakeClipContent::Html(word + " from the shop", "<html><b>" + word + "</b></html>",
                                              "https://shop.example/");
    c.rtf = "{\\rtf1\\ansi " + word + " from the shop\\par}";
    return c;
}

// Files a clip with "shop" in it into the category "Shop".
void FileShopClips(Rig& rig) {
    rig.view.captions = {"Shop"};
    rig.categoryNames = {"Shop"};
    rig.categoryTable = {"0", "shop", "-1", "0", "", "0", "0"};
}

// A copy cut at any one of its writes leaves no bytes behind in the buffer
// that no record points at: on a full disk the failed copy must not keep
// the disk full for every later one.
TEST(CapturePipelineTest, FailedCaptureLeavesNoBytesNoRecordPointsAt) {
    struct Copy {
        const char* name;
        FakeClipContent content;
        bool filed;
    };
    const std::vector<Copy> copies = {
        {"text", FakeClipContent::Text("a clip of plain text"), false},
        {"rich text and HTML", RichAndHtml("boots"), false},
        {"rich text and HTML filed into a category", RichAndHtml("boots"), true},
        {"HTML only", FakeClipContent::Html("", "<html><i>bare</i></html>"), false},
    };
    for (const Copy& copy : copies) {
        std::int64_t ops = 0;
        {
            Rig rig;
            if (copy.filed) FileShopClips(rig);
            rig.copy(FakeClipContent::Text("an earlier clip"));
            rig.env.ResetOps();
            rig.copy(copy.content);
            ASSERT_TRUE(rig.view.failures.empty()) << copy.name;
            ops = rig.env.MutatingOps();
        }
        for (const auto fault : {FaultEnv::Fault::Error, FaultEnv::Fault::ShortWrite, FaultEnv::Fault::DiskFull}) {
            for (std::int64_t n = 1; n <= ops; ++n) {
                const std::string where = std::string(copy.name) + ", write " + std::to_string(n) + " of " +
                                          std::to_string(ops) + " fails (" + std::to_string(int(fault)) + ")";
                Rig rig;
                if (copy.filed) FileShopClips(rig);
                rig.copy(FakeClipContent::Text("an earlier clip"));
                const std::uint64_t before = rig.bufferSize();
                rig.env.ResetOps();
                rig.env.FailOp(n, fault);
                rig.copy(copy.content);
                EXPECT_EQ(rig.bufferSize(), static_cast<std::uint64_t>(rig.usedEnd())) << where;
                EXPECT_GE(rig.bufferSize(), before) << where;
                EXPECT_EQ(rig.buffer.BufferEnd(), static_cast<std::int64_t>(rig.bufferSize())) << where;
            }
        }
    }
}

// After a copy that could not be stored, copying the same content again is
// a new try, not "the content stored last".
TEST(CapturePipelineTest, SameContentIsStoredWhenTheCopyBeforeFailed) {
    struct Case {
        const char* name;
        FakeClipContent content;
        std::int64_t failingWrite;  // of the capture's writes
    };
    FakeClipContent rtfOnly;
    rtfOnly.rtf = "{\\rtf1 only rich}";
    rtfOnly.text = "only rich";
    const std::vector<Case> cases = {
        {"rich text, buffer append fails", rtfOnly, 1},
        {"rich text, record append fails", rtfOnly, 3},
        {"rich text and HTML, HTML append fails", RichAndHtml("gloves"), 2},
        {"HTML only, record append fails", FakeClipContent::Html("page", "<html>page</html>"), 4},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.copy(FakeClipContent::Text("an earlier clip"));
        rig.env.ResetOps();
        rig.env.FailOp(c.failingWrite, FaultEnv::Fault::DiskFull);
        rig.copy(c.content);
        ASSERT_EQ(rig.view.failures.size(), 1u) << c.name;
        ASSERT_EQ(rig.data.History().Count(), 1) << c.name;
        rig.copy(c.content);
        EXPECT_EQ(rig.view.failures.size(), 1u) << c.name;
        EXPECT_EQ(rig.data.History().Count(), 2) << c.name << ": the second copy was taken for a repeat";
    }
}

std::size_t CountIgnoringCase(std::string text, const std::string& lowerNeedle) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::size_t n = 0;
    for (auto at = text.find(lowerNeedle); at != std::string::npos; at = text.find(lowerNeedle, at + 1)) ++n;
    return n;
}

// A page that spells its tags in capitals is one document, not one wrapped
// in another, and its HTML block starts at its own "<HTML".
TEST(CapturePipelineTest, HtmlInCapitalsIsKeptAsItsOwnDocument) {
    const std::vector<std::string> pages = {
        "<HTML><BODY>Upper</BODY></HTML>",
        "<Html lang=\"en\"><Body>Mixed</Body></Html>",
        "<!DOCTYPE HTML>\r\n<HTML>\r\n<BODY>Doctype</BODY></HTML>",
        "<html><body>lower</body></html>",
    };
    for (const std::string& page : pages) {
        for (const char* url : {"", "https://example.org/page"}) {
            Rig rig;
            rig.copy(FakeClipContent::Html("text", page, url));
            const auto record = rig.data.History().Read(0);
            ASSERT_TRUE(record) << page;
            const std::string block = rig.buffer.ReadHtmlBlock(*record).value_or("");
            EXPECT_EQ(CountIgnoringCase(block, "<html"), 1u) << page << " from \"" << url << "\": " << block;
            EXPECT_TRUE(block.ends_with(page.substr(page.size() - 12))) << "wrapped: " << block;
            if (!*url) EXPECT_EQ(block.rfind("Version:", 0), std::string::npos) << "the header is in the block";
        }
    }
}

// BMP has no transparency: transparent areas are stored white (as on a
// page), half-transparent ones blended onto white, opaque ones unchanged.
TEST(CapturePipelineTest, TransparentPictureAreasAreStoredOnWhite) {
    struct Case {
        const char* name;
        QColor color;
        int red, green, blue;
    };
    const Case cases[] = {
        {"transparent", QColor(0, 0, 0, 0), 255, 255, 255},
        {"half-transparent black", QColor(0, 0, 0, 128), 127, 127, 127},
        {"opaque blue", QColor(0, 0, 255), 0, 0, 255},
    };
    for (const Case& c : cases) {
        Rig rig;
        FakeClipContent picture;
        picture.image = QImage(4, 3, QImage::Format_ARGB32);
        picture.image.fill(c.color);
        rig.copy(picture);
        ASSERT_EQ(rig.data.History().Count(), 1) << c.name;
        const auto bmp = store::DecodeBmp(rig.folder.read("Image/Image0.BMP"));
        ASSERT_TRUE(bmp) << c.name;
        ASSERT_EQ(bmp->rgb.size(), 4u * 3u * 3u) << c.name;
        EXPECT_NEAR(bmp->rgb[0], c.red, 1) << c.name;
        EXPECT_NEAR(bmp->rgb[1], c.green, 1) << c.name;
        EXPECT_NEAR(bmp->rgb[2], c.blue, 1) << c.name;
    }
}

// The date of a clip fits the record's 19 bytes with its seconds in every
// locale: the user's own form when it fits, a shorter one when not.
TEST(CapturePipelineTest, DateTextFitsWithItsSecondsInEveryLocale) {
    const QDateTime late(QDate(2024, 12, 15), QTime(23, 2, 1));
    const QDateTime aSecondLater = late.addSecs(1);
    struct Case {
        const char* locale;
        const char* expected;  // empty: only the general rules
    };
    const Case cases[] = {
        {"C", "15 Dec 24  23:02:01"},        // the long year does not fit
        {"en_US", "12/15/24  23:02:01"},     // AM/PM does not fit
        {"en_GB", "15/12/24  23:02:01"},
        {"de_DE", "15.12.24  23:02:01"},     // the user's own form fits
        {"es_ES", "15/12/24  23:02:01"},     // no stray "()" of the time zone
        {"fr_FR", "15/12/24  23:02:01"},
        {"ja_JP", ""},
        {"zh_CN", ""},
        {"ko_KR", ""},
        {"ru_RU", ""},
        {"ar_EG", ""},
        {"fa_IR", ""},
        {"hi_IN", ""},
        {"th_TH", ""},
        {"he_IL", ""},
    };
    for (const Case& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const std::string text = sb::capture::CaptureDateText(locale, late);
        EXPECT_LE(text.size(), 19u) << c.locale << ": " << text;
        if (*c.expected) EXPECT_EQ(text, c.expected) << c.locale;
        EXPECT_NE(text, sb::capture::CaptureDateText(locale, aSecondLater)) << c.locale << ": the seconds are lost";
        EXPECT_EQ(text.find("()"), std::string::npos) << c.locale << ": " << text;
        EXPECT_TRUE(QString::fromStdString(text).isValidUtf16()) << c.locale;
        // What the record keeps is the whole text.
        store::ClipRecord r;
        r.DateText = text;
        EXPECT_EQ(store::ClipRecord::Decode(std::string_view(r.Encode().data(), store::kClipRecordSize)).DateText, text)
            << c.locale;
    }
}

// A full disk fails every copy the same way: the user is told once, not
// once per copy, until a copy is stored again.
TEST(CapturePipelineTest, AStoreFailureIsToldOnceUntilACopyIsStoredAgain) {
    Rig rig;
    rig.copy(FakeClipContent::Text("stored first"));
    rig.env.CrashAt(rig.env.MutatingOps() + 1, FaultEnv::Fault::DiskFull);  // every later write fails
    for (const char* text : {"one", "two", "three"}) rig.copy(FakeClipContent::Text(text));
    FakeClipContent picture;
    picture.image = QImage(2, 2, QImage::Format_RGB32);
    rig.copy(picture);
    EXPECT_EQ(rig.view.failures.size(), 2u) << "one notice for the buffer, one for the picture";
    rig.env.Heal();
    rig.copy(FakeClipContent::Text("space again"));
    EXPECT_EQ(rig.data.History().Count(), 2);
    rig.env.CrashAt(rig.env.MutatingOps() + 1, FaultEnv::Fault::DiskFull);
    rig.copy(FakeClipContent::Text("full again"));
    EXPECT_EQ(rig.view.failures.size(), 3u) << "a failure after a recovery is told again";
}

// Pictures above Qt's 128 MB are decoded, and one that cannot be read at
// all is told, not dropped without a word.
TEST(CapturePipelineTest, LargePicturesAreDecodedAndAnUnreadableOneIsTold) {
    Rig rig;
    EXPECT_GE(QImageReader::allocationLimit(), 1024);
    FakeClipContent unreadable;
    unreadable.image = QImage(2, 2, QImage::Format_RGB32);
    unreadable.image.fill(Qt::red);
    rig.clipboard.setContent(unreadable, false);
    sb::platform::ClipboardSnapshot snapshot = rig.clipboard.snapshot();
    snapshot.image = QImage();  // offered, but beyond the limit (or gone)
    rig.pipeline.OnClipboardChange(snapshot);
    ASSERT_EQ(rig.view.failures.size(), 1u);
    EXPECT_NE(rig.view.failures[0].find("1024 MB"), std::string::npos) << rig.view.failures[0];
    EXPECT_EQ(rig.data.History().Count(), 0);
}

}  // namespace
