// The clip viewer and editor of the main window, driven like a user: clips
// come from copies in another program, then are shown, edited and titled.
#include "app/clip_session.h"
#include "browse/clip_list_model.h"
#include "capture/rtf_reader.h"
#include "platform/html_format.h"
#include "store/clip_index_file.h"
#include "store/index_paths.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace sb::shell {
namespace {

using platform::FakeClipContent;
using store::ClipRecord;

// Title the fake desktop reports for its foreground window, set before each start, so that every
// capture in these tests comes from another program's copy.
constexpr const char* kOtherProgram = "notes.txt - Text Editor";
// Shared rich clip whose plain text is "plain bold", with only the second word bold; \fs counts
// half-points, so \fs24 gives the 12 points that the font-step test starts from.
constexpr const char* kRtfPlainBold =
    "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 plain \\b bold\\b0\\par}";

// Each test gets a fresh harness, with a temporary folder and fakes, and a started main window
// whose tree holds Clip History with the category Work under it, then Trash and Search Results.
class ViewerTest : public ::testing::Test {
protected:
    // A fatal failure inside start() only returns from start(); gtest then sees the fatal failure
    // left by SetUp and skips the test body.
    void SetUp() override { start(); }

    void start() {
        // The tab before Work nests it under Clip History, which is why historyNode()->child(0) is
        // the Work node in the tests below.
        folder_.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
        // Work is the only category listed, and the tests file clips into it with CategoryIndex 0.
        folder_.write("CategoryName.dat", "Work\r\n");
        fakes_.windows->setForegroundTitle(kOtherProgram);
        // Both files must be written before start(), because they are read while the window
        // starts.
        ASSERT_TRUE(h_.start());
    }

    // window_ refers to the harness's unique_ptr, so this always reaches the current form,
    // including after a restart.
    TForm1& w() { return *window_; }
    QTextEdit& memo() { return *w().ui().Memo1; }
    std::filesystem::path historyIndex() const { return store::HistoryIndexPath(folder_.path()); }

    // Another program's copy.
    void copy(FakeClipContent content) { fakes_.clipboard->setContent(std::move(content)); }
    // Setting the fake clipboard is what triggers a capture; the tests read the new record from
    // the history index right after.
    void copyText(const std::string& text) { copy(FakeClipContent::Text(text)); }

    // A click on a row: it becomes the only selected row, then the list's
    // click action shows it.
    void clickRow(int row) {
        QTreeView* list = w().ui().ListView1;
        // Row 0 is the newest clip: after two copies, row 1 holds the older one.
        const QModelIndex at = w().listModel().index(row, 0);
        // ClearAndSelect with Rows leaves exactly this row selected, as a real click would.
        list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Changing the current index does not emit clicked, so the signal is emitted by hand to
        // run the list's click handling.
        emit list->clicked(at);
    }

    // The user replaces the editor's whole text.
    void typeOver(const QString& text) {
        QTextCursor cursor(memo().document());
        // Selecting the whole document and inserting over it edits through a cursor, as typing
        // does, rather than resetting the document.
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }

    ClipRecord record(const std::filesystem::path& index, std::int64_t position) {
        const auto r = store::ReadRecord(index, position);
        // A missing record is only a non-fatal failure; the default ClipRecord returned below lets
        // the test go on and fail on its contents.
        EXPECT_TRUE(r.has_value());
        return r.value_or(ClipRecord{});
    }
    // An unreadable block comes back as "<unreadable>", so a comparison against it fails with a
    // readable value.
    std::string content(const ClipRecord& r) { return w().clipBuffer().ReadContentBlock(r).value_or("<unreadable>"); }
    // Content blocks carry NUL bytes after the text (TextBuffer.htm below shows two), so the text
    // stops at the first NUL.
    std::string text(const ClipRecord& r) { return std::string(store::UpToNul(content(r))); }
    // The tests use the buffer's size before a save as the offset where the next appended block
    // must start.
    std::uintmax_t bufferSize() const { return std::filesystem::file_size(folder_ / store::kBufferFile); }

