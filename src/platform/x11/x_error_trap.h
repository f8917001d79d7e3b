#pragma once
// Catches the X errors of a short run of Xlib requests instead of letting
// Xlib's default handler end the process (a window may vanish between two
// requests; another program may hold a key).
#include <X11/Xlib.h>

#include <memory>

namespace sb::platform {

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    // Syncs, so that every error of the run is in, then puts the previous
    // handler back.
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to answer every request so far; the X error code
    // of the first failure since the trap was set, 0 when none.
    int sync();

private:
    Display* display_;
    XErrorHandler previous_;
};

// Frees what Xlib allocated (property data, strings).
struct XFreeDeleter {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};
template <typename T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

}  // namespace sb::platform
