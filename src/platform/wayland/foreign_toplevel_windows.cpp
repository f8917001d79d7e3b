#include "platform/wayland/foreign_toplevel_windows.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace sb::platform {
namespace {

struct Toplevel {
    std::string title;
    std::string appId;
    bool activated = false;
    bool minimized = false;
    std::uint64_t focusedAt = 0;  // when it last got the focus (a count)
};

}  // namespace

struct ForeignToplevelWindows::Impl {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    int wake[2] = {-1, -1};
    std::thread thread;

    // The thread's own: each handle's id and the state being announced.
    struct Handle {
        WindowId id;
        Toplevel pending;
    };
    std::map<zwlr_foreign_toplevel_handle_v1*, Handle> handles;
    WindowId nextId = 1;
    std::uint64_t focusCount = 0;

    // Shared with the callers.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<WindowId, Toplevel> windows;
    std::vector<WindowId> toActivate;
    bool stopping = false;

    ~Impl() {
        for (auto& [handle, h] : handles) zwlr_foreign_toplevel_handle_v1_destroy(handle);
        if (manager) zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
    }

    static Impl& Of(void* data) { return *static_cast<Impl*>(data); }

    static void Title(void* data, zwlr_foreign_toplevel_handle_v1* h, const char* title) {
        Of(data).handles[h].pending.title = title;
    }
    static void AppId(void* data, zwlr_foreign_toplevel_handle_v1* h, const char* appId) {
        Of(data).handles[h].pending.appId = appId;
    }
    static void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void State(void* data, zwlr_foreign_toplevel_handle_v1* h, wl_array* states) {
        Toplevel& t = Of(data).handles[h].pending;
        t.activated = t.minimized = false;
        const auto* values = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t.activated = true;
            if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) t.minimized = true;
        }
    }
    static void Done(void* data, zwlr_foreign_toplevel_handle_v1* h) {
        Impl& self = Of(data);
        Handle& handle = self.handles[h];
        {
            const std::lock_guard lock(self.mutex);
            auto it = self.windows.find(handle.id);
            const bool wasActive = it != self.windows.end() && it->second.activated;
            if (handle.pending.activated && !wasActive) handle.pending.focusedAt = ++self.focusCount;
            self.windows[handle.id] = handle.pending;
        }
        self.changed.notify_all();
    }
    static void Closed(void* data, zwlr_foreign_toplevel_handle_v1* h) {
        Impl& self = Of(data);
        {
            const std::lock_guard lock(self.mutex);
            self.windows.erase(self.handles[h].id);
        }
        self.handles.erase(h);
        zwlr_foreign_toplevel_handle_v1_destroy(h);
        self.changed.notify_all();
    }
    static void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {Title, AppId, OutputEnter, OutputLeave,
                                                                                 State, Done,  Closed,      Parent};

    static void NewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* h) {
        Impl& self = Of(data);
        self.handles[h].id = self.nextId++;
        zwlr_foreign_toplevel_handle_v1_add_listener(h, &kHandleListener, data);
    }
    static void Finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
        Impl& self = Of(data);
        self.manager = nullptr;  // the compositor destroyed it
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {NewToplevel, Finished};

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        Impl& self = Of(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self.seat) {
            self.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 && !self.manager) {
            self.manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                                 std::min<std::uint32_t>(version, 3)));
            zwlr_foreign_toplevel_manager_v1_add_listener(self.manager, &kManagerListener, data);
        }
    }
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};

    void Run() {
        for (;;) {
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0) return;
            }
            wl_display_flush(display);
            pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready > 0 && (fds[0].revents & POLLIN)) {
                if (wl_display_read_events(display) < 0) return;
            } else {
                wl_display_cancel_read(display);
            }
            if (fds[0].revents & (POLLERR | POLLHUP)) return;
            if (wl_display_dispatch_pending(display) < 0) return;
            if (fds[1].revents) {
                char buffer[64];
                while (::read(wake[0], buffer, sizeof buffer) > 0) {
                }
            }
            std::vector<WindowId> activate;
            {
                const std::lock_guard lock(mutex);
                if (stopping) return;
                activate.swap(toActivate);
            }
            for (const WindowId id : activate) {
                for (auto& [handle, h] : handles) {
                    if (h.id != id) continue;
                    zwlr_foreign_toplevel_handle_v1_unset_minimized(handle);
                    zwlr_foreign_toplevel_handle_v1_activate(handle, seat);
                }
            }
        }
    }
    void Wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
    }
};