    // h_ must stay the first member: the references below are initialised in declaration order
    // from its members.
    sb::test::MainWindowHarness h_;
    sb::test::TempFolder& folder_ = h_.folder;
    platform::FakeHandles& fakes_ = h_.fake;
    std::unique_ptr<TForm1>& window_ = h_.form;
    std::vector<std::string>& messages_ = h_.messages;
};

TEST_F(ViewerTest, EditInCategoryViewChangesOnlyTheCategoryRecord) {
    copyText("alpha\r\nbeta");
    // Kept so the test can later prove that the history record and its blocks were left untouched.
    const ClipRecord original = record(historyIndex(), 0);
    ClipRecord filed = original;
    // A copy of the history record with CategoryIndex set points at the same content blocks;
    // appended to Workclip.inx, it stands for the clip filed into Work.
    filed.CategoryIndex = 0;
    ASSERT_TRUE(store::AppendRecord(folder_ / "data" / "Workclip.inx", filed));

    QTreeWidgetItem* work = w().historyNode()->child(0);
    // Choosing the Work node fills the list with that category's records only, hence exactly one
    // row.
    w().ui().TreeView1->setCurrentItem(work);
    ASSERT_EQ(w().listModel().rowCount(), 1);
    clickRow(0);
    EXPECT_EQ(memo().toPlainText(), QStringLiteral("alpha\nbeta"));
    // The first click unlocks the viewer for editing; the second saves and locks it again.
    w().SpeedButton28Click();
    ASSERT_TRUE(w().inEditMode());
    // The spaces at both ends are kept in the stored text but not in the title, which is the
    // trimmed first line: "gamma".
    typeOver(QStringLiteral("  gamma  \ndelta"));
    w().SpeedButton28Click();

    const ClipRecord edited = record(folder_ / "data" / "Workclip.inx", 0);
    EXPECT_EQ(text(edited), "  gamma  \ndelta");
    EXPECT_EQ(edited.Title, "gamma");
    EXPECT_EQ(w().listModel().rowAt(0)->text(browse::colTitle), "gamma");
    // Equal field by field: editing in the category view rewrote only Workclip.inx.
    EXPECT_EQ(record(historyIndex(), 0), original);
    EXPECT_EQ(text(original), "alpha\r\nbeta");
    EXPECT_TRUE(messages_.empty());
}

// A filed clip edited in the history: its category's copy (the record that
// points at the same blocks) gets the new content too; when that copy was
// changed on its own before, only the history changes and the user is told.
TEST_F(ViewerTest, EditInTheHistoryReachesTheCategoryCopyOrSaysWhichChanged) {
    // The false pass checks that the edit reaches the category copy; the true pass checks that the
    // copy is left alone and that a message is shown.
    for (const bool copyEditedBefore : {false, true}) {
        SCOPED_TRACE(copyEditedBefore ? "the copy was edited before" : "the copy as filed");
        const std::filesystem::path work = folder_ / "data" / "Workclip.inx";
        // Removed each pass so that Workclip.inx holds only this pass's record, at position 0.
        std::filesystem::remove(work);
        copyText("alpha");
        // The newest history record is the last one in the index; on the second pass it is the
        // second record.
        const std::int64_t at = store::CountRecords(historyIndex()) - 1;
        ClipRecord filed = record(historyIndex(), at);
        filed.CategoryIndex = 0;
        ASSERT_TRUE(store::RewriteRecord(historyIndex(), at, filed));
        ClipRecord copy = filed;
        // Moving the offset by one byte makes the category record point at other blocks than the
        // history record, which the code treats as a copy edited on its own.
        if (copyEditedBefore) copy.ContentOffset += 1;  // points elsewhere now
        ASSERT_TRUE(store::AppendRecord(work, copy));
        // Refills the list from the history index so that row 0 is the clip just rewritten.
        w().FillClipList();

        clickRow(0);
        w().SpeedButton28Click();
        ASSERT_TRUE(w().inEditMode());
        typeOver(QStringLiteral("omega"));
        // Cleared right before the save, so that only messages from the save are counted.
        messages_.clear();
        w().SpeedButton28Click();
        h_.flush();

        EXPECT_EQ(text(record(historyIndex(), at)), "omega");
        if (copyEditedBefore) {
            // The category record keeps its own offsets: the edit did not reach it.
            EXPECT_EQ(record(work, 0), copy);
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_NE(messages_[0].find("Only the history's copy"), std::string::npos) << messages_[0];
            // The message must name the category whose copy was kept.
            EXPECT_NE(messages_[0].find("Work"), std::string::npos) << messages_[0];
        } else {
            const ClipRecord updated = record(work, 0);
            EXPECT_EQ(text(updated), "omega");
            EXPECT_EQ(updated.Title, "omega");
            EXPECT_EQ(updated.CategoryIndex, 0);
            // The stream after an EXPECT is built only on failure, when messages_ has an entry, so
            // front() is never called on an empty vector.
            EXPECT_TRUE(messages_.empty()) << messages_.front();
        }
    }
}

// Each clip is drawn with its own formatting: a plain text that follows a
// rich clip, captured or clicked, is not drawn in the rich clip's last font.
TEST_F(ViewerTest, APlainTextAfterARichClipKeepsNoneOfItsFormat) {
    FakeClipContent rich;
    rich.text = "all bold";
    // \fs48 is 24 points, bold throughout; plainFormat checks that neither the size nor the weight
    // carries over to the plain clip.
    rich.rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48\\b all bold\\par}";
    auto plainFormat = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(memo().toPlainText(), QStringLiteral("plain after"));
        QTextCursor at(memo().document());
        // A cursor's charFormat is that of the character before it, so position 3 reads the third
        // character.
        at.setPosition(3);
        EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
        EXPECT_NE(at.charFormat().fontPointSize(), 24.0);
        // The format for newly typed text must not be left bold either.
        EXPECT_NE(memo().currentCharFormat().fontWeight(), QFont::Bold);
    };
    copy(rich);
    {
        QTextCursor at(memo().document());
        at.setPosition(3);
        ASSERT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    }
    copyText("plain after");
    plainFormat("captured");
    // Row 1 is the rich clip, because the plain copy came after it; clicking it and then row 0
    // tests the click path as well as the capture path.
    clickRow(1);  // the rich clip
    clickRow(0);
    plainFormat("clicked");
}

