#pragma once
// Another X client for the display tests: sets root properties, holds key
// grabs and types keys through XTest, as other programs and the user would.
// Xlib stays out of this header (its macros clash with GoogleTest).
#include <string>
#include <vector>

namespace sb::platform::test {

class XTestClient {
public:
    explicit XTestClient(const std::string& display);
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool connected() const { return display_ != nullptr; }

    // Writes _NET_ACTIVE_WINDOW on the root window, as a window manager does.
    void setActiveWindow(unsigned long window);
    void setNetWmName(unsigned long window, const std::string& utf8Title);

    // Grabs the key (modifiers: 1 Alt, 2 Ctrl, 4 Shift) for this client.
    bool grabKey(unsigned long keysym, int modifiers);
    void ungrabKey(unsigned long keysym, int modifiers);

    // Presses the keys in order and releases them in reverse order.
    void type(const std::vector<unsigned long>& keysyms);
    // True when Num Lock is one of the server's modifiers.
    bool numLockIsModifier();

private:
    void* display_ = nullptr;  // Display*
};

}  // namespace sb::platform::test
