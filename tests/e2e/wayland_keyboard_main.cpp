// sb_e2e_wayland_keyboard: the keyboard of the Wayland test session. A
// headless compositor has no input devices, and a client gets the keyboard
// focus only from a seat that has a keyboard (and sets the clipboard only in
// answer to a key or a click): this adds one through the virtual-keyboard
// protocol and keeps it until SIGTERM. Prints "ready" once the keyboard is
// there; each SIGUSR1 types F5 into the window that has the focus and prints
// "typed".
#include "platform/keys.h"
#include "platform/wayland/virtual_keyboard_sender.h"

#include <signal.h>

#include <cstdio>

int main() {
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGUSR1);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);
    auto keyboard = sb::platform::VirtualKeyboardSender::Create();
    if (!keyboard) {
        std::fprintf(stderr, "no virtual keyboard on this compositor\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        int signal = 0;
        if (sigwait(&wanted, &signal) != 0) return 1;
        const auto sent = keyboard->send(sb::platform::KeyStroke::Of({}, 0x74 /* F5 */));
        std::printf(sent == sb::platform::SendResult::Sent ? "typed\n" : "not typed\n");
        std::fflush(stdout);
    }
}