TEST_F(ViewerTest, EverySaveAppendsAndTheOldBytesStay) {
    copyText("one");
    clickRow(0);
    // Each entry pairs a saved record with its text, so that every old version can be read back at
    // the end.
    std::vector<std::pair<ClipRecord, std::string>> versions{{record(historyIndex(), 0), "one"}};
    for (const char* next : {"two", "three"}) {
        // The new content block must start exactly at the old end of the buffer.
        const std::uintmax_t before = bufferSize();
        w().SpeedButton28Click();
        typeOver(QString::fromLatin1(next));
        w().SpeedButton28Click();
        const ClipRecord r = record(historyIndex(), 0);
        // Saves append: the record now points at the former end of the file.
        EXPECT_EQ(r.ContentOffset, static_cast<std::int32_t>(before));
        // A plain text edit adds its length plus two bytes; for "two" that is 3 + 2 = 5 bytes.
        EXPECT_EQ(bufferSize(), before + std::string(next).size() + 2);
        versions.emplace_back(r, next);
    }
    // All three versions are still readable, so no save overwrote old bytes.
    for (const auto& [r, expected] : versions) EXPECT_EQ(text(r), expected);
    // A save rewrites the existing record rather than adding one.
    EXPECT_EQ(store::CountRecords(historyIndex()), 1);
}

TEST_F(ViewerTest, EditOfAnHtmlClipKeepsItsHtmlBlockRightAfterTheNewText) {
    struct Case {
        const char* name;
        bool withRtf;
        std::int32_t kind;
    };
    // The stored kind must survive the edit in both cases: ckHtml when there is no rich text,
    // ckRtfHtml with it.
    for (const Case& c : {Case{"html", false, store::ckHtml}, Case{"rich text and html", true, store::ckRtfHtml}}) {
        SCOPED_TRACE(c.name);
        FakeClipContent html = FakeClipContent::Html("plain bold", "<html><body>plain <b>bold</b></body></html>",
                                                     "https://example.org/page");
        if (c.withRtf) html.rtf = kRtfPlainBold;
        copy(html);
        clickRow(0);
        // The newest record is the last in the index; this loop adds a clip on every pass, so
        // position 0 would not be it.
        const ClipRecord old = record(historyIndex(), store::CountRecords(historyIndex()) - 1);
        ASSERT_EQ(old.Kind, c.kind);
        const std::string oldHtml = w().clipBuffer().ReadHtmlBlock(old).value_or("");
        ASSERT_FALSE(oldHtml.empty());
        const std::uintmax_t before = bufferSize();

        w().SpeedButton28Click();
        typeOver(QStringLiteral("changed"));
        w().SpeedButton28Click();

        const ClipRecord r = record(historyIndex(), store::CountRecords(historyIndex()) - 1);
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.ContentOffset, static_cast<std::int32_t>(before));
        // The HTML block is written last, right after the new content, so it ends at the end of
        // the file: with a 1100-byte file and a 60-byte block, HtmlOffset is 1040.
        EXPECT_EQ(r.HtmlOffset, static_cast<std::int32_t>(bufferSize()) - old.HtmlLength);
        // Same length as before: the old HTML bytes are copied unchanged, as the next check
        // confirms.
        EXPECT_EQ(r.HtmlLength, old.HtmlLength);
        EXPECT_EQ(w().clipBuffer().ReadHtmlBlock(r).value_or(""), oldHtml);
        // In both cases the new content, read back through the RTF reader, must give the typed
        // text.
        EXPECT_EQ(capture::ReadRtf(text(r)).PlainText(), "changed");
        EXPECT_EQ(r.SourceUrl, "https://example.org/page");
        // The session's remembered HTML offset must follow the record to its new block.
        EXPECT_EQ(w().session().htmlPartOffset(), r.HtmlOffset);
    }
}

TEST_F(ViewerTest, RichTextEditIsStoredAsRichTextWithoutTouchingTheClipboard) {
    FakeClipContent rich;
    rich.text = "plain bold";
    rich.rtf = kRtfPlainBold;
    copy(rich);
    clickRow(0);
    // Magic paste offers the stored rich text as it came.
    EXPECT_EQ(fakes_.clipboard->content().rtf.value_or(""), kRtfPlainBold);
    EXPECT_EQ(folder_.read("RTFBuffer.RTF"), content(record(historyIndex(), 0)));
    // The length argument keeps the two NUL bytes; a plain char* would stop at the first one.
    EXPECT_EQ(folder_.read("TextBuffer.htm"), std::string("plain bold\0\0", 12));

    w().SpeedButton28Click();
    // A fresh cursor starts at position 0, so "Hello " goes in front of the existing text.
    QTextCursor cursor(memo().document());
    cursor.insertText(QStringLiteral("Hello "));
    // Snapshot of the clipboard write counters, compared after the save.
    const auto writes = fakes_.clipboard->writes();
    w().SpeedButton28Click();
    EXPECT_EQ(fakes_.clipboard->writes().total(), writes.total());

    const ClipRecord r = record(historyIndex(), 0);
    EXPECT_EQ(r.Kind, store::ckRtf);
    const std::string stored = text(r);
    // rfind with a start position of 0 can only match at the very start, so this checks a prefix.
    EXPECT_EQ(stored.rfind("{\\rtf", 0), 0u);
    const capture::RichText doc = capture::ReadRtf(stored);
    EXPECT_EQ(doc.PlainText(), "Hello plain bold");
    bool boldKept = false;
    // The last run holding "bold" decides, so the inserted text must not have reset its bold
    // format.
    for (const auto& p : doc.paragraphs)
        for (const auto& run : p.runs)
            if (run.text.find("bold") != std::string::npos) boldKept = run.format.bold;
    EXPECT_TRUE(boldKept);
    EXPECT_EQ(r.Title, "Hello plain bold");
}

