#pragma once
// The paste target: the window the user worked in before coming to this
// program, taken from the window manager's stacking order each time the
// program becomes active.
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

// The topmost window, in the window manager's stacking order, that is not
// the program's own, has a title and is shown (a minimised one counts: the
// raise restores it). When the program is active its own window is on top,
// so this is the window that was in front just before. nullopt when there
// is none: the caller keeps the target it had.
std::optional<PasteTargetChoice> ChoosePasteTarget(const platform::WindowSystem& windows, const IsOwnWindow& isOwn);

// The status panel's text for a target.
std::string PasteTargetText(const std::string& title);

}  // namespace sb::paste
