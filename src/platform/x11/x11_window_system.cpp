#include "platform/x11/x11_window_system.h"

#include "platform/x11/x_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <thread>

namespace sb::platform {

namespace {

// One property of `window`, or nothing when it is missing or of another type.
struct Property {
    XPtr<unsigned char> data;
    unsigned long items = 0;
    int format = 0;

    // Format 32 data comes as longs, whatever the width of the type.
    const unsigned long* longs() const { return reinterpret_cast<const unsigned long*>(data.get()); }
};

Property ReadProperty(Display* d, Window window, Atom name, Atom type) {
    Property p;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // 64 K 32-bit units are far more than any title or window list needs.
    const int rc = XGetWindowProperty(d, window, name, 0, 65536, False, type, &actualType, &actualFormat, &items,
                                      &after, &data);
    p.data.reset(data);
    if (rc != Success || actualType != type || !p.data) return {};
    p.items = items;
    p.format = actualFormat;
    return p;
}

Atom AtomNamed(Display* d, const char* name) { return XInternAtom(d, name, False); }

Window ActiveWindow(Display* d) {
    const Property p = ReadProperty(d, DefaultRootWindow(d), AtomNamed(d, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (p.format != 32 || p.items < 1) return None;
    return static_cast<Window>(p.longs()[0]);
}

std::string NetWmName(Display* d, Window w) {
    const Property p = ReadProperty(d, w, AtomNamed(d, "_NET_WM_NAME"), AtomNamed(d, "UTF8_STRING"));
    if (p.format != 8) return {};
    return std::string(reinterpret_cast<const char*>(p.data.get()), p.items);
}

// WM_NAME may be Latin-1 or compound text; Xlib converts both.
std::string WmName(Display* d, Window w) {
    XTextProperty prop{};
    if (!XGetWMName(d, w, &prop)) return {};
    XPtr<unsigned char> value(prop.value);
    if (!prop.value || prop.nitems == 0) return {};
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(d, &prop, &list, &count) < Success || !list) return {};
    std::string title = count > 0 && list[0] ? list[0] : "";
    XFreeStringList(list);
    return title;
}

// A title read while the window closes is no title; the trap tells.
std::string TitleOf(Display* d, Window w) {
    XErrorTrap trap(d);
    std::string title = NetWmName(d, w);
    if (title.empty() && trap.sync() == 0) title = WmName(d, w);
    if (trap.sync() != 0) return {};
    return title;
}

bool HasWindowManager(Display* d) {
    const Property p = ReadProperty(d, DefaultRootWindow(d), AtomNamed(d, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    return p.format == 32 && p.items >= 1 && p.longs()[0] != None;
}

bool HasAtom(const Property& list, Atom atom) {
    if (list.format != 32) return false;
    for (unsigned long i = 0; i < list.items; ++i) {
        if (list.longs()[i] == atom) return true;
    }
    return false;
}

}  // namespace

X11WindowSystem::~X11WindowSystem() {
    watchNotifier_.reset();
    if (watch_) XCloseDisplay(watch_);
    if (display_) XCloseDisplay(display_);
}

Display* X11WindowSystem::display() const {
    if (!triedOpen_) {
        triedOpen_ = true;
        display_ = XOpenDisplay(nullptr);
    }
    return display_;
}

std::string X11WindowSystem::foregroundWindowTitle() const {
    Display* d = display();
    if (!d) return {};
    const Window w = ActiveWindow(d);
    if (w == None) return {};
    return TitleOf(d, w);
}

WindowId X11WindowSystem::activeWindow() const {
    Display* d = display();
    if (!d) return kNoWindow;
    return ActiveWindow(d);
}

std::string X11WindowSystem::title(WindowId window) const {
    Display* d = display();
    if (!d || window == kNoWindow) return {};
    return TitleOf(d, static_cast<Window>(window));
}

WindowClass X11WindowSystem::windowClass(WindowId window) const {
    Display* d = display();
    if (!d || window == kNoWindow) return {};
    XErrorTrap trap(d);
    XClassHint hint{};
    if (!XGetClassHint(d, static_cast<Window>(window), &hint)) return {};
    XPtr<char> name(hint.res_name);
    XPtr<char> cls(hint.res_class);
    if (trap.sync() != 0) return {};
    return {name ? name.get() : "", cls ? cls.get() : ""};
}

std::vector<WindowId> X11WindowSystem::stackingOrder() const {
    Display* d = display();
    if (!d) return {};
    const Property p = ReadProperty(d, DefaultRootWindow(d), AtomNamed(d, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    if (p.format != 32) return {};
    return std::vector<WindowId>(p.longs(), p.longs() + p.items);
}

WindowState X11WindowSystem::state(WindowId window) const {
    Display* d = display();
    if (!d || window == kNoWindow) return WindowState::Gone;
    const Window w = static_cast<Window>(window);
    XErrorTrap trap(d);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, w, &attributes) || trap.sync() != 0) return WindowState::Gone;

    const Atom wmState = AtomNamed(d, "WM_STATE");
    const Property icccm = ReadProperty(d, w, wmState, wmState);
    constexpr unsigned long kIconicState = 3;
    if (icccm.format == 32 && icccm.items >= 1 && icccm.longs()[0] == kIconicState) return WindowState::Minimized;
    const Property net = ReadProperty(d, w, AtomNamed(d, "_NET_WM_STATE"), XA_ATOM);
    if (HasAtom(net, AtomNamed(d, "_NET_WM_STATE_HIDDEN"))) return WindowState::Minimized;
    if (trap.sync() != 0) return WindowState::Gone;
    return attributes.map_state == IsViewable ? WindowState::Normal : WindowState::Hidden;
}

WindowType X11WindowSystem::type(WindowId window) const {
    Display* d = display();
    if (!d || window == kNoWindow) return WindowType::Application;
    const Window w = static_cast<Window>(window);
    XErrorTrap trap(d);
    const Property types = ReadProperty(d, w, AtomNamed(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM);
    const Property states = ReadProperty(d, w, AtomNamed(d, "_NET_WM_STATE"), XA_ATOM);
    if (trap.sync() != 0) return WindowType::Application;
    if (HasAtom(types, AtomNamed(d, "_NET_WM_WINDOW_TYPE_DOCK"))) return WindowType::Panel;
    if (HasAtom(types, AtomNamed(d, "_NET_WM_WINDOW_TYPE_DESKTOP"))) return WindowType::Desktop;
    if (HasAtom(states, AtomNamed(d, "_NET_WM_STATE_SKIP_TASKBAR"))) return WindowType::OffTaskbar;
    return WindowType::Application;
}

bool X11WindowSystem::watchActiveWindow(std::function<void(WindowId)> changed) {
    activeChanged_ = std::move(changed);
    if (watch_) return true;
    Display* d = display();
    if (!d || !HasWindowManager(d)) return false;
    watch_ = XOpenDisplay(DisplayString(d));
    if (!watch_) return false;
    XSelectInput(watch_, DefaultRootWindow(watch_), PropertyChangeMask);
    XFlush(watch_);
    lastActive_ = ActiveWindow(watch_);
    watchNotifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(watch_), QSocketNotifier::Read);
    QObject::connect(watchNotifier_.get(), &QSocketNotifier::activated, [this] { readWatchEvents(); });
    return true;
}

void X11WindowSystem::readWatchEvents() {
    const Atom active = AtomNamed(watch_, "_NET_ACTIVE_WINDOW");
    bool touched = false;
    // Reading the property below may queue further events: XPending sees them.
    while (XPending(watch_) > 0) {
        XEvent event{};
        XNextEvent(watch_, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == active) touched = true;
        if (!touched) continue;
        touched = false;
        const WindowId now = ActiveWindow(watch_);
        if (now == lastActive_) continue;
        lastActive_ = now;
        if (activeChanged_) activeChanged_(now);
    }
}

bool X11WindowSystem::raise(WindowId window) {
    Display* d = display();
    if (!d || window == kNoWindow || !HasWindowManager(d)) return false;
    const WindowState before = state(window);
    if (before == WindowState::Gone) return false;
    const Window w = static_cast<Window>(window);

    XErrorTrap trap(d);
    // Mapping an iconic window asks the window manager to restore it.
    if (before == WindowState::Minimized) XMapWindow(d, w);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = AtomNamed(d, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // source indication: a pager, acting for the user
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(ActiveWindow(d));
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // The window may close between the check and the message.
    return trap.sync() == 0;
}

bool X11WindowSystem::hasFocus(Display* d, WindowId window) const {
    if (ActiveWindow(d) != static_cast<Window>(window)) return false;
    XErrorTrap trap(d);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // The focus may sit on a child of the top-level window (a focus proxy).
    const Window root = DefaultRootWindow(d);
    for (int depth = 0; focus != None && focus != PointerRoot && focus != root && depth < 64; ++depth) {
        if (focus == static_cast<Window>(window)) return true;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, focus, &rootReturn, &parent, &children, &count)) return false;
        XPtr<Window> freeChildren(children);
        focus = parent;
    }
    return false;
}

bool X11WindowSystem::waitForFocus(WindowId window, std::chrono::milliseconds timeout) {
    Display* d = display();
    if (!d || window == kNoWindow) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (hasFocus(d, window)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace sb::platform
