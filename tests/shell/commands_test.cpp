// The command table and the dialogs seam, driven through the real window:
// every trigger of a command runs it, a disabled command is disabled on all
// its triggers, and a chooser is answered from a script without a modal loop.
#include "browse/clip_list_model.h"
#include "platform/fake/fake_platform.h"
#include "shell/about_box.h"
#include "shell/command_table.h"
#include "shell/guarded_application.h"
#include "shell/unbuilt_commands.h"
#include "support/main_window_harness.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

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

TEST(CommandTableTest, AHeldCommandStaysDisabledWhenAnotherPartEnablesItsTriggers) {
    QAction item(QStringLiteral("Item"));
    QToolButton button;
    CommandTable table;
    int runs = 0;
    table.bind(CommandId::Search, {{&item}, {&button}, {}}, [&runs] { ++runs; });

    table.holdDisabled(CommandId::Search);
    button.setEnabled(true);  // as a part that follows the clip on show would
    item.setEnabled(true);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(item.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    item.trigger();
    EXPECT_EQ(runs, 0);

    table.setEnabled(CommandId::Search, true);  // built: the hold ends
    button.setEnabled(false);
    button.setEnabled(true);
    EXPECT_TRUE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

// A command whose feature is missing is offered nowhere: not on its menu,
// pop-up and tool bar triggers, not by its shortcut, and not after a clip
// is shown (which enables the delete and Item Manager buttons).
TEST(MainWindowCommandsTest, UnbuiltCommandsAreDisabledOnEveryTrigger) {
    test::MainWindowHarness w;
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.show());
    w.copyText("first clip");
    QTreeView* list = w.form->ui().ListView1;
    ASSERT_EQ(w.form->listModel().rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(w.form->listModel().index(0, 0)).center());
    ASSERT_EQ(w.form->ui().Memo1->toPlainText(), QStringLiteral("first clip"));

    CommandTable& table = w.form->commands();
    for (const UnbuiltCommand& u : UnbuiltCommands()) {
        SCOPED_TRACE(static_cast<int>(u.id));
        const Triggers* triggers = table.triggers(u.id);
        ASSERT_NE(triggers, nullptr) << "not bound to its triggers";
        EXPECT_FALSE(table.isEnabled(u.id));
        EXPECT_FALSE(table.run(u.id));
        if (u.triggersFollowClip) continue;
        for (QAction* a : triggers->actions) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        for (QAbstractButton* b : triggers->buttons) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // Their shortcuts (Shift+Del, Ins, Ctrl+M ...) reach nothing.
        for (QAction* a : triggers->actions) {
            if (a->shortcut().isEmpty()) continue;
            QSignalSpy triggered(a, &QAction::triggered);
            list->setFocus();
            QTest::keySequence(w.form.get(), a->shortcut());
            EXPECT_EQ(triggered.count(), 0) << a->objectName().toStdString();
        }
    }
    EXPECT_EQ(w.form->listModel().rowCount(), 1);
    EXPECT_TRUE(w.messages.empty());
}

// About from the menus shows the credits; the start-up splash does not.
TEST(MainWindowCommandsTest, AboutFromTheMenusShowsTheCredits) {
    test::MainWindowHarness w;
    ASSERT_TRUE(w.start());
    for (QAction* item : {w.form->ui().About1, w.form->ui().About2}) {
        SCOPED_TRACE(item->objectName().toStdString());
        item->trigger();
        TAboutBox* box = nullptr;
        for (TAboutBox* b : w.form->findChildren<TAboutBox*>())
            if (b->isVisible()) box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->Panel1->isVisible());
        box->close();
        w.flush();
    }
    const TAboutBox splash;
    EXPECT_TRUE(splash.Panel1->isHidden());
}

// An exception escaping a handler is shown with its message, not lost.
TEST(GuardedApplicationTest, AnEscapingExceptionIsReportedWithItsMessage) {
    QStringList reported;
    auto report = [&reported](const QString& text) { reported << text; };
    EXPECT_TRUE(DeliverReportingExceptions([] { return true; }, report));
    EXPECT_FALSE(DeliverReportingExceptions([]() -> bool { throw std::runtime_error("the disk is on fire"); }, report));
    EXPECT_FALSE(DeliverReportingExceptions([]() -> bool { throw 7; }, report));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("the disk is on fire"), QStringLiteral("An unknown error occurred.")}));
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
