// The capture pipeline driven through the real main window: what a clipboard
// change leaves in the data folder, the viewer and the clip list.
#include "app/clip_session.h"
#include "browse/clip_list_model.h"
#include "platform/html_format.h"
#include "store/clip_buffer.h"
#include "store/file_io.h"
#include "support/main_window_harness.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using sb::platform::FakeClipContent;
using sb::store::ClipRecord;
using sb::test::MainWindowHarness;
using namespace std::string_literals;

// Rich-text source used as the RTF part of copies; its byte length enters the offset arithmetic of
// the rich-text test, where the HTML block starts at 6 + kRtf.size() + 2.
const std::string kRtf = "{\\rtf1\\ansi Hello {\\b World}\\par}";

// Fake content with only the rtf and text fields set here, as a word processor's copy would offer
// both; the rich-text-alone case shows the text part is what makes such a copy storable.
FakeClipContent Rich(const std::string& rtf, const std::string& text) {
    FakeClipContent c;
    c.rtf = rtf;
    c.text = text;
    return c;
}

// A solid red picture of the given size; the fill gives the pixels defined values, and the tests
// expect the size shown as width x height, so Picture(5, 3) lists as "5x3".
FakeClipContent Picture(int width, int height) {
    FakeClipContent c;
    c.image = QImage(width, height, QImage::Format_RGB32);
    c.image.fill(Qt::red);
    return c;
}

// Display text of one list-model cell. Columns as the tests use them: 0 title, 1 size, 3 the
// 1-based record number, 4 category/kind, 5 source window, 6 source address.
std::string Cell(MainWindowHarness& w, int row, int column) {
    return w.form->listModel().data(w.form->listModel().index(row, column)).toString().toStdString();
}

// Rows of the whole-row selection in the list view; tests compare it with a one-element vector to
// check that exactly one row is selected.
std::vector<int> SelectedRows(MainWindowHarness& w) {
    std::vector<int> rows;
    for (const QModelIndex& i : w.form->ui().ListView1->selectionModel()->selectedRows()) rows.push_back(i.row());
    return rows;
}

// Raw bytes of the clip buffer file; comparisons use std::string literals with the s suffix so the
// embedded NUL separators are counted.
std::string BufferBytes(MainWindowHarness& w) { return w.folder.read("clipsave.buf"); }

// Rule files for a tree with the given categories under the history.
void WriteCategories(MainWindowHarness& w, const std::vector<std::string>& categories, const std::string& names,
                     const std::string& keywordBlocks) {
    // The history is the first top-level node and each category a tab-indented child of it, so
    // tests reach the first category as topLevelItem(0)->child(0) and the trash as
    // topLevelItem(1).
    std::string tree = "Clip History\r\n";
    for (const auto& c : categories) tree += "\t" + c + "\r\n";
    w.folder.write("List.dat", tree + "Trash\r\nSearch Results\r\n");
    // The names file may list categories in a different order from the tree; the two-category test
    // shows which order the stored category index follows.
    w.folder.write("CategoryName.dat", names);
    // One seven-line rule block per category, concatenated in order with Block.
    w.folder.write("keyword.dat", keywordBlocks);
}

// Each line gets a CRLF, so {"0", "x"} becomes "0\r\nx\r\n".
std::string Block(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// --- what is not a new clip ---------------------------------------------------------

TEST(CaptureTest, ChangesThatAreNoNewClipStoreNothingAndPlayNoSound) {
    // A label for SCOPED_TRACE and the clipboard change to apply to a freshly started window.
    struct Case {
        const char* name;
        std::function<void(MainWindowHarness&)> act;
    };
    const std::vector<Case> cases = {
        // The program owns the clipboard: a copy in one of its windows.
        {"copy inside the program",
         [](MainWindowHarness& w) {
             // Both a text and a picture are copied so that neither kind slips through; they go to
             // the fake clipboard directly rather than through the harness's copy helper, so flush
             // runs before the shared checks.
             w.fake.clipboard->copyInProgram(FakeClipContent::Text("made inside"));
             w.fake.clipboard->copyInProgram(Picture(3, 3));
             w.flush();
         }},
        {"password manager secret",
         [](MainWindowHarness& w) {
             // Flagged as secret; the case expects no record, no buffer bytes and no sound.
             FakeClipContent c = FakeClipContent::Text("hunter2");
             c.secret = true;
             w.copy(c);
         }},
        {"owner left", [](MainWindowHarness& w) { w.fake.clipboard->ownerLeft(); }},
        // The clipboard changed hands while it was read, or its owner never
        // answered: whatever was read is not one owner's copy, and an empty
        // clip is no copy either.
        {"changed hands while read",
         [](MainWindowHarness& w) {
             FakeClipContent c = FakeClipContent::Text("half of one, half of another");
             // Text is present but the read reports that the owner changed meanwhile, so the text
             // must not be trusted as one copy.
             c.outcome = sb::platform::SnapshotOutcome::OwnerChanged;
             w.copy(c);
         }},
        {"owner that does not answer",
         [](MainWindowHarness& w) {
             // Timed out with empty text: neither the outcome nor the content may yield a clip.
             FakeClipContent c = FakeClipContent::Text("");
             c.outcome = sb::platform::SnapshotOutcome::TimedOut;
             w.copy(c);
         }},
        {"rich text alone",
         [](MainWindowHarness& w) {
             // RTF with no text part; contrast Rich, whose copies are stored.
             FakeClipContent c;
             c.rtf = kRtf;
             w.copy(c);
         }},
    };
    // A new harness per case, so no history, buffer or sound from one case reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        // The capture sound is switched on, so an empty played() list shows the change was skipped
        // rather than the sound being off.
        w.folder.write("option.ini", "[Option]\r\nCapturePlay=1\r\nCaptureWav=snap.wav\r\n");
        ASSERT_TRUE(w.start());
        c.act(w);
        EXPECT_TRUE(w.history().empty());
        // value_or(0) treats a buffer file that was never created the same as an empty one.
        EXPECT_EQ(sb::store::FileSize(w.folder / "clipsave.buf").value_or(0), 0u);
        EXPECT_TRUE(w.fake.sound->played().empty());
        EXPECT_EQ(w.form->listModel().rowCount(), 0);
        // No message box either; a box would stand in the way of the next copy.
        EXPECT_TRUE(w.messages.empty());
    }
}

