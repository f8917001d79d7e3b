#pragma once
// A desktop of windows for the tests: titles, classes, stacking, the active
// window, and a window manager whose activation can be slow or refuse.
#include "platform/desktop.h"
#include "platform/fake/fake_clock.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sb::platform {

class FakeWindowSystem final : public WindowSystem {
public:
    // The window manager's answer to raise().
    struct RaiseBehaviour {
        bool refused = false;  // raise() answers false, nothing changes
        // How long after the request the window has the focus; nullopt: it
        // never gets it (focus stealing prevention).
        std::optional<Clock::Duration> focusAfter = Clock::Duration::zero();
    };
    struct RaiseRequest {
        WindowId window = kNoWindow;
        Clock::TimePoint at;
        friend bool operator==(const RaiseRequest&, const RaiseRequest&) = default;
    };

    // Pending focus changes fall due on `clock`.
    explicit FakeWindowSystem(FakeClock& clock) : clock_(clock) {}

    // A new window of another program, on top of the stack, not active.
    WindowId addWindow(std::string title, WindowClass windowClass = {}, WindowState state = WindowState::Normal);
    // The user brings the window to the front: on top, shown, active.
    void activate(WindowId window);
    // The window closes; the active window becomes none when it was that.
    void close(WindowId window);
    void minimize(WindowId window);
    void setTitle(WindowId window, std::string title);
    // The title of the window in front: renames the active window, or adds
    // one with that title and activates it when none is active.
    void setForegroundTitle(std::string title);
    void setType(WindowId window, WindowType type);
    // A window manager that names no active window (activeWindow() none,
    // no watch); the stacking order is still known.
    void setPublishesActiveWindow(bool publishes) { publishesActive_ = publishes; }
    void setRaiseBehaviour(RaiseBehaviour behaviour) { raiseBehaviour_ = behaviour; }
    // Every raise() request, in order.
    const std::vector<RaiseRequest>& raises() const { return raises_; }

    std::string foregroundWindowTitle() const override;
    WindowId activeWindow() const override;
    std::string title(WindowId window) const override;
    WindowClass windowClass(WindowId window) const override;
    std::vector<WindowId> stackingOrder() const override;
    WindowState state(WindowId window) const override;
    WindowType type(WindowId window) const override;
    // Tells every change of the active window, as it happens (also one that
    // falls due on the fake clock when the program next asks).
    bool watchActiveWindow(std::function<void(WindowId)> changed) override;
    bool raise(WindowId window) override;
    // Sleeps on the fake clock until the pending focus arrives or the
    // timeout has passed, whichever is first.
    bool waitForFocus(WindowId window, std::chrono::milliseconds timeout) override;

private:
    struct Window {
        WindowId id = kNoWindow;
        std::string title;
        WindowClass windowClass;
        WindowState state = WindowState::Normal;
        WindowType type = WindowType::Application;
    };
    struct PendingFocus {
        WindowId window = kNoWindow;
        Clock::TimePoint due;
    };

    // Applies a pending focus change that has fallen due.
    void settle() const;
    void bringToFront(WindowId window) const;
    Window* find(WindowId window) const;

    FakeClock& clock_;
    // Bottom to top. Mutable: a focus change falls due while the program
    // only looks.
    mutable std::vector<Window> windows_;
    // Sets the active window and tells the watch when it changed.
    void setActive(WindowId window) const;

    mutable WindowId active_ = kNoWindow;
    std::function<void(WindowId)> watch_;
    bool publishesActive_ = true;
    mutable std::optional<PendingFocus> pending_;
    WindowId nextId_ = 0x1000;
    RaiseBehaviour raiseBehaviour_;
    std::vector<RaiseRequest> raises_;
};

}  // namespace sb::platform