ForeignToplevelWindows::ForeignToplevelWindows() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<ForeignToplevelWindows> ForeignToplevelWindows::Start(const std::string& display) {
    std::unique_ptr<ForeignToplevelWindows> w(new ForeignToplevelWindows);
    Impl& impl = *w->impl_;
    impl.display = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (!impl.display) return nullptr;
    impl.registry = wl_display_get_registry(impl.display);
    wl_registry_add_listener(impl.registry, &Impl::kRegistryListener, &impl);
    if (wl_display_roundtrip(impl.display) < 0 || !impl.manager || !impl.seat) return nullptr;
    // The toplevels there already, with their state.
    if (wl_display_roundtrip(impl.display) < 0) return nullptr;
    if (::pipe2(impl.wake, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    impl.thread = std::thread([&impl] { impl.Run(); });
    return w;
}

ForeignToplevelWindows::~ForeignToplevelWindows() {
    if (impl_->thread.joinable()) {
        {
            const std::lock_guard lock(impl_->mutex);
            impl_->stopping = true;
        }
        impl_->Wake();
        impl_->thread.join();
    }
}

WindowId ForeignToplevelWindows::activeWindow() const {
    const std::lock_guard lock(impl_->mutex);
    for (const auto& [id, t] : impl_->windows)
        if (t.activated) return id;
    return kNoWindow;
}

std::string ForeignToplevelWindows::foregroundWindowTitle() const { return title(activeWindow()); }

std::string ForeignToplevelWindows::title(WindowId window) const {
    const std::lock_guard lock(impl_->mutex);
    auto it = impl_->windows.find(window);
    return it == impl_->windows.end() ? std::string() : it->second.title;
}

WindowClass ForeignToplevelWindows::windowClass(WindowId window) const {
    const std::lock_guard lock(impl_->mutex);
    auto it = impl_->windows.find(window);
    if (it == impl_->windows.end()) return {};
    return {it->second.appId, it->second.appId};
}

std::vector<WindowId> ForeignToplevelWindows::stackingOrder() const {
    const std::lock_guard lock(impl_->mutex);
    std::vector<std::pair<std::uint64_t, WindowId>> order;
    for (const auto& [id, t] : impl_->windows) order.emplace_back(t.activated ? UINT64_MAX : t.focusedAt, id);
    std::sort(order.begin(), order.end());
    std::vector<WindowId> ids;
    for (const auto& [when, id] : order) ids.push_back(id);
    return ids;
}

WindowState ForeignToplevelWindows::state(WindowId window) const {
    const std::lock_guard lock(impl_->mutex);
    auto it = impl_->windows.find(window);
    if (it == impl_->windows.end()) return WindowState::Gone;
    return it->second.minimized ? WindowState::Minimized : WindowState::Normal;
}

bool ForeignToplevelWindows::raise(WindowId window) {
    {
        const std::lock_guard lock(impl_->mutex);
        if (!impl_->windows.count(window)) return false;
        impl_->toActivate.push_back(window);
    }
    impl_->Wake();
    return true;
}

bool ForeignToplevelWindows::waitForFocus(WindowId window, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] {
        auto it = impl_->windows.find(window);
        return it != impl_->windows.end() && it->second.activated;
    });
}

}  // namespace sb::platform