// Whether a change is the program's own is told by the clipboard's owner:
// a script's or another program's copy (a timer clearing a password, a
// virtual machine's clipboard sync) made while the main window is in front is
// stored, and it names the window in front as its source.
TEST(CaptureTest, AnotherProgramsCopyWhileTheMainWindowIsInFrontIsStored) {
    // The foreground title is set to the program's own window title; the record is still kept,
    // showing ownership of the clipboard, not the window in front, decides.
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    w.fake.windows->setForegroundTitle("Scrapbinder");
    w.copyText("from a script");
    w.copy(Picture(3, 3));
    const auto history = w.history();
    ASSERT_EQ(history.size(), 2u);
    // A one-line text title is the line followed by "..".
    EXPECT_EQ(history[0].Title, "from a script..");
    // The picture is kept as a bitmap record in the same history.
    EXPECT_EQ(history[1].Kind, sb::store::ckBitmap);
    EXPECT_EQ(w.form->listModel().rowCount(), 2);
}

// The command line's --add stores its text as a capture would, while the
// user's clipboard keeps what it holds, also with capture switched off.
TEST(CaptureTest, AddFromTheCommandLineLeavesTheClipboardAlone) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    w.copyText("the user's own copy");
    // Toggles capture; the assert confirms it is now off, so the stored clip below cannot come
    // from a capture.
    w.form->SetCaptureSwitch();
    ASSERT_FALSE(w.form->state().Switches.CaptureEnabled);
    // The clipboard write count is taken before adding so the later check proves StoreTextAsClip
    // wrote nothing to the clipboard.
    const int writes = w.fake.clipboard->writes().total();
    ASSERT_TRUE(w.form->StoreTextAsClip("added by a script"));
    EXPECT_EQ(w.fake.clipboard->writes().total(), writes);
    EXPECT_EQ(w.fake.clipboard->content().text, "the user's own copy");
    const auto history = w.history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].Title, "added by a script..");
    // Clips added this way carry a fixed source label instead of a foreground window title.
    EXPECT_EQ(history[1].SourceWindow, "Scrapbinder command line");
    // Adding a clip does not switch capture back on.
    EXPECT_FALSE(w.form->state().Switches.CaptureEnabled);
}

TEST(CaptureTest, CopyAboveTheSizeLimitIsToldOnceAndNotStored) {
    MainWindowHarness w;
    // MaxClipMB is in megabytes: 1 becomes 1u << 20 = 1048576 bytes at the clipboard reader.
    w.folder.write("option.ini", "[Capture]\r\nMaxClipMB=1\r\n");
    ASSERT_TRUE(w.start());
    EXPECT_EQ(w.fake.clipboard->sizeLimit(), 1u << 20) << "the limit reaches the clipboard reader";

    // 1048577 bytes, one over the limit.
    w.copyText(std::string((1u << 20) + 1, 'x'));
    EXPECT_TRUE(w.history().empty());
    EXPECT_EQ(sb::store::FileSize(w.folder / "clipsave.buf").value_or(0), 0u);
    // The refusal is reported through the tray, not a dialog, so capturing goes on.
    ASSERT_EQ(w.fake.tray->messages().size(), 1u);
    EXPECT_NE(w.fake.tray->messages()[0].indexOf("limited to 1 MB"), -1) << w.fake.tray->messages()[0].toStdString();
    EXPECT_TRUE(w.messages.empty()) << "no box stops the next copy";

    // A copy under the limit afterwards is stored, and the tray message count stays at 1.
    w.copyText("small enough");
    ASSERT_EQ(w.history().size(), 1u);
    EXPECT_EQ(w.fake.tray->messages().size(), 1u);

    // Without the setting the limit is 64 MB.
    MainWindowHarness plain;
    ASSERT_TRUE(plain.start());
    // The default is 64u << 20 = 67108864 bytes.
    EXPECT_EQ(plain.fake.clipboard->sizeLimit(), 64u << 20);
}