TEST_F(ViewerTest, SetAsTitleUsesTheFirstLineOfTheSelection) {
    copyText("older clip");
    // The spaces at both ends of the first line must not reach the title.
    copyText("  first line  \r\nsecond line");
    clickRow(0);
    memo().selectAll();
    w().Setastitle1Click();
    // The clip on show is the second copy, so record 1; set as title appends ".." to the trimmed
    // line.
    EXPECT_EQ(record(historyIndex(), 1).Title, "first line..");
    EXPECT_EQ(w().listModel().rowAt(0)->text(browse::colTitle), "2...first line..");

    // Without a selection it starts editing the row's title instead.
    clickRow(1);
    // Moving to the end leaves no selection, which switches Setastitle1Click to in-place title
    // editing.
    memo().moveCursor(QTextCursor::End);
    w().Setastitle1Click();
    // The in-place editor is a QLineEdit child of the list.
    EXPECT_TRUE(w().ui().ListView1->findChild<QLineEdit*>() != nullptr);
    // Opening the editor alone changes nothing on disk.
    EXPECT_EQ(record(historyIndex(), 0).Title, "older clip..");
}

TEST_F(ViewerTest, TitlesAreCutToSeventyCharacters) {
    // 100 characters: longer than both the 70-character title limit and the 79 characters kept by
    // the list editor.
    const std::string longLine(100, 'x');
    copyText(longLine + "\nrest");
    clickRow(0);

    w().SpeedButton28Click();
    typeOver(QString::fromStdString("y" + longLine));
    w().SpeedButton28Click();
    // "y" plus 100 x's is 101 characters; the title keeps the first 70, that is "y" and 69 x's.
    EXPECT_EQ(record(historyIndex(), 0).Title, "y" + std::string(69, 'x'));

    memo().selectAll();
    w().Setastitle1Click();
    // A 70-character cut fills the title completely, so no ".." is appended.
    EXPECT_EQ(record(historyIndex(), 0).Title, "y" + std::string(69, 'x'));  // no room left for ".."

    // A title typed into the list is cut to what the record holds.
    w().ListView1Edited(0, QString::fromStdString(std::string(100, 'z')));
    EXPECT_EQ(record(historyIndex(), 0).Title, std::string(79, 'z'));
    EXPECT_EQ(w().listModel().rowAt(0)->text(browse::colTitle), std::string(79, 'z'));
}

TEST_F(ViewerTest, ClickingAnotherRowWhileEditingATitleSavesTheTitleFirst) {
    copyText("first");
    copyText("second");
    clickRow(0);
    w().EditTitle1Click();
    // Opened by EditTitle1Click on row 0, which is the "second" clip, history record 1.
    auto* editor = w().ui().ListView1->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("renamed"));
    // Row 1 is the older "first" clip; the click must commit the open editor before it shows that
    // clip.
    clickRow(1);
    EXPECT_EQ(record(historyIndex(), 1).Title, "renamed");
    EXPECT_EQ(record(historyIndex(), 0).Title, "first..");
    EXPECT_EQ(w().listModel().rowAt(0)->text(browse::colTitle), "renamed");
    // The viewer moved on to the clicked clip.
    EXPECT_EQ(memo().toPlainText(), QStringLiteral("first"));
}

TEST_F(ViewerTest, ClickingAnotherRowInEditModeSavesIntoTheEditedClip) {
    copyText("first");
    copyText("second");
    clickRow(0);
    w().SpeedButton28Click();
    typeOver(QStringLiteral("second, edited"));
    // Clicking away saves into the clip that was edited (record 1), not into the clicked one.
    clickRow(1);
    EXPECT_FALSE(w().inEditMode());
    EXPECT_EQ(text(record(historyIndex(), 1)), "second, edited");
    EXPECT_EQ(record(historyIndex(), 1).Title, "second, edited");
    EXPECT_EQ(text(record(historyIndex(), 0)), "first");
    EXPECT_EQ(memo().toPlainText(), QStringLiteral("first"));
    EXPECT_EQ(w().listModel().rowAt(0)->text(browse::colTitle), "second, edited");
}

