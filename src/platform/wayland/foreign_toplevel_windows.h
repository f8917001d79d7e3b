#pragma once
// The windows of a Wayland desktop as the compositor's foreign-toplevel
// protocol (wlroots) tells them: every client's toplevels with their titles
// and application ids, which one has the focus, and activation. Followed
// on a thread and a connection of its own; the questions are answered from
// what was last announced, without a round trip.
#include "platform/desktop.h"

#include <memory>
#include <string>

namespace sb::platform {

class ForeignToplevelWindows final : public WindowSystem {
public:
    // nullptr when there is no compositor at `display` (empty:
    // $WAYLAND_DISPLAY) or it offers no foreign-toplevel manager.
    static std::unique_ptr<ForeignToplevelWindows> Start(const std::string& display = {});
    ~ForeignToplevelWindows() override;

    std::string foregroundWindowTitle() const override;
    WindowId activeWindow() const override;
    std::string title(WindowId window) const override;
    // The application id stands for both names.
    WindowClass windowClass(WindowId window) const override;
    // Wayland tells no stacking: the toplevels by when they last had the
    // focus, the one that has it last.
    std::vector<WindowId> stackingOrder() const override;
    WindowState state(WindowId window) const override;
    bool raise(WindowId window) override;
    bool waitForFocus(WindowId window, std::chrono::milliseconds timeout) override;

private:
    struct Impl;
    ForeignToplevelWindows();
    std::unique_ptr<Impl> impl_;
};

}  // namespace sb::platform
