#pragma once
// Another X client for the display tests: sets root properties, holds key
// grabs, types keys through XTest, and shows windows of its own that record
// the keys they receive, as other programs and the user would.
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
    // Holds a key down, or lets it go, as the user's hand does.
    void press(unsigned long keysym);
    void release(unsigned long keysym);
    // True when Num Lock is one of the server's modifiers.
    bool numLockIsModifier();

    // Keyboard mapping: whether any key carries the keysym; gives a key that
    // carries none the keysym (a layout change), returning its keycode (0
    // when there is no free key); takes it away again.
    bool hasKeysym(unsigned long keysym);
    int mapSpareKey(unsigned long keysym);
    void unmapKey(int keycode);

    // A top-level window (200x100) with a title and WM_CLASS that takes the
    // focus and records key presses; mapped at once.
    unsigned long createWindow(const std::string& title, const std::string& instance, const std::string& className);
    void minimize(unsigned long window);
    void destroyWindow(unsigned long window);

    // A key press a window of this client received: the key's unshifted
    // keysym and the modifiers (1 Alt, 2 Ctrl, 4 Shift, 8 Super) down with it.
    struct Press {
        unsigned long window = 0;
        unsigned long keysym = 0;
        int modifiers = 0;
        bool operator==(const Press&) const = default;
    };
    // Waits (bounded) until `count` presses have arrived since the last
    // call, then a moment longer for stray ones; returns all of them.
    std::vector<Press> takePresses(std::size_t count);

private:
    void readEvents();

    void* display_ = nullptr;  // Display*
    std::vector<Press> presses_;
};

}  // namespace sb::platform::test