TEST(CaptureTest, RepeatedContentIsStoredOnce) {
    // html and html2 share text and address and differ only in markup, so the "other HTML" case
    // needs the HTML itself to be compared.
    const FakeClipContent html = FakeClipContent::Html("Hi", "<b>Hi</b>", "https://example.org/");
    const FakeClipContent html2 = FakeClipContent::Html("Hi", "<i>Hi</i>", "https://example.org/");
    struct Case {
        const char* name;
        std::vector<FakeClipContent> copies;
        std::size_t clips;
    };
    // The last case shows a repeat of the clip just stored is dropped, while a→b→a keeps all
    // three.
    const std::vector<Case> cases = {
        {"same rich text twice", {Rich(kRtf, "Hello World"), Rich(kRtf, "Hello World")}, 1},
        {"same HTML twice", {html, html}, 1},
        {"other HTML", {html, html2}, 2},
        {"same text twice while on view", {FakeClipContent::Text("a"), FakeClipContent::Text("a")}, 1},
        {"text again after another clip",
         {FakeClipContent::Text("a"), FakeClipContent::Text("b"), FakeClipContent::Text("a")},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        ASSERT_TRUE(w.start());
        for (const auto& copy : c.copies) w.copy(copy);
        EXPECT_EQ(w.history().size(), c.clips);
        // The list shows one row per stored clip, so a dropped repeat adds no row either.
        EXPECT_EQ(w.form->listModel().rowCount(), static_cast<int>(c.clips));
    }
}

// --- text clips -------------------------------------------------------------------------

TEST(CaptureTest, TextClipBufferRecordAndListRow) {
    MainWindowHarness w;
    // Capture sound on; each stored clip plays it once, checked at the end as two plays.
    w.folder.write("option.ini", "[Option]\r\nCapturePlay=1\r\nCaptureWav=snap.wav\r\n");
    ASSERT_TRUE(w.start());
    // Buffer gets "one" plus two NULs, 5 bytes, so the next clip's content starts at offset 5.
    w.copyText("one");
    w.fake.windows->setForegroundTitle("Terminal");
    // 10 + 2 + 15 + 2 = 29 text bytes, plus two NULs, gives a 31-byte block.
    w.copyText("first line\r\n  second line  \r\n");

    // Each text block is its bytes unchanged, CRLFs and spaces included, followed by two NULs.
    EXPECT_EQ(BufferBytes(w), "one\0\0first line\r\n  second line  \r\n\0\0"s);
    const auto records = w.history();
    ASSERT_EQ(records.size(), 2u);
    const ClipRecord& r = records[1];
    EXPECT_EQ(r.Kind, sb::store::ckText);
    // Content offset equals the previous buffer end of 5.
    EXPECT_EQ(r.ContentOffset, 5);
    // A text clip has no HTML part: the HTML offset points just past the content (5 + 31 = 36)
    // with length 0.
    EXPECT_EQ(r.HtmlOffset, 5 + 31);
    EXPECT_EQ(r.HtmlLength, 0);
    // The title trims each line, ends each with "..", and drops the empty line after the last
    // CRLF.
    EXPECT_EQ(r.Title, "first line..second line..");
    // The date text is compared literally, so the harness must supply a fixed clock.
    EXPECT_EQ(r.DateText, "1/2/2024  10:11:12");
    EXPECT_EQ(r.SourceWindow, "Terminal");
    EXPECT_EQ(r.SourceUrl, "");
    EXPECT_EQ(r.CategoryIndex, sb::store::ciUnfiledText);
    EXPECT_EQ(r.HotkeyIndex, -1);
    // Both the buffer end and the session's HTML part offset stand at 36 after the last clip.
    EXPECT_EQ(w.form->clipBuffer().BufferEnd(), 36);
    EXPECT_EQ(w.form->session().htmlPartOffset(), 36);
    EXPECT_EQ(w.form->session().htmlPartLength(), 0);
    EXPECT_EQ(w.fake.sound->played(), (std::vector<std::string>{"snap.wav", "snap.wav"}));

    // The newest clip on top, selected alone; Sort is its 1-based record number.
    ASSERT_EQ(w.form->listModel().rowCount(), 2);
    EXPECT_EQ(Cell(w, 0, 0), "first line..second line..");
    // The size column shows the content block length, 31.
    EXPECT_EQ(Cell(w, 0, 1), "31");
    // Sort is the 1-based record number: the newest is record 2 on row 0 and the older is record 1
    // on row 1.
    EXPECT_EQ(Cell(w, 0, 3), "2");
    EXPECT_EQ(Cell(w, 0, 4), "None/Text");
    EXPECT_EQ(Cell(w, 0, 5), "Terminal");
    EXPECT_EQ(Cell(w, 1, 3), "1");
    EXPECT_EQ(SelectedRows(w), std::vector<int>{0});
    EXPECT_EQ(w.form->ui().ListView1->currentIndex().row(), 0);
    // Row 0 maps to 0-based history position 1, the newest record.
    EXPECT_EQ(w.form->listModel().recordPosition(0), 1);
    // The viewer shows the text with CRLF turned into LF and the inner spaces kept.
    EXPECT_EQ(w.form->ui().Memo1->toPlainText().toStdString(), "first line\n  second line  \n");
}

TEST(CaptureTest, TitleAndContentBlockOfUnusualTexts) {
    struct Case {
        const char* name;
        std::string text;
        std::string title;
        std::int64_t blockLength;
    };
    // A long line gives a 70-character title without ".."; an empty text gives an empty title and
    // a block of just the two NULs.
    const std::vector<Case> cases = {
        {"a 200-character line", std::string(200, 'x'), std::string(70, 'x'), 202},
        {"empty text", "", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        ASSERT_TRUE(w.start());
        w.copyText(c.text);
        const auto records = w.history();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Title, c.title);
        EXPECT_EQ(records[0].ContentLength(), c.blockLength);
        // With one clip, the whole buffer file is that clip's block.
        EXPECT_EQ(static_cast<std::int64_t>(BufferBytes(w).size()), c.blockLength);
        EXPECT_EQ(Cell(w, 0, 0), c.title);
    }
}

TEST(CaptureTest, HtmlWithoutTextShowsItsTextContentAndItsAddress) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    w.fake.windows->setForegroundTitle("Example Page - Browser");
    FakeClipContent c;
    // BuildHtmlFormat wraps the fragment and its source address in the clipboard's HTML format; no
    // text part is set, so the text has to come from the HTML.
    c.htmlFormat = sb::platform::BuildHtmlFormat("<p><b>Fish</b> &amp; chips</p><p>daily</p>", "https://example.org/a?b=1");
    w.copy(c);

    const auto records = w.history();
    ASSERT_EQ(records.size(), 1u);
    const ClipRecord& r = records[0];
    EXPECT_EQ(r.Kind, sb::store::ckHtml);
    EXPECT_EQ(r.SourceUrl, "https://example.org/a?b=1");
    EXPECT_EQ(r.SourceWindow, "Example Page - Browser");
    // Entities are decoded and each paragraph becomes a line, so the title is the two lines, each
    // followed by "..".
    EXPECT_EQ(r.Title, "Fish & chips..daily..");
    EXPECT_EQ(w.form->ui().Memo1->toPlainText().toStdString(), "Fish & chips\ndaily");
    // The address box shows the source address, and its go button is enabled.
    EXPECT_EQ(w.form->ui().Edit1->text().toStdString(), "https://example.org/a?b=1");
    EXPECT_TRUE(w.form->ui().SpeedButton1->isEnabled());

    // Content block first (the text content), then the HTML block.
    const std::string block = "Fish & chips\ndaily\0\0"s;
    // The HTML block stored is the one CutHtmlFormat cuts from the format, placed right after the
    // text block.
    const std::string html = sb::store::CutHtmlFormat(*c.htmlFormat).htmlBlock;
    EXPECT_NE(html.find("<b>Fish</b>"), std::string::npos);
    EXPECT_EQ(BufferBytes(w), block + html);
    // First clip, so the content starts at 0 and the HTML at the text block's size including its
    // two NULs.
    EXPECT_EQ(r.ContentOffset, 0);
    EXPECT_EQ(r.HtmlOffset, static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(r.HtmlLength, static_cast<std::int32_t>(html.size()));
    // The session keeps the newest clip's HTML part position, matching the record.
    EXPECT_EQ(w.form->session().htmlPartOffset(), r.HtmlOffset);
    EXPECT_EQ(w.form->session().htmlPartLength(), r.HtmlLength);
    EXPECT_EQ(Cell(w, 0, 6), "https://example.org/a?b=1");

    // HTML without any text (a lone picture): the source window's title
    // stands for its text, so the row still has a title.
    FakeClipContent picture;
    // HTML with only an image and no source address: there is no text to take a title from.
    picture.htmlFormat = sb::platform::BuildHtmlFormat("<img src=\"https://example.org/a.png\">", "");
    w.copy(picture);
    ASSERT_EQ(w.history().size(), 2u);
    // The foreground window title stands in for the text, followed by "..".
    EXPECT_EQ(w.history()[1].Title, "Example Page - Browser..");
    EXPECT_EQ(w.form->ui().Memo1->toPlainText().toStdString(), "Example Page - Browser");
}

TEST(CaptureTest, ClickOnAnHtmlOnlyClipPutsItsHtmlAndTextBackAndShowsItOnTheHtmlTab) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    // Shown, so mouse clicks land on laid-out widgets.
    ASSERT_TRUE(w.show());
    // Each clip its own date, so each has its own page folder.
    int second = 10;
    // Each call returns a new second, so each clip gets its own date text and with it its own page
    // folder; second is captured by reference so the counter advances across calls.
    w.form->capturePipeline().dateText = [&second] { return "1/2/2024  10:11:" + std::to_string(second++); };
    w.fake.windows->setForegroundTitle("Browser");
    FakeClipContent c;
    c.htmlFormat = sb::platform::BuildHtmlFormat("<p>Only <i>HTML</i> here</p>", "");
    w.copy(c);
    w.copy(FakeClipContent::Html("other", "<p>other page</p>"));
    w.copyText("plain");
    ASSERT_EQ(w.history().size(), 3u);
    EXPECT_EQ(w.history()[0].Title, "Only HTML here..");
    // Newest on top: the first copy, the HTML-only clip, is row 2.
    EXPECT_EQ(Cell(w, 2, 0), "Only HTML here..");

    QTabBar* tabs = w.form->ui().TabControl1;
    // Tab 1 is the HTML tab; selecting it first means clicks should show pages there.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    QTreeView* list = w.form->ui().ListView1;
    auto shownPage = [&w] {
        // The page file the HTML tab points at, or "(no page)" if it cannot be read.
        return sb::store::ReadWholeFile(w.form->state().PageLocation).value_or("(no page)");
    };
    auto clickRow = [&](int row) {
        const QRect rect = list->visualRect(w.form->listModel().index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // Showing the other HTML clip first leaves a page on the tab, so the later check proves the
    // click replaced it.
    clickRow(1);  // the other HTML clip first: the tab then holds a page
    ASSERT_NE(shownPage().find("other page"), std::string::npos);
    clickRow(2);

    const FakeClipContent& now = w.fake.clipboard->content();
    // A click puts the clip back on the clipboard with its text content as the text part.
    EXPECT_EQ(now.text.value_or(""), "Only HTML here");
    ASSERT_TRUE(now.htmlFormat.has_value());
    EXPECT_NE(sb::platform::HtmlOfHtmlFormat(*now.htmlFormat).find("<i>HTML</i>"), std::string::npos);
    // The tab stays on HTML, and the page now holds this clip's markup, not the earlier one.
    EXPECT_EQ(tabs->currentIndex(), 1);
    const std::string page = shownPage();
    EXPECT_NE(page.find("<i>HTML</i>"), std::string::npos);
    EXPECT_EQ(page.find("other page"), std::string::npos);
    // The program's own write to the clipboard does not become a fourth clip.
    EXPECT_EQ(w.history().size(), 3u);  // not stored again
}

// A clip from the command line lets the list lay out after it is stored; the
// list ends as after any capture.
TEST(CaptureTest, ClipAddedFromTheCommandLineIntoTheShownListIsSelectedCurrentAndInView) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    // A short window, so 40 rows overflow the list and row 35 needs scrolling.
    ASSERT_TRUE(w.show(900, 300));
    for (int i = 0; i < 40; ++i) w.copyText("clip " + std::to_string(i));
    QTreeView* list = w.form->ui().ListView1;
    auto clickRow = [&](int row) {
        // Scroll first so the click hits a visible row.
        list->scrollTo(w.form->listModel().index(row, 0));
        const QRect rect = list->visualRect(w.form->listModel().index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // The inline title editor is a visible line edit on the list's viewport; nullptr means no edit
    // is open.
    auto editor = [&]() -> QLineEdit* {
        for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    };
    auto add = [&](const std::string& text) {
        EXPECT_TRUE(w.form->StoreTextAsClip(text));
        // flush lets the list lay out after the store, before the checks look at geometry.
        w.flush();
    };

    // A clip far down is picked; the added one is selected alone, current and in view.
    clickRow(35);
    ASSERT_EQ(SelectedRows(w), std::vector<int>{35});
    add("newest");
    EXPECT_EQ(SelectedRows(w), std::vector<int>{0});
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(Cell(w, 0, 0), "newest..");
    // The new row's rectangle lies within the viewport, so the list scrolled back to the top.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(w.form->listModel().index(0, 0))));
    EXPECT_EQ(w.form->ui().Memo1->toPlainText().toStdString(), "newest");
    // The keys go on from there.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(SelectedRows(w), std::vector<int>{1});

    // A title being edited when a clip is added is kept.
    clickRow(2);
    // Opens the title editor on the clip at row 2; the editor is then filled with a new title.
    w.form->EditTitle1Click();
    w.flush();
    QLineEdit* box = editor();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "Renamed");
    add("during the edit");
    // Adding a clip closes the editor and keeps the typed title: the clip is on row 3 now because
    // the new clip went on top.
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(SelectedRows(w), std::vector<int>{0});
    EXPECT_EQ(Cell(w, 3, 0), "Renamed");
    // A copy afterwards goes on top the same way.
    w.copyText("copied");
    EXPECT_EQ(SelectedRows(w), std::vector<int>{0});
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(Cell(w, 0, 0), "copied..");
}

TEST(CaptureTest, SourceUrlBoxFollowsTheCapturedClip) {
    MainWindowHarness w;
    // One category with an empty keyword, used only so a category can be put on show.
    WriteCategories(w, {"Work"}, "Work\r\n", Block({"0", "", "-1", "0", "", "0", "0"}));
    ASSERT_TRUE(w.start());
    QTreeWidget* tree = w.form->ui().TreeView1;
    auto box = [&w] { return w.form->ui().Edit1->text().toStdString(); };
    auto go = [&w] { return w.form->ui().SpeedButton1->isEnabled(); };

    // HTML copied while a category is on show: the refill of the history
    // must not leave the box empty.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    w.copy(FakeClipContent::Html("page", "<p>page</p>", "https://example.org/p"));
    EXPECT_EQ(box(), "https://example.org/p");
    EXPECT_TRUE(go());

    // Then plain text and a picture with the history on show: no old address stays.
    w.copyText("plain");
    // A clip without an address empties the box and disables the go button.
    EXPECT_EQ(box(), "");
    EXPECT_FALSE(go());
    w.copy(FakeClipContent::Html("page2", "<p>page2</p>", "https://example.org/q"));
    EXPECT_EQ(box(), "https://example.org/q");
    w.copy(Picture(2, 2));
    EXPECT_EQ(box(), "");
    EXPECT_FALSE(go());
}

TEST(CaptureTest, RichTextWithHtmlAndTheBufferEndAfterARestart) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    // "zero" plus two NULs is 6 bytes, so the rich clip's content starts at 6.
    w.copyText("zero");  // 6 bytes before the rich clip
    FakeClipContent c = Rich(kRtf, "Hello World");
    c.htmlFormat = sb::platform::BuildHtmlFormat("<p>Hello <b>World</b></p>", "");
    w.copy(c);

    auto records = w.history();
    ASSERT_EQ(records.size(), 2u);
    const ClipRecord& r = records[1];
    // RTF and HTML together give a record kind of its own.
    EXPECT_EQ(r.Kind, sb::store::ckRtfHtml);
    EXPECT_EQ(r.SourceUrl, "");
    EXPECT_EQ(r.Title, "Hello World..");
    EXPECT_EQ(w.form->ui().Memo1->toPlainText().toStdString(), "Hello World");
    // No source address in the format, so the go button stays disabled.
    EXPECT_FALSE(w.form->ui().SpeedButton1->isEnabled());  // no address to go to
    const std::string html = sb::store::CutHtmlFormat(*c.htmlFormat).htmlBlock;
    // The content block is the RTF, then two NULs, then the HTML block.
    EXPECT_EQ(BufferBytes(w), "zero\0\0"s + kRtf + "\0\0"s + html);
    EXPECT_EQ(r.ContentOffset, 6);
    EXPECT_EQ(r.HtmlOffset, static_cast<std::int32_t>(6 + kRtf.size() + 2));
    EXPECT_EQ(r.HtmlLength, static_cast<std::int32_t>(html.size()));
    // The buffer end lies right after this clip's HTML block.
    const std::int64_t end = r.HtmlOffset + r.HtmlLength;
    EXPECT_EQ(w.form->clipBuffer().BufferEnd(), end);

    // A new session continues at the end of the file.
    ASSERT_TRUE(w.restart());
    EXPECT_EQ(w.form->clipBuffer().BufferEnd(), end);
    EXPECT_EQ(w.form->listModel().rowCount(), 2);
    w.copyText("after restart");
    records = w.history();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].ContentOffset, end);
    // The new clip is record 3 and is shown on top.
    EXPECT_EQ(Cell(w, 0, 3), "3");
}