TEST_F(ViewerTest, ClickOnTheClipShownBeforeACaptureShowsAndPastesItAgain) {
    // Show A, another program copies B (the capture puts B in the viewer),
    // click A: the viewer and the clipboard must hold A, not B. Also after a
    // picture takes over the viewer.
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "after a picture" : "after a text");
        // A different text on the second pass, so that the check cannot pass by showing the first
        // pass's "alpha".
        copyText(picture ? "alpha two" : "alpha");
        clickRow(0);
        const std::string a = picture ? "alpha two" : "alpha";
        ASSERT_EQ(memo().toPlainText().toStdString(), a);
        if (picture) {
            FakeClipContent image;
            image.image = QImage(4, 3, QImage::Format_RGB32);
            image.image.fill(Qt::blue);
            copy(image);
        } else {
            copyText("beta");
        }
        // A text capture adds one row; the picture pass adds two to the two left from the first
        // pass, so 2 + 2 = 4.
        ASSERT_EQ(w().listModel().rowCount(), picture ? 4 : 2);
        clickRow(1);  // A is now the second row
        EXPECT_EQ(memo().toPlainText().toStdString(), a);
        // The click puts A back on the clipboard, replacing the B that was just captured.
        EXPECT_EQ(fakes_.clipboard->text(), a);
    }
}

// The clip on show was edited and saved; a click on its row puts the new
// content on the clipboard, not the text it was shown with.
TEST_F(ViewerTest, ClickAfterASavedEditPutsTheNewContentOnTheClipboard) {
    struct Case {
        const char* name;
        FakeClipContent content;
    };
    FakeClipContent rich;
    rich.text = "plain bold";
    rich.rtf = kRtfPlainBold;
    // The rich case also checks that the rich text put on the clipboard carries the edit.
    const Case cases[] = {{"text", FakeClipContent::Text("before the edit")}, {"rich text", rich}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy(c.content);
        clickRow(0);
        w().SpeedButton28Click();
        typeOver(QStringLiteral("after the edit"));
        w().SpeedButton28Click();
        ASSERT_FALSE(w().inEditMode());
        clickRow(0);
        EXPECT_EQ(fakes_.clipboard->text(), "after the edit");
        if (c.content.rtf) {
            EXPECT_NE(fakes_.clipboard->rtf().find("after the edit"), std::string::npos);
        }
        EXPECT_EQ(memo().toPlainText(), QStringLiteral("after the edit"));
    }
}

// A record or a block that cannot be read is not shown as an empty clip:
// the viewer says why, and the clipboard keeps what the user had there.
TEST_F(ViewerTest, AClipThatCannotBeReadLeavesTheClipboardAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"record gone", [this] { std::filesystem::resize_file(historyIndex(), 0); }},
        {"block gone", [this] { std::filesystem::resize_file(folder_ / store::kBufferFile, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copyText("first");
        copyText("second");
        ASSERT_EQ(w().listModel().rowCount(), 2);
        c.damage();
        // This switch toggles; here capture goes off so that the next copy stays on the clipboard
        // and is not stored.
        w().SetCaptureSwitch();  // off: the user's own copy is not stored
        copyText("the user's clipboard");
        // Row 1 is "first", which is damaged in either case.
        clickRow(1);
        EXPECT_EQ(fakes_.clipboard->text(), "the user's clipboard");
        EXPECT_TRUE(memo().toPlainText().contains(QStringLiteral("cannot be shown"))) << memo().toPlainText().toStdString();
        // Capture goes back on for the next case.
        w().SetCaptureSwitch();
        // The next case starts from an empty history.
        std::filesystem::remove(historyIndex());
        std::filesystem::remove(folder_ / store::kBufferFile);
        w().FillClipList();
        w().clipBuffer().Open();
    }
}

// Locked means read-only: typing is refused, not accepted and thrown away;
// Tab leaves the viewer; Cut and Paste wait for edit mode.
TEST_F(ViewerTest, LockedViewerIsReadOnlyAndTabMovesTheFocusOn) {
    copyText("locked text");
    clickRow(0);
    // Key events need a shown, active window for the viewer to take focus.
    ASSERT_TRUE(h_.show());
    QApplication::setActiveWindow(&w());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    MainWindowUi& ui = w().ui();
    // Enabled states of the four cut and paste actions and their two buttons: six values, all
    // expected to flip together.
    auto cutPasteEnabled = [&ui] {
        std::vector<bool> states;
        for (QAction* a : {ui.Cut1, ui.Cut2, ui.Paste1, ui.Paste2}) states.push_back(a->isEnabled());
        for (QToolButton* b : {ui.SpeedButton4, ui.SpeedButton21}) states.push_back(b->isEnabled());
        return states;
    };

    memo().setFocus();
    // Keys typed while locked must leave the text unchanged.
    QTest::keyClicks(&memo(), "typed");
    EXPECT_EQ(memo().toPlainText(), QStringLiteral("locked text"));
    QTest::keyClick(&memo(), Qt::Key_Home);
    QTest::keyClick(&memo(), Qt::Key_End, Qt::ShiftModifier);  // the keyboard still selects
    EXPECT_EQ(memo().textCursor().selectedText(), QStringLiteral("locked text"));
    EXPECT_EQ(cutPasteEnabled(), std::vector<bool>(6, false));
    // While locked, Tab moves the focus on instead of inserting a tab.
    QTest::keyClick(&memo(), Qt::Key_Tab);
    EXPECT_FALSE(memo().hasFocus());
    EXPECT_FALSE(memo().toPlainText().contains(QLatin1Char('\t')));

    QTest::mouseClick(ui.SpeedButton28, Qt::LeftButton);  // edit mode
    ASSERT_TRUE(w().inEditMode());
    EXPECT_EQ(cutPasteEnabled(), std::vector<bool>(6, true));
    memo().setFocus();
    memo().moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo(), "!");
    // In edit mode, Tab inserts a tab character and the focus stays.
    QTest::keyClick(&memo(), Qt::Key_Tab);  // a tab character while editing
    EXPECT_EQ(memo().toPlainText(), QStringLiteral("locked text!\t"));

    QTest::mouseClick(ui.SpeedButton28, Qt::LeftButton);  // locked again, saved
    EXPECT_FALSE(w().inEditMode());
    EXPECT_EQ(cutPasteEnabled(), std::vector<bool>(6, false));
    EXPECT_TRUE(memo().isReadOnly());
}

