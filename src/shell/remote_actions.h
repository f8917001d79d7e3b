#pragma once
// The running program's end of the command line: listens on the data
// folder's command socket and carries out what arrives there on the main
// window, one command at a time on the main thread.
#include "remote/command_socket.h"

#include <QObject>

class QSocketNotifier;

namespace sb::platform {
class Clipboard;
}

namespace sb::shell {

class TForm1;

class RemoteCommands : public QObject {
    Q_OBJECT
public:
    RemoteCommands(TForm1& form, platform::Clipboard& clipboard, const std::filesystem::path& dataFolder,
                   QObject* parent = nullptr);
    // Starts listening; the failure says why the command line cannot reach
    // this program.
    store::Status Listen();

private:
    void ServeWaiting();

    TForm1& form_;
    platform::Clipboard& clipboard_;
    std::filesystem::path dataFolder_;
    remote::CommandListener listener_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace sb::shell