// --- pictures ---------------------------------------------------------------------------

TEST(CaptureTest, PicturesGoToTheHistoryWhateverViewIsOnShow) {
    struct Case {
        const char* name;
        int topLevelNode;  // selected before the copy
    };
    // Each case selects a different top-level node before copying: 0 is the history, 1 the trash.
    for (const Case& c : {Case{"history on show", 0}, Case{"trash on show", 1}}) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        ASSERT_TRUE(w.start());
        w.form->ui().TreeView1->setCurrentItem(w.form->ui().TreeView1->topLevelItem(c.topLevelNode));
        w.copy(Picture(5, 3));

        const auto records = w.history();
        ASSERT_EQ(records.size(), 1u);
        const ClipRecord& r = records[0];
        EXPECT_EQ(r.Kind, sb::store::ckBitmap);
        // Pictures are titled Image plus a number; the first is Image0.
        EXPECT_EQ(r.Title, "Image0");
        EXPECT_EQ(r.SizeText, "5x3");
        EXPECT_EQ(r.CategoryIndex, sb::store::ciUnfiledImage);
        EXPECT_EQ(r.HotkeyIndex, -1);
        EXPECT_EQ(r.ContentOffset, 0);
        EXPECT_EQ(r.HtmlLength, 0);
        // The picture is saved as a BMP under Image, not under the trash's folder, and no trash
        // index record is made.
        EXPECT_TRUE(w.exists("Image/Image0.BMP"));
        EXPECT_FALSE(w.exists("Image/Trush/Image0.BMP"));
        EXPECT_TRUE(w.records(sb::store::TrashIndexPath(w.folder.path())).empty());
        // Pictures put nothing in the clip buffer.
        EXPECT_EQ(sb::store::FileSize(w.folder / "clipsave.buf").value_or(0), 0u);
        // Capturing switches the tree back to the history.
        EXPECT_EQ(w.form->ui().TreeView1->currentItem(), w.form->ui().TreeView1->topLevelItem(0));
        EXPECT_EQ(Cell(w, 0, 1), "5x3");
        EXPECT_EQ(Cell(w, 0, 4), "None/Image");
        EXPECT_EQ(SelectedRows(w), std::vector<int>{0});
    }
}