// Bigger and Smaller Font reach text whose sizes the clip sets itself, and
// do not count as an edit.
TEST_F(ViewerTest, FontStepsReachRichTextWithoutMakingAnEdit) {
    FakeClipContent rich;
    rich.text = "plain bold";
    rich.rtf = kRtfPlainBold;  // 12 points
    copy(rich);
    clickRow(0);
    // The +1 reads the character at the position itself, because charFormat looks at the character
    // before the cursor.
    auto sizeAt = [this](int position) {
        QTextCursor cursor(memo().document());
        cursor.setPosition(position + 1);
        return cursor.charFormat().fontPointSize();
    };
    ASSERT_EQ(sizeAt(0), 12);
    QTest::mouseClick(w().ui().SpeedButton7, Qt::LeftButton);
    // Each step adds one point: 12 becomes 14 after two clicks.
    QTest::mouseClick(w().ui().SpeedButton7, Qt::LeftButton);
    EXPECT_EQ(sizeAt(0), 14);
    // Position 7 lies inside "bold", after the six characters of "plain ".
    EXPECT_EQ(sizeAt(7), 14);  // the bold run too
    w().ui().SmallerFonts1->trigger();
    // One step down: 14 becomes 13.
    EXPECT_EQ(sizeAt(0), 13);
    // Font steps leave the document unmodified, with nothing to undo, so no edit was made.
    EXPECT_FALSE(memo().document()->isModified());
    EXPECT_FALSE(memo().document()->isUndoAvailable());
}

// A picture on show leaves the viewer when another view is chosen.
TEST_F(ViewerTest, PictureLeavesTheViewerWhenTheViewChanges) {
    FakeClipContent image;
    image.image = QImage(4, 3, QImage::Format_RGB32);
    image.image.fill(Qt::green);
    copy(image);
    clickRow(0);
    ASSERT_TRUE(w().ui().ScrollBox1->isVisibleTo(&w()));
    // Selecting Work is the view change that must hide the picture.
    w().ui().TreeView1->setCurrentItem(w().historyNode()->child(0));
    EXPECT_FALSE(w().ui().ScrollBox1->isVisibleTo(&w()));
    EXPECT_FALSE(w().ui().Image1->isVisibleTo(&w()));
    // The text panels that the picture replaced are visible again.
    EXPECT_TRUE(w().ui().TabControlPanel->isVisibleTo(&w()));
    EXPECT_TRUE(w().ui().Panel2->isVisibleTo(&w()));
}

// Magic paste offers an HTML clip as HTML and as text, not as text only.
TEST_F(ViewerTest, AnHtmlClipGoesBackWithItsHtmlAndItsText) {
    copy(FakeClipContent::Html("Hello page", "<b>Hello</b> page", "https://a.example/"));
    copyText("something else");
    // Row 1 is the HTML clip, because "something else" was copied after it.
    clickRow(1);
    const FakeClipContent& now = fakes_.clipboard->content();
    EXPECT_EQ(now.text.value_or(""), "Hello page");
    ASSERT_TRUE(now.htmlFormat.has_value());
    EXPECT_NE(platform::HtmlOfHtmlFormat(*now.htmlFormat).find("<b>Hello</b> page"), std::string::npos);
    // Putting the clip back on the clipboard did not capture it again.
    EXPECT_EQ(store::CountRecords(historyIndex()), 2);  // not stored again
}

