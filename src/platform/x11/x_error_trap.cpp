#include "platform/x11/x_error_trap.h"

namespace sb::platform {

namespace {

// Xlib's handler is process-wide and gets no user data; the program runs
// its X requests on one thread, so one slot is enough.
int g_firstError = 0;

int RecordError(Display*, XErrorEvent* event) {
    if (g_firstError == 0) g_firstError = event->error_code;
    return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    g_firstError = 0;
    previous_ = XSetErrorHandler(RecordError);
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

int XErrorTrap::sync() {
    XSync(display_, False);
    return g_firstError;
}

}  // namespace sb::platform
