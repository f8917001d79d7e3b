/*
 * Drives a second Xlib connection that plays the user and other programs. Nearly every call ends
 * with XSync, so the server has handled its requests before the call returns and the code under
 * test sees the change. Keys go in as XTest fake events, and the keyboard-mapping helpers read the
 * whole keycode table between the bounds XDisplayKeycodes gives. Windows made here select
 * KeyPress; readEvents drains the connection's queue into presses_, which takePresses hands out
 * and clears. Modifier numbers (1 Alt, 2 Ctrl, 4 Shift, plus 8 Super when reading) are converted
 * to and from X masks.
 */
#include "x_test_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace sb::platform::test {

namespace {

// The header keeps Xlib out, so the connection is held as void* and cast back here at each use.
Display* D(void* p) { return static_cast<Display*>(p); }

// Converts the header's modifier bits into X masks, with Alt taken as Mod1; any bit other than 1,
// 2 and 4 is ignored. For example, 6 (Ctrl and Shift) gives ControlMask|ShiftMask.
unsigned int Mask(int modifiers) {
    unsigned int mask = 0;
    if (modifiers & 1) mask |= Mod1Mask;
    if (modifiers & 2) mask |= ControlMask;
    if (modifiers & 4) mask |= ShiftMask;
    return mask;
}

// Set by Record while grabKey's error handler is installed; zero means that no error arrived.
int g_error = 0;
// Stores the error code instead of letting Xlib's default handler end the process. Xlib ignores
// the handler's return value.
int Record(Display*, XErrorEvent* e) {
    g_error = e->error_code;
    return 0;
}

}  // namespace

// A failed XOpenDisplay leaves display_ null, which connected() reports. The other methods expect
// a working connection.
XTestClient::XTestClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XTestClient::~XTestClient() {
    if (display_) XCloseDisplay(D(display_));
}

void XTestClient::setActiveWindow(unsigned long window) {
    Display* d = D(display_);
    const Window w = window;
    // Writes one item of format 32. Xlib reads format-32 data as an array of long, which is why
    // the value is held in a Window (unsigned long) variable.
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&w), 1);
    XSync(d, False);
}

void XTestClient::setNetWmName(unsigned long window, const std::string& utf8Title) {
    Display* d = D(display_);
    // Format 8 with the byte count stores the title as raw UTF-8 bytes, with no terminating NUL.
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8Title.data()),
                    static_cast<int>(utf8Title.size()));
    XSync(d, False);
}

bool XTestClient::grabKey(unsigned long keysym, int modifiers) {
    Display* d = D(display_);
    // g_error is cleared first, and XSync makes any error from the grab arrive while Record is
    // installed. A key that another client has already grabbed therefore turns into false instead
    // of ending the process.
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
    // Releases run in reverse, so keys pressed first stay down until the later ones are up. For
    // example, {Control_L, v} gives Ctrl down, v down, v up, Ctrl up.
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
    // Scans all 8 modifier rows of max_keypermod slots each. When Num Lock has no keycode (0),
    // nothing is compared, so zero-filled unused slots never count as a match.
    for (int i = 0; code != 0 && i < 8 * map->max_keypermod; ++i) found = found || map->modifiermap[i] == code;
    XFreeModifiermap(map);
    return found;
}

void XTestClient::press(unsigned long keysym) {
    Display* d = D(display_);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), True, CurrentTime);
    XSync(d, False);
}

void XTestClient::release(unsigned long keysym) {
    Display* d = D(display_);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), False, CurrentTime);
    XSync(d, False);
}

bool XTestClient::hasKeysym(unsigned long keysym) {
    Display* d = D(display_);
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(d, &min, &max);
    // Fetches `per` keysyms for every keycode from min to max. The loop covers that whole flat
    // table.
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
    bool found = false;
    for (int i = 0; syms && i < (max - min + 1) * per; ++i) found = found || syms[i] == keysym;
    if (syms) XFree(syms);
    return found;
}

