/*
 * Serves the data folder's command socket and answers each request on the main window. Listen
 * starts the server with a callback that posts every request to this object's thread as a queued
 * call, so Answer runs there. Answer fills a remote::ProgramActions with lambdas that act on the
 * form, the clipboard and the data folder, hands it to remote::HandleRequest, and the resulting
 * reply goes back through the server's answer function.
 */
#include "shell/remote_actions.h"

#include "capture/clip_clipboard.h"
#include "paste/paste_controller.h"
#include "platform/clipboard.h"
#include "remote/program_commands.h"
#include "shell/main_window.h"
#include "app/switches.h"
#include "store/index_paths.h"

#include <QMetaObject>

namespace sb::shell {

RemoteCommands::RemoteCommands(TForm1& form, platform::Clipboard& clipboard, const std::filesystem::path& dataFolder,
                               QObject* parent)
    : QObject(parent), form_(form), clipboard_(clipboard), dataFolder_(dataFolder) {}

store::Status RemoteCommands::Listen() {
    return server_.Start(remote::CommandSocketPath(dataFolder_), [this](remote::Request request,
                                                                        remote::CommandServer::Answer answer) {
        // Queued to the main thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, request = std::move(request), answer = std::move(answer)] { answer(Answer(request)); },
            Qt::QueuedConnection);
    });
}

remote::Reply RemoteCommands::Answer(const remote::Request& request) {
    // A fresh DataFolder for each request; copyClip captures it by reference, so it must outlive
    // the HandleRequest call below, which it does by staying in this scope.
    const store::DataFolder data(store::DefaultEnv(), dataFolder_);
    remote::ProgramActions actions;
    actions.addText = [this](const std::string& text) { return form_.StoreTextAsClip(text); };
    actions.copyClip = [this, &data](std::int64_t, const store::ClipRecord& record) -> std::string {
        const store::ClipBuffer buffer = data.Buffer();
        // Bitmaps skip the damage check; any other kind with reported damage is refused before
        // anything is read.
        if (record.Kind != store::ckBitmap && !buffer.Damage(record).empty()) return "This clip cannot be read.";
        // The same formats the window's magic paste and the item hotkeys give.
        const capture::ClipClipboardContent content =
            capture::ReadClipClipboardContent(record, buffer, data.env(), data.ImageFolder(store::ViewRole::History));
        // Nothing readable gives a refusal, worded for pictures when the clip is a bitmap.
        if (content.form == capture::ClipClipboardContent::Form::Nothing)
            return record.Kind == store::ckBitmap ? "The picture of this clip cannot be read."
                                                  : "This clip cannot be read.";
        const ScopedOwnClipboardWrite own(form_.state().Switches);
        return capture::PutOnClipboard(clipboard_, content);
    };
    actions.toggleCapture = [this] {
        form_.SetCaptureSwitch();
        // Reports the switch as it stands after the toggle.
        return form_.state().Switches.CaptureEnabled;
    };
    actions.showWindow = [this] { form_.ShowMainWindow(); };
    actions.pasteHotkey = [this](std::int64_t number) -> std::string {
        const auto& table = form_.state().ItemHotkeyTable;
        // Refuses numbers outside the table and entries whose ModifierIndex is negative; with 10
        // entries, both 10 and -1 are refused.
        if (number < 0 || number >= static_cast<std::int64_t>(table.size()) || table[number].ModifierIndex < 0)
            return "There is no item hotkey " + std::to_string(number) + ".";
        // The number is checked above, so the cast keeps its value; the empty string returned next
        // stands where the refusals give a message.
        form_.OnHotkey(paste::kFirstItemHotkey + static_cast<int>(number));
        return {};
    };
    return remote::HandleRequest(data, request, actions);
}

}  // namespace sb::shell
