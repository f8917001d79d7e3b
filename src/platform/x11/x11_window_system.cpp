#include "platform/x11/x11_window_system.h"

#include "platform/x11/x_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace sb::platform {

namespace {

// One property of `window`, or nothing when it is missing or of another type.
struct Property {
    XPtr<unsigned char> data;
    unsigned long items = 0;
    int format = 0;
};

Property ReadProperty(Display* d, Window window, Atom name, Atom type) {
    Property p;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // 64 K 32-bit units are far more than any title needs.
    const int rc = XGetWindowProperty(d, window, name, 0, 65536, False, type, &actualType, &actualFormat, &items,
                                      &after, &data);
    p.data.reset(data);
    if (rc != Success || actualType != type || !p.data) return {};
    p.items = items;
    p.format = actualFormat;
    return p;
}

Window ActiveWindow(Display* d) {
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    const Property p = ReadProperty(d, DefaultRootWindow(d), active, XA_WINDOW);
    if (p.format != 32 || p.items < 1) return None;
    // Format 32 data comes as longs, whatever the width of the type.
    return static_cast<Window>(reinterpret_cast<const unsigned long*>(p.data.get())[0]);
}

std::string NetWmName(Display* d, Window w) {
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Property p = ReadProperty(d, w, name, utf8);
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

}  // namespace

X11WindowSystem::~X11WindowSystem() {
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
    XErrorTrap trap(d);
    const Window w = ActiveWindow(d);
    if (w == None) return {};
    std::string title = NetWmName(d, w);
    if (title.empty() && trap.sync() == 0) title = WmName(d, w);
    // A window that closed while it was read has no title worth reporting.
    if (trap.sync() != 0) return {};
    return title;
}

}  // namespace sb::platform