TEST_F(ViewerTest, MagicPasteOffLeavesTheClipboardButAPictureIsAlwaysPut) {
    copyText("a text clip");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    FakeClipContent image;
    image.image = picture;
    copy(image);
    // The picture is stored as a record of its own.
    ASSERT_EQ(store::CountRecords(historyIndex()), 2);
    copyText("from elsewhere");
    w().state().MagicPasteOn = false;
    const auto writes = fakes_.clipboard->writes();

    // Row 2 is the oldest clip, the text one: with magic paste off, it is shown but not written to
    // the clipboard.
    clickRow(2);
    EXPECT_EQ(memo().toPlainText(), QStringLiteral("a text clip"));
    EXPECT_EQ(fakes_.clipboard->writes().total(), writes.total());
    EXPECT_EQ(fakes_.clipboard->text(), "from elsewhere");

    clickRow(1);
    // A picture is still written, exactly once, although magic paste is off.
    EXPECT_EQ(fakes_.clipboard->writes().image, writes.image + 1);
    EXPECT_EQ(fakes_.clipboard->image().size(), picture.size());
    EXPECT_TRUE(w().ui().ScrollBox1->isVisibleTo(&w()));
    EXPECT_FALSE(w().ui().EditTitle1->isEnabled());
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Scrapbinder"));
    // Three records: the "from elsewhere" copy is the only one added.
    EXPECT_EQ(store::CountRecords(historyIndex()), 3);  // putting it there stored nothing

    // A picture whose file is gone says so and leaves the clipboard alone.
    std::filesystem::remove(folder_ / "Image" / "Image0.BMP");
    // Clicking another row and then the picture again makes the viewer load the picture anew, now
    // without its file.
    clickRow(2);
    clickRow(1);
    EXPECT_TRUE(w().ui().Image1->text().contains(QStringLiteral("is missing")));
    // No second picture write: the missing file left the clipboard alone.
    EXPECT_EQ(fakes_.clipboard->writes().image, writes.image + 1);
}

TEST_F(ViewerTest, EditModeSuspendsCaptureAndLeavesTheUserSwitchAsItWas) {
    copyText("a clip");
    clickRow(0);
    for (bool captureOn : {true, false}) {
        SCOPED_TRACE(captureOn ? "capture on" : "capture off");
        // SetCaptureSwitch toggles, so it is called only when the state differs from this pass's
        // value.
        if (w().state().Switches.CaptureEnabled != captureOn) w().SetCaptureSwitch();
        w().SpeedButton28Click();
        // Both capture menu items show unchecked while editing, whatever the user's switch.
        EXPECT_FALSE(w().ui().Disable1->isChecked());
        EXPECT_FALSE(w().ui().CaptureOn1->isChecked());
        copyText("copied while editing");
        // The copy made while editing was not stored.
        EXPECT_EQ(store::CountRecords(historyIndex()), 1);
        w().SpeedButton28Click();
        // Leaving edit mode restores the switch exactly, and the busy flag is cleared.
        EXPECT_EQ(w().state().Switches.CaptureEnabled, captureOn);
        EXPECT_FALSE(w().state().Switches.Busy);
        EXPECT_EQ(w().ui().Disable1->isChecked(), captureOn);
        EXPECT_EQ(w().ui().CaptureOn1->isChecked(), captureOn);
    }
}

TEST_F(ViewerTest, EditLockWithoutASelectedRowStartsANewEmptyClip) {
    for (bool captureOn : {true, false}) {
        SCOPED_TRACE(captureOn ? "capture on" : "capture off");
        if (w().state().Switches.CaptureEnabled != captureOn) w().SetCaptureSwitch();
        // No selected row makes the edit button create a record instead of editing one.
        w().ui().ListView1->clearSelection();
        const std::int64_t before = store::CountRecords(historyIndex());
        w().SpeedButton28Click();
        // The placeholder is stored right away, before anything is typed.
        ASSERT_EQ(store::CountRecords(historyIndex()), before + 1);
        const ClipRecord placeholder = record(historyIndex(), before);
        EXPECT_EQ(text(placeholder), "New Clip Item.");
        EXPECT_EQ(placeholder.SourceWindow, "Scrapbinder 4.0");
        EXPECT_EQ(w().windowTitle(), QStringLiteral("Scrapbinder"));
        EXPECT_TRUE(w().inEditMode());
        EXPECT_TRUE(w().ui().SpeedButton28->isChecked());
        // The editor starts empty although the record holds the placeholder text.
        EXPECT_TRUE(memo().toPlainText().isEmpty());

        typeOver(QStringLiteral("my note"));
        w().SpeedButton28Click();
        // The save replaces the placeholder in the same record.
        EXPECT_EQ(text(record(historyIndex(), before)), "my note");
        EXPECT_EQ(record(historyIndex(), before).Title, "my note");
        EXPECT_EQ(w().state().Switches.CaptureEnabled, captureOn);
    }
}

TEST_F(ViewerTest, FullWindowViewAndWordWrapFollowTheirSwitches) {
    QToolButton* full = w().ui().SpeedButton27;
    // Full window view hides the side panels and the toolbar and shrinks the tab font from 11 to
    // 8; a second click undoes both.
    full->click();
    for (QWidget* part : {w().ui().Panel3, w().ui().Panel5, static_cast<QWidget*>(w().ui().CoolBar1)})
        EXPECT_FALSE(part->isVisibleTo(&w()));
    EXPECT_EQ(w().ui().TabControl1->font().pointSize(), 8);
    full->click();
    for (QWidget* part : {w().ui().Panel3, w().ui().Panel5, static_cast<QWidget*>(w().ui().CoolBar1)})
        EXPECT_TRUE(part->isVisibleTo(&w()));
    EXPECT_EQ(w().ui().TabControl1->font().pointSize(), 11);

    // Each trigger toggles wrapping between off and the editor's width.
    w().ui().AutoWordwrapDisplay1->trigger();
    EXPECT_EQ(memo().lineWrapMode(), QTextEdit::NoWrap);
    w().ui().AutoWordwrapDisplay1->trigger();
    EXPECT_EQ(memo().lineWrapMode(), QTextEdit::WidgetWidth);
}

}  // namespace
}  // namespace sb::shell

