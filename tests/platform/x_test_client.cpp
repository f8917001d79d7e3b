#include "x_test_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sb::platform::test {

namespace {

Display* D(void* p) { return static_cast<Display*>(p); }

unsigned int Mask(int modifiers) {
    unsigned int mask = 0;
    if (modifiers & 1) mask |= Mod1Mask;
    if (modifiers & 2) mask |= ControlMask;
    if (modifiers & 4) mask |= ShiftMask;
    return mask;
}

int g_error = 0;
int Record(Display*, XErrorEvent* e) {
    g_error = e->error_code;
    return 0;
}

}  // namespace

XTestClient::XTestClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XTestClient::~XTestClient() {
    if (display_) XCloseDisplay(D(display_));
}

void XTestClient::setActiveWindow(unsigned long window) {
    Display* d = D(display_);
    const Window w = window;
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&w), 1);
    XSync(d, False);
}

void XTestClient::setNetWmName(unsigned long window, const std::string& utf8Title) {
    Display* d = D(display_);
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8Title.data()),
                    static_cast<int>(utf8Title.size()));
    XSync(d, False);
}

bool XTestClient::grabKey(unsigned long keysym, int modifiers) {
    Display* d = D(display_);
    g_error = 0;
    XErrorHandler old = XSetErrorHandler(Record);
    XGrabKey(d, XKeysymToKeycode(d, keysym), Mask(modifiers), DefaultRootWindow(d), False, GrabModeAsync,
             GrabModeAsync);
    XSync(d, False);
    XSetErrorHandler(old);
    return g_error == 0;
}

void XTestClient::ungrabKey(unsigned long keysym, int modifiers) {
    Display* d = D(display_);
    XUngrabKey(d, XKeysymToKeycode(d, keysym), Mask(modifiers), DefaultRootWindow(d));
    XSync(d, False);
}

void XTestClient::type(const std::vector<unsigned long>& keysyms) {
    Display* d = D(display_);
    for (const unsigned long k : keysyms) XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, CurrentTime);
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) {
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, *it), False, CurrentTime);
    }
    XSync(d, False);
}

bool XTestClient::numLockIsModifier() {
    Display* d = D(display_);
    const KeyCode code = XKeysymToKeycode(d, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(d);
    bool found = false;
    for (int i = 0; code != 0 && i < 8 * map->max_keypermod; ++i) found = found || map->modifiermap[i] == code;
    XFreeModifiermap(map);
    return found;
}

}  // namespace sb::platform::test
