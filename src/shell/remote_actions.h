#pragma once
// The running program's end of the command line: the data folder's command
// socket is served on a thread of its own (no client can hold the window
// up); each complete request is carried out on the main window, one at a
// time on the main thread.
#include "remote/command_socket.h"

#include <QObject>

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
    remote::Reply Answer(const remote::Request& request);

    TForm1& form_;
    platform::Clipboard& clipboard_;
    std::filesystem::path dataFolder_;
    remote::CommandServer server_;
};

}  // namespace sb::shell