TEST(CaptureTest, TextWithAPictureIsStoredAsText) {
    MainWindowHarness w;
    ASSERT_TRUE(w.start());
    // A picture with a text part, as a spreadsheet cell copy offers.
    FakeClipContent c = Picture(4, 4);
    c.text = "cell A1";
    w.copy(c);
    const auto records = w.history();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Kind, sb::store::ckText);
    EXPECT_EQ(records[0].Title, "cell A1..");
    // The text wins: no image file is written.
    EXPECT_FALSE(w.exists("Image/Image0.BMP"));
}

// --- the capture switch ----------------------------------------------------------------

TEST(CaptureTest, CaptureSwitchedOffStaysOffWhileBrowsing) {
    MainWindowHarness w;
    WriteCategories(w, {"Work"}, "Work\r\n", Block({"0", "", "-1", "0", "", "0", "0"}));
    // A sound for switching capture off, so the check below shows only that sound played.
    w.folder.write("option.ini", "[Option]\r\nDisablePlay=1\r\nDisableWav=off.wav\r\n");
    ASSERT_TRUE(w.start());
    // Hotkey 0 toggles capture; it is pressed again below to switch it back on.
    ASSERT_TRUE(w.fake.hotkeys->press(0));  // Ctrl+Q: capture off
    ASSERT_FALSE(w.form->state().Switches.CaptureEnabled);

    QTreeWidget* tree = w.form->ui().TreeView1;
    // Visiting a category, the trash, the search results and the history checks that changing
    // views does not switch capture back on.
    for (QTreeWidgetItem* node : {tree->topLevelItem(0)->child(0), tree->topLevelItem(1), tree->topLevelItem(2),
                                  tree->topLevelItem(0)}) {
        tree->setCurrentItem(node);
    }
    w.copyText("while off");
    EXPECT_FALSE(w.form->state().Switches.CaptureEnabled);
    // Not left busy either, which would block later captures.
    EXPECT_FALSE(w.form->state().Switches.Busy);
    EXPECT_TRUE(w.history().empty());
    EXPECT_EQ(w.fake.sound->played(), std::vector<std::string>{"off.wav"});

    ASSERT_TRUE(w.fake.hotkeys->press(0));  // on again
    w.copyText("while on");
    ASSERT_EQ(w.history().size(), 1u);
    EXPECT_EQ(w.history()[0].Title, "while on..");
}