namespace sb::shell {
namespace {

// A history with a category "Work", and the clip "alpha" copied and
// clicked in the list, so that it is on show.
void ShowCapturedAlphaBesideWork(sb::test::MainWindowHarness& h) {
    h.folder.write("List.dat", "Clip History\r\n\tWork\r\nTrash\r\nSearch Results\r\n");
    h.folder.write("CategoryName.dat", "Work\r\n");
    h.fake.windows->setForegroundTitle(kOtherProgram);
    // ASSERTs here only return from this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(h.start());
    // Real mouse clicks need a shown window.
    ASSERT_TRUE(h.show());
    h.copyText("alpha");
    QTreeView* list = h.form->ui().ListView1;
    // A real click at the centre of row 0, the new "alpha" clip, rather than an emitted signal.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(h.form->listModel().index(0, 0)).center());
    h.flush();
}

// The view changes only after the editor has saved what the user typed:
// the editor follows the session's aboutToLeave first, so the edit lands in
// the clip and the view it was made in. Driven with the mouse and the keys.
TEST(ClipSessionOrderTest, TheEditorSavesBeforeTheViewChanges) {
    sb::test::MainWindowHarness h;
    ASSERT_NO_FATAL_FAILURE(ShowCapturedAlphaBesideWork(h));
    TForm1& w = *h.form;
    QTest::mouseClick(w.ui().SpeedButton28, Qt::LeftButton);
    h.flush();
    ASSERT_TRUE(w.inEditMode());
    QTextEdit* memo = w.ui().Memo1;
    // Ctrl+End puts the cursor at the end of the document, so the typed text is appended.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, " edited");

    const std::filesystem::path history = store::HistoryIndexPath(h.folder.path());
    std::vector<std::string> events;
    app::ClipSession& session = w.session();
    // Each handler records the order of the session's signals.
    QObject::connect(&session, &app::ClipSession::aboutToLeave, [&] { events.push_back("aboutToLeave"); });
    QObject::connect(&session, &app::ClipSession::viewChanged, [&] {
        // What the file and the editor hold when the followers hear of the new view.
        const auto r = store::ReadRecord(history, 0);
        const std::string saved =
            r ? std::string(store::UpToNul(w.clipBuffer().ReadContentBlock(*r).value_or(""))) : "<unreadable>";
        // Records whether the editor had already left edit mode when the view changed.
        events.push_back("viewChanged: " + saved + (w.inEditMode() ? ", still editing" : ", saved"));
    });
    QObject::connect(&session, &app::ClipSession::cleared, [&] { events.push_back("cleared"); });

    QTreeWidget* tree = w.ui().TreeView1;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(w.historyNode()->child(0)).center());
    h.flush();
    ASSERT_FALSE(events.empty());
    // The editor must hear aboutToLeave before anything else happens.
    EXPECT_EQ(events.front(), "aboutToLeave");
    EXPECT_NE(std::find(events.begin(), events.end(), "viewChanged: alpha edited, saved"), events.end())
        << ::testing::PrintToString(events);
    // The last signal is cleared, sent once the new view's list is filled.
    EXPECT_EQ(events.back(), "cleared");  // the new view's list is filled
    // The session now points at the Work category's files.
    EXPECT_EQ(session.view().IndexPrefix, (h.folder / "data").string() + "/Work");
    EXPECT_FALSE(session.clipInViewer());
    // The edit stayed in the history: nothing was added to Work.
    EXPECT_EQ(store::CountRecords(h.folder / "data" / "Workclip.inx"), 0);
}

}  // namespace
}  // namespace sb::shell

namespace sb::shell {
namespace {

// Another view empties the viewer; a text capture, which selects the
// history for its clip, keeps that clip's text in the viewer.
TEST(ClipSessionOrderTest, AnotherViewEmptiesTheViewerButACaptureKeepsItsText) {
    sb::test::MainWindowHarness h;
    ASSERT_NO_FATAL_FAILURE(ShowCapturedAlphaBesideWork(h));
    TForm1& w = *h.form;
    QTextEdit* memo = w.ui().Memo1;
    ASSERT_EQ(memo->toPlainText(), QStringLiteral("alpha"));

    QTreeWidget* tree = w.ui().TreeView1;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(w.historyNode()->child(0)).center());
    h.flush();
    // Changing to another view empties the viewer.
    EXPECT_TRUE(memo->toPlainText().isEmpty());

    h.copyText("beta");
    // A text capture selects the history node, where its clip goes.
    EXPECT_EQ(tree->currentItem(), w.historyNode());
    // The viewer shows the captured text even though the view changed.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("beta"));
}

}  // namespace
}  // namespace sb::shell