int XTestClient::mapSpareKey(unsigned long keysym) {
    Display* d = D(display_);
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(d, &min, &max);
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
    int spare = 0;
    // Searches from the highest keycode down for one whose keysym slots are all NoSymbol. spare
    // stays 0 when none is found; no real keycode is 0, because X keycodes start at 8.
    for (int code = max; syms && code >= min && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < per; ++i) empty = empty && syms[(code - min) * per + i] == NoSymbol;
        if (empty) spare = code;
    }
    if (syms) XFree(syms);
    if (spare == 0) return 0;
    KeySym sym = keysym;
    // Gives that keycode a single keysym. The server then sends MappingNotify to its clients, and
    // readEvents refreshes its own cache when one arrives.
    XChangeKeyboardMapping(d, spare, 1, &sym, 1);
    XSync(d, False);
    return spare;
}

void XTestClient::unmapKey(int keycode) {
    Display* d = D(display_);
    KeySym none = NoSymbol;
    // Setting the key's one keysym to NoSymbol leaves it carrying nothing, so hasKeysym no longer
    // finds the keysym there.
    XChangeKeyboardMapping(d, keycode, 1, &none, 1);
    XSync(d, False);
}

unsigned long XTestClient::createWindow(const std::string& title, const std::string& instance,
                                        const std::string& className) {
    Display* d = D(display_);
    // Placed at (20,20), 200x100, with no border and a white background from screen 0.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, 200, 100, 0, 0, WhitePixel(d, 0));
    XStoreName(d, w, title.c_str());
    XClassHint hint{};
    hint.res_name = const_cast<char*>(instance.c_str());
    hint.res_class = const_cast<char*>(className.c_str());
    XSetClassHint(d, w, &hint);
    // Without an input hint openbox never gives the window the focus.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, w, &hints);
    // Only KeyPress is selected, so releases and other input are never recorded.
    XSelectInput(d, w, KeyPressMask);
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

void XTestClient::minimize(unsigned long window) {
    Display* d = D(display_);
    // XIconifyWindow asks the window manager through a client message on the root window; the
    // minimizing is the window manager's work.
    XIconifyWindow(d, window, DefaultScreen(d));
    XSync(d, False);
}

void XTestClient::destroyWindow(unsigned long window) {
    Display* d = D(display_);
    XDestroyWindow(d, window);
    XSync(d, False);
}

void XTestClient::readEvents() {
    Display* d = D(display_);
    // XSync flushes the connection and reads what the server has sent, so the XPending loop sees
    // every queued event.
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        // Refreshes Xlib's cached keymap after mapSpareKey or unmapKey; without it, XLookupKeysym
        // would use the old table.
        if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
        if (e.type != KeyPress) continue;
        int modifiers = 0;
        if (e.xkey.state & Mod1Mask) modifiers |= 1;
        if (e.xkey.state & ControlMask) modifiers |= 2;
        if (e.xkey.state & ShiftMask) modifiers |= 4;
        if (e.xkey.state & Mod4Mask) modifiers |= 8;
        // Index 0 is the unshifted keysym, so Ctrl+Shift+V is recorded as XK_v with modifiers 6.
        presses_.push_back({e.xkey.window, XLookupKeysym(&e.xkey, 0), modifiers});
    }
}

std::vector<XTestClient::Press> XTestClient::takePresses(std::size_t count) {
    using namespace std::chrono;
    // Polls every 10 ms for up to 5 s until `count` presses are stored, then waits 50 ms more to
    // catch extra ones. If fewer have come by the deadline, those are returned. takePresses(0)
    // therefore only checks that nothing arrived.
    const auto deadline = steady_clock::now() + seconds(5);
    readEvents();
    while (presses_.size() < count && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
        readEvents();
    }
    std::this_thread::sleep_for(milliseconds(50));
    readEvents();
    std::vector<Press> taken;
    // The swap leaves presses_ empty for the next call.
    taken.swap(presses_);
    return taken;
}

}  // namespace sb::platform::test