// --- rules ------------------------------------------------------------------------------

TEST(CaptureTest, TwoMatchingCategoriesFileIntoTheFirstOnly) {
    MainWindowHarness w;
    // Keyword "report" in both categories' blocks; the copy "Monthly REPORT" matches regardless of
    // case.
    const std::string matches = Block({"0", "report", "-1", "0", "", "0", "0"});
    // Tree order Work, Home; the names file lists Home first.
    WriteCategories(w, {"Work", "Home"}, "Home\r\nWork\r\n", matches + matches);
    ASSERT_TRUE(w.start());
    w.copyText("earlier");
    // The category is on show; the capture switches to the history.
    w.form->ui().TreeView1->setCurrentItem(w.form->ui().TreeView1->topLevelItem(0)->child(0));
    ASSERT_EQ(w.form->listModel().rowCount(), 0);
    w.copyText("Monthly REPORT");

    const auto work = w.records(w.folder / "data/Workclip.inx");
    ASSERT_EQ(work.size(), 1u);
    // The clip lands in Work's index only; its category index is 1, Work's position in the names
    // file, though Work is first in the tree.
    EXPECT_EQ(work[0].CategoryIndex, 1);
    EXPECT_FALSE(w.exists("data/Homeclip.inx"));
    const auto history = w.history();
    ASSERT_EQ(history.size(), 2u);
    // The history holds the same record as the category index.
    EXPECT_EQ(history[1], work[0]);
    EXPECT_EQ(w.form->ui().TreeView1->currentItem(), w.form->ui().TreeView1->topLevelItem(0));
    // The history's rows, the new one on top and selected alone.
    ASSERT_EQ(w.form->listModel().rowCount(), 2);
    EXPECT_EQ(Cell(w, 0, 0), "Monthly REPORT..");
    EXPECT_EQ(Cell(w, 0, 3), "2");
    // The category column shows category name and kind.
    EXPECT_EQ(Cell(w, 0, 4), "Work/Text");
    EXPECT_EQ(Cell(w, 1, 0), "earlier..");
    EXPECT_EQ(SelectedRows(w), std::vector<int>{0});
    EXPECT_EQ(w.form->ui().Memo1->toPlainText().toStdString(), "Monthly REPORT");
}

