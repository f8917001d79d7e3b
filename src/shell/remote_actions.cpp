#include "shell/remote_actions.h"

#include "capture/clip_clipboard.h"
#include "platform/clipboard.h"
#include "remote/program_commands.h"
#include "shell/main_window.h"
#include "shell/switches.h"
#include "store/index_paths.h"

#include <QSocketNotifier>

namespace sb::shell {

RemoteCommands::RemoteCommands(TForm1& form, platform::Clipboard& clipboard, const std::filesystem::path& dataFolder,
                               QObject* parent)
    : QObject(parent), form_(form), clipboard_(clipboard), dataFolder_(dataFolder) {}

store::Status RemoteCommands::Listen() {
    if (store::Status s = listener_.Listen(remote::CommandSocketPath(dataFolder_)); !s) return s;
    notifier_ = new QSocketNotifier(listener_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &RemoteCommands::ServeWaiting);
    return {};
}

void RemoteCommands::ServeWaiting() {
    const store::DataFolder data(store::DefaultEnv(), dataFolder_);
    remote::ProgramActions actions;
    actions.addText = [this](const std::string& text) { return form_.StoreTextAsClip(text); };
    actions.copyClip = [this, &data](std::int64_t, const store::ClipRecord& record) -> std::string {
        const store::ClipBuffer buffer = data.Buffer();
        if (record.Kind != store::ckBitmap && !buffer.Damage(record).empty()) return "This clip cannot be read.";
        // The same formats the window's magic paste and the item hotkeys give.
        const capture::ClipClipboardContent content =
            capture::ReadClipClipboardContent(record, buffer, data.env(), data.ImageFolder(store::ViewRole::History));
        if (content.form == capture::ClipClipboardContent::Form::Nothing)
            return record.Kind == store::ckBitmap ? "The picture of this clip cannot be read."
                                                  : "This clip cannot be read.";
        const ScopedOwnClipboardWrite own(form_.state().Switches);
        return capture::PutOnClipboard(clipboard_, content);
    };
    actions.toggleCapture = [this] {
        form_.SetCaptureSwitch();
        return form_.state().Switches.CaptureEnabled;
    };
    actions.showWindow = [this] { form_.ShowMainWindow(); };
    listener_.ServeOne([&](const remote::Request& request) { return remote::HandleRequest(data, request, actions); });
}

}  // namespace sb::shell
