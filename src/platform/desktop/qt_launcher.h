#pragma once
// Starting programs and opening documents without a shell.
#include "platform/desktop.h"

namespace sb::platform {

class QtLauncher final : public Launcher {
public:
    // Starts the program with no arguments and does not wait for it.
    bool startDetached(const std::filesystem::path& program) override;
    // Hands the address, as one argument, to the desktop's opener (xdg-open).
    // An absolute path is opened as a local file.
    bool openUrl(const std::string& url) override;
};

}  // namespace sb::platform