TEST(CaptureTest, FilingConditionsOnWindowAndAddress) {
    struct Case {
        const char* name;
        std::vector<std::string> block;
        std::string foreground;
        FakeClipContent clip;
        std::int32_t category;
    };
    // The address host has mixed case, matched by the lowercase "example" in the last case.
    const auto page = FakeClipContent::Html("news", "<p>news</p>", "https://www.Example.org/news");
    const auto text = FakeClipContent::Text("see example.org");
    // Each case name says what condition the block sets; the expected index is 0 when the Web
    // category takes the clip and -2 when it does not.
    const std::vector<Case> cases = {
        {"rule off", {"-1", "example", "1", "0", "example", "0", "0"}, "Editor", text, -2},
        {"window contains", {"0", "MAIL", "-1", "0", "", "1", "1"}, "Inbox - Mail Client", text, 0},
        {"other window", {"0", "MAIL", "-1", "0", "", "1", "1"}, "Editor", text, -2},
        {"address contains", {"0", "example.org", "-1", "0", "", "2", "2"}, "Browser", page, 0},
        {"plain text has no address", {"0", "example.org", "-1", "0", "", "2", "2"}, "Browser", text, -2},
        {"address does not contain", {"1", "example.org", "-1", "0", "", "2", "2"}, "Editor", text, 0},
        {"window and address", {"0", "browser", "0", "0", "example", "1", "2"}, "Browser", page, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        WriteCategories(w, {"Web"}, "Web\r\n", Block(c.block));
        ASSERT_TRUE(w.start());
        w.fake.windows->setForegroundTitle(c.foreground);
        w.copy(c.clip);
        const auto history = w.history();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].CategoryIndex, c.category);
        // The Web index gets one record exactly when the clip is filed there.
        EXPECT_EQ(w.records(w.folder / "data/Webclip.inx").size(), c.category == 0 ? 1u : 0u);
        EXPECT_TRUE(w.messages.empty());
    }
}

