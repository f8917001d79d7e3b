/*
 * Models windows as a vector in stacking order, front last, with an active id and an optional
 * pending focus created by raise(). Many calls run settle() first, which applies the pending focus
 * once the FakeClock reaches its due time, so raising and focus arrive separately in virtual time.
 * The active window is reported only while publishesActive_ is set, and the watcher hears changes
 * under the same flag.
 */
#include "platform/fake/fake_window_system.h"

#include <algorithm>

namespace sb::platform {

FakeWindowSystem::Window* FakeWindowSystem::find(WindowId window) const {
    const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == window; });
    return it == windows_.end() ? nullptr : &*it;
}

void FakeWindowSystem::bringToFront(WindowId window) const {
    const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == window; });
    if (it == windows_.end()) return;
    // The window moves to the back of the vector, which is the front of the stack, and is restored
    // from minimized. E.g. with [1,2,3], bringing 1 forward gives [2,3,1].
    Window w = *it;
    windows_.erase(it);
    w.state = WindowState::Normal;
    windows_.push_back(std::move(w));
    setActive(window);
}

void FakeWindowSystem::setActive(WindowId window) const {
    if (active_ == window) return;
    active_ = window;
    if (watch_ && publishesActive_) watch_(window);
}

void FakeWindowSystem::settle() const {
    if (!pending_ || clock_.now() < pending_->due) return;
    const WindowId window = pending_->window;
    pending_.reset();
    bringToFront(window);  // nothing when it closed meanwhile
}

WindowId FakeWindowSystem::addWindow(std::string title, WindowClass windowClass, WindowState state) {
    const WindowId id = nextId_++;
    windows_.push_back({id, std::move(title), std::move(windowClass), state});
    return id;
}

void FakeWindowSystem::activate(WindowId window) {
    settle();
    bringToFront(window);
}

void FakeWindowSystem::close(WindowId window) {
    std::erase_if(windows_, [&](const Window& w) { return w.id == window; });
    // Closing the active window leaves no window active; nothing else comes forward.
    if (active_ == window) setActive(kNoWindow);
}

void FakeWindowSystem::minimize(WindowId window) {
    settle();
    if (Window* w = find(window)) w->state = WindowState::Minimized;
    if (active_ == window) setActive(kNoWindow);
}

void FakeWindowSystem::setTitle(WindowId window, std::string title) {
    if (Window* w = find(window)) w->title = std::move(title);
}

void FakeWindowSystem::setForegroundTitle(std::string title) {
    settle();
    if (Window* w = find(active_)) {
        w->title = std::move(title);
        return;
    }
    activate(addWindow(std::move(title)));
}

std::string FakeWindowSystem::foregroundWindowTitle() const { return title(activeWindow()); }

WindowId FakeWindowSystem::activeWindow() const {
    settle();
    return publishesActive_ ? active_ : kNoWindow;
}

void FakeWindowSystem::setType(WindowId window, WindowType type) {
    if (Window* w = find(window)) w->type = type;
}

WindowType FakeWindowSystem::type(WindowId window) const {
    const Window* w = find(window);
    return w ? w->type : WindowType::Application;
}

bool FakeWindowSystem::watchActiveWindow(std::function<void(WindowId)> changed) {
    watch_ = std::move(changed);
    return publishesActive_;
}

std::string FakeWindowSystem::title(WindowId window) const {
    const Window* w = find(window);
    return w ? w->title : std::string();
}

WindowClass FakeWindowSystem::windowClass(WindowId window) const {
    const Window* w = find(window);
    return w ? w->windowClass : WindowClass{};
}

std::vector<WindowId> FakeWindowSystem::stackingOrder() const {
    settle();
    std::vector<WindowId> order;
    for (const Window& w : windows_) order.push_back(w.id);
    return order;
}

WindowState FakeWindowSystem::state(WindowId window) const {
    settle();
    const Window* w = find(window);
    return w ? w->state : WindowState::Gone;
}

bool FakeWindowSystem::raise(WindowId window) {
    settle();
    raises_.push_back({window, clock_.now()});
    // Every raise is logged, even refused ones or ones for unknown windows.
    if (raiseBehaviour_.refused || !find(window)) return false;
    // A successful raise cancels any earlier pending focus. Without focusAfter, the window is
    // neither brought forward nor activated.
    pending_.reset();
    if (raiseBehaviour_.focusAfter) {
        pending_ = PendingFocus{window, clock_.now() + *raiseBehaviour_.focusAfter};
        // A zero delay is due at once, so settle() activates the window before returning.
        settle();
    }
    return true;
}

bool FakeWindowSystem::waitForFocus(WindowId window, std::chrono::milliseconds timeout) {
    settle();
    if (active_ == window && find(window)) return true;
    const auto deadline = clock_.now() + timeout;
    // When the pending focus is for this window and falls due within the timeout, only the time up
    // to it is slept. E.g. a focus due in 200 ms with a 700 ms timeout sleeps 200 ms.
    if (pending_ && pending_->window == window && pending_->due <= deadline) {
        clock_.sleepFor(pending_->due - clock_.now());
        settle();
        return active_ == window;
    }
    // Otherwise the whole timeout is slept, and a focus due after it still counts as missed.
    clock_.sleepFor(timeout);
    settle();
    return active_ == window && find(window);
}

}  // namespace sb::platform
