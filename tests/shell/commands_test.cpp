// The command table and the dialogs seam, driven through the real window:
// every trigger of a command runs it, a disabled command is disabled on all
// its triggers, and a chooser is answered from a script without a modal loop.
#include "platform/fake/fake_platform.h"
#include "shell/command_table.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace sb::shell {
namespace {

TEST(CommandTableTest, EveryTriggerRunsTheCommandAndDisablingReachesThemAll) {
    QAction item(QStringLiteral("Item")), popup(QStringLiteral("Popup"));
    QToolButton button;
    CommandTable table;
    int runs = 0;
    table.bind(CommandId::NewClip, {{&item, &popup}, {&button}, {7}}, [&runs] { ++runs; });

    item.trigger();
    popup.trigger();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(table.runHotkey(7));
    EXPECT_FALSE(table.runHotkey(8));  // no command on that number
    EXPECT_EQ(runs, 4);

    table.setEnabled(CommandId::NewClip, false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(popup.isEnabled());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(table.runHotkey(7));  // a hotkey cannot reach a disabled command
    EXPECT_FALSE(table.run(CommandId::NewClip));
    EXPECT_FALSE(table.run(CommandId::Exit));  // unbound
    EXPECT_EQ(runs, 4);
}

TEST(MainWindowCommandsTest, GlobalHotkeysRunTheirCommands) {
    test::MainWindowHarness w;
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.form->state().Switches.CaptureEnabled);
    w.fake.hotkeys->press(0);  // capture on and off
    EXPECT_FALSE(w.form->state().Switches.CaptureEnabled);
    EXPECT_FALSE(w.form->ui().CaptureOn1->isChecked());
    w.fake.hotkeys->press(0);
    EXPECT_TRUE(w.form->state().Switches.CaptureEnabled);
    EXPECT_TRUE(w.form->ui().Disable1->isChecked());
}

TEST(MainWindowCommandsTest, FontChooserIsAnsweredFromTheScript) {
    test::MainWindowHarness w;
    ASSERT_TRUE(w.start());
    QTextEdit& memo = *w.form->ui().Memo1;
    const QFont before = memo.font();

    // Cancelled: the editor keeps its font.
    QTest::mouseClick(w.form->ui().SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(w.dialogs.fontRequests, 1);
    EXPECT_EQ(memo.font(), before);

    QFont chosen(QStringLiteral("DejaVu Serif"), 17);
    w.dialogs.fontAnswer = chosen;
    w.form->ui().SeleteFonts1->trigger();  // the menu item asks the same way
    EXPECT_EQ(w.dialogs.fontRequests, 2);
    EXPECT_EQ(memo.font().pointSize(), 17);
    EXPECT_EQ(memo.document()->defaultFont().pointSize(), 17);
}

}  // namespace
}  // namespace sb::shell