TEST(CaptureTest, TitleRulesDecideTheStoredTitle) {
    struct Case {
        const char* name;
        std::vector<std::string> rules;
        std::string text;
        std::string title;
    };
    // The first rule's chain picks the trimmed second line; a line number past the text's end
    // leaves the default title; a rule can fix an empty title; an unmatched rule leaves the
    // default.
    const std::vector<Case> cases = {
        {"chained rules", {"alpha..beta..gamma..", "-1", "X", "X", "1", "unused"}, "alpha\n  beta \ngamma", "beta"},
        {"line beyond the text", {"a..b..c..", "5", ""}, "a\nb\nc", "a..b..c.."},
        {"fixed empty title", {"a..b..", "-1", ""}, "a\nb", ""},
        {"no rule applies", {"other..", "-1", "X"}, "a", "a.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness w;
        w.folder.write("TitleSetup.dat", Block(c.rules));
        ASSERT_TRUE(w.start());
        w.copyText(c.text);
        const auto history = w.history();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Title, c.title);
        // The list shows the title as stored.
        EXPECT_EQ(Cell(w, 0, 0), c.title);
    }
}

// --- damaged and hostile rule files -----------------------------------------------------

TEST(CaptureTest, HostileCategoryNameIsNeverUsedInAPath) {
    MainWindowHarness w;
    // Category names holding parent-directory parts, both matching "secret".
    WriteCategories(w, {"../../x", "../y"}, "../../x\r\n../y\r\n",
                    Block({"0", "secret", "-1", "0", "", "0", "0"}) + Block({"0", "secret", "-1", "0", "", "0", "0"}));
    ASSERT_TRUE(w.start());
    w.copyText("top secret");

    const auto history = w.history();
    ASSERT_EQ(history.size(), 1u);
    // The clip stays unfiled rather than being filed under a name that would leave the data
    // folder.
    EXPECT_EQ(history[0].CategoryIndex, sb::store::ciUnfiledText);
    const auto outside = w.folder.path().parent_path();
    // No index file appears above the data folder, two levels up, or inside it, and the data
    // folder stays empty.
    EXPECT_FALSE(std::filesystem::exists(outside / "xclip.inx"));
    EXPECT_FALSE(std::filesystem::exists(outside.parent_path() / "xclip.inx"));
    EXPECT_FALSE(w.exists("yclip.inx"));
    EXPECT_TRUE(std::filesystem::is_empty(w.folder / "data"));
}

TEST(CaptureTest, DamagedRuleBlockIsReportedOnceAndTheClipKept) {
    MainWindowHarness w;
    // The first block has a non-number where a number is read; the second block is sound and
    // matches the same keyword.
    WriteCategories(w, {"Broken", "Fine"}, "Broken\r\nFine\r\n",
                    Block({"0", "x", "-1", "0", "", "abc", "0"}) + Block({"0", "x", "-1", "0", "", "0", "0"}));
    ASSERT_TRUE(w.start());
    w.copyText("x one");
    w.copyText("x two");

    const auto history = w.history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].CategoryIndex, 1);  // the damaged block is skipped, the next one files
    // Two copies meet the damaged block, yet only one message is shown, and it names the rule
    // file.
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find("keyword.dat"), std::string::npos) << w.messages[0];
}

}  // namespace
