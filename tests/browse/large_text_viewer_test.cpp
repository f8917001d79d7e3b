// Large text clips in the viewer: they are shown in steps while the window
// goes on, and what ends in the editor is exactly the clip's text, never a
// part of it nor text of a clip chosen before. Driven with real clicks and keys.
#include "browse/clip_list_model.h"
#include "store/clip_index_file.h"
#include "support/main_window_harness.h"

#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>

namespace sb::shell {
namespace {

// Above the size loaded in steps, with each kind of line end and with
// characters of two to four UTF-8 bytes on every line, so that pieces of
// the load end next to all of them.
std::string LargeText(const std::string& name) {
    std::string text;
    for (int line = 0; text.size() < (3u << 20); ++line) {
        const char* ends[] = {"\n", "\r\n", "\r"};
        text += name + " line " + std::to_string(line) + ": caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x93\x8E " +
                std::string(40, 'x') + ends[line % 3];
    }
    return text + name + " ends here";
}

// What the editor holds after setPlainText of the whole text.
QString AsEditorText(const std::string& text) {
    QTextDocument reference;
    reference.setPlainText(QString::fromStdString(text));
    return reference.toPlainText();
}

class LargeTextViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h_.start());
        ASSERT_TRUE(h_.show());
    }

    QTextEdit& memo() { return *h_.form->ui().Memo1; }
    QToolButton& editButton() { return *h_.form->ui().SpeedButton28; }
    // The Edit/Lock button is offered again once a load in steps has ended.
    bool loading() { return !editButton().isEnabled(); }
    bool waitLoaded() {
        return QTest::qWaitFor([this] { return !loading(); }, 60'000);
    }

    // A copy in another program; returns its history position.
    std::int64_t copy(const std::string& text) {
        h_.copyText(text);
        EXPECT_TRUE(waitLoaded());
        return static_cast<std::int64_t>(h_.history().size()) - 1;
    }
    void clickClip(std::int64_t position) {
        QTreeView* list = h_.form->ui().ListView1;
        const QModelIndex row = h_.form->listModel().index(h_.form->listModel().rowOfPosition(position), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    }
    std::string stored(std::int64_t position) {
        const auto r = store::ReadRecord(store::HistoryIndexPath(h_.folder.path()), position);
        if (!r) return "<unreadable record>";
        return std::string(store::UpToNul(h_.form->clipBuffer().ReadContentBlock(*r).value_or("<unreadable>")));
    }

    sb::test::MainWindowHarness h_;
};

TEST_F(LargeTextViewerTest, ChoosingAnotherClipMidLoadShowsOnlyThatClipWhole) {
    const std::string first = LargeText("first");
    const std::string small = "a small note\r\nof two lines";
    const std::string second = LargeText("second");
    const std::int64_t firstAt = copy(first), smallAt = copy(small), secondAt = copy(second);

    struct Case {
        const char* name;
        std::int64_t position;
        const std::string& text;
    };
    for (const Case& c : {Case{"a small clip", smallAt, small}, Case{"another large clip", secondAt, second}}) {
        SCOPED_TRACE(c.name);
        clickClip(firstAt);
        ASSERT_TRUE(loading()) << "a large text is loaded in steps";
        const QString head = memo().toPlainText();
        EXPECT_FALSE(head.isEmpty()) << "its first part is shown at once";
        EXPECT_TRUE(AsEditorText(first).startsWith(head));
        QTest::qWait(20);  // a few steps of the load

        clickClip(c.position);
        ASSERT_TRUE(waitLoaded());
        QTest::qWait(50);  // nothing of the first load arrives later
        EXPECT_EQ(memo().toPlainText(), AsEditorText(c.text));
        EXPECT_FALSE(memo().document()->isModified());
        EXPECT_EQ(memo().document()->availableUndoSteps(), 0) << "loading is not an edit";
    }
    EXPECT_TRUE(h_.messages.empty());
}

TEST_F(LargeTextViewerTest, ALargeClipIsEditedOnlyOnceWholeAndSavedAsEdited) {
    const std::string text = LargeText("edited");
    const std::int64_t at = copy(text);
    copy("something else");
    clickClip(at);
    ASSERT_TRUE(loading());

    // Edit is refused while loading: nothing half-loaded can be saved.
    QTest::mouseClick(&editButton(), Qt::LeftButton);
    EXPECT_FALSE(h_.form->inEditMode());
    EXPECT_TRUE(memo().isReadOnly());

    // Selecting all (to copy it) while loading selects the whole text: the
    // load is finished first.
    memo().setFocus();
    QTest::keyClick(&memo(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(loading());
    EXPECT_EQ(memo().textCursor().selection().toPlainText(), AsEditorText(text));

    ASSERT_TRUE(waitLoaded());
    QTest::mouseClick(&editButton(), Qt::LeftButton);
    ASSERT_TRUE(h_.form->inEditMode());
    memo().setFocus();
    QTest::keyClick(&memo(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(&memo(), "Edited: ");
    QTest::keyClick(&memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&memo(), " (end)");
    QTest::mouseClick(&editButton(), Qt::LeftButton);  // leaves edit mode, saving
    ASSERT_FALSE(h_.form->inEditMode());

    const QString edited = QStringLiteral("Edited: ") + AsEditorText(text) + QStringLiteral(" (end)");
    EXPECT_EQ(QString::fromStdString(stored(at)), edited);
    EXPECT_TRUE(h_.messages.empty());
}

// One line of megabytes (minified code, a data address) is stored whole
// while the window goes on; the viewer lays out only the start of the line,
// with a note, and Copy gives the whole clip. Such a clip is not edited
// here: saving the shown part would cut the clip.
TEST_F(LargeTextViewerTest, ASingleLineOfMegabytesIsStoredWholeAndShownInPart) {
    for (const std::size_t megabytes : {1u, 10u}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        std::string line = "begin ";
        while (line.size() < megabytes << 20) line += "caf\xC3\xA9 \xF0\x9F\x93\x8E,";
        line += " end";
        const std::int64_t at = copy(line);
        EXPECT_EQ(stored(at), line) << "the clip is stored whole";
        EXPECT_LT(memo().toPlainText().size(), 100'000) << "the captured clip on show is laid out in part";

        copy("something else");
        clickClip(at);
        ASSERT_TRUE(waitLoaded());
        const QString shown = memo().toPlainText();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("begin caf\u00E9")));
        EXPECT_LT(shown.size(), 100'000);
        EXPECT_TRUE(shown.contains(QStringLiteral("more of this line are not shown here"))) << "a note says so";

        QTest::mouseClick(h_.form->ui().SpeedButton2, Qt::LeftButton);  // Copy: the whole clip
        EXPECT_EQ(h_.fake.clipboard->text(), line);
        h_.dialogs.saveAnswers = {h_.folder / "exported.txt"};
        QTest::mouseClick(h_.form->ui().SpeedButton6, Qt::LeftButton);  // Export: the whole clip
        EXPECT_TRUE(h_.folder.read("exported.txt") == line) << "the export is cut";

        h_.messages.clear();
        QTest::mouseClick(&editButton(), Qt::LeftButton);
        EXPECT_FALSE(h_.form->inEditMode());
        ASSERT_EQ(h_.messages.size(), 1u);
        EXPECT_NE(h_.messages.front().find("too long to show whole"), std::string::npos) << h_.messages.front();
        h_.messages.clear();
    }
}

}  // namespace
}  // namespace sb::shell
