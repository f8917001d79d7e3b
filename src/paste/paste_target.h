#pragma once
// The paste target: the window the user was working in before coming to this
// program. The window manager's active window is followed, and the last one
// that is a place to work in is remembered; where no window manager names
// an active window, the stacking order stands in.
#include "platform/desktop.h"

#include <functional>
#include <optional>
#include <string>

namespace sb::paste {

struct PasteTargetChoice {
    platform::WindowId window = platform::kNoWindow;
    std::string title;
};

// Whether a window is one of the program's own (the main window, its
// dialogs, the application window).
using IsOwnWindow = std::function<bool(platform::WindowId window, const std::string& title)>;

// A window keystrokes may be sent to: it still exists and is shown (a
// minimised one counts: the raise restores it), has a title, is not the
// program's own, and is an application window (not a panel, the desktop or
// a window kept out of the taskbar).
std::optional<PasteTargetChoice> PasteCandidate(const platform::WindowSystem& windows, platform::WindowId window,
                                                const IsOwnWindow& isOwn);

// The topmost candidate in the window manager's stacking order. When the
// program is active its own window is on top, so this is the window that
// was in front just before. nullopt when there is none.
std::optional<PasteTargetChoice> ChoosePasteTarget(const platform::WindowSystem& windows, const IsOwnWindow& isOwn);

// Remembers the last active window that was a candidate.
class PasteTargetTracker {
public:
    PasteTargetTracker(const platform::WindowSystem& windows, IsOwnWindow isOwn)
        : windows_(windows), isOwn_(std::move(isOwn)) {}

    // The window manager names a new active window.
    void ActiveWindowChanged(platform::WindowId window);
    // The remembered window while it is still a candidate (its title read
    // now), else the stacking order's choice; nullopt when neither has one.
    std::optional<PasteTargetChoice> Target() const;

private:
    const platform::WindowSystem& windows_;
    IsOwnWindow isOwn_;
    platform::WindowId last_ = platform::kNoWindow;
};

// The status panel's text for a target.
std::string PasteTargetText(const std::string& title);

}  // namespace sb::paste
