/*
 * Picks the window keystrokes go to. PasteCandidate tests one window, ChoosePasteTarget takes the
 * topmost candidate of the stacking order, and the tracker prefers the last active candidate,
 * falling back to that scan once the remembered window no longer qualifies.
 */
#include "paste/paste_target.h"

namespace sb::paste {

std::optional<PasteTargetChoice> PasteCandidate(const platform::WindowSystem& windows, platform::WindowId window,
                                                const IsOwnWindow& isOwn) {
    if (window == platform::kNoWindow) return std::nullopt;
    const platform::WindowState state = windows.state(window);
    if (state != platform::WindowState::Normal && state != platform::WindowState::Minimized) return std::nullopt;
    if (windows.type(window) != platform::WindowType::Application) return std::nullopt;
    std::string title = windows.title(window);
    // The title read for the check is the one returned, so the status text names the window that
    // passed.
    if (title.empty() || isOwn(window, title)) return std::nullopt;
    return PasteTargetChoice{window, std::move(title)};
}

std::optional<PasteTargetChoice> ChoosePasteTarget(const platform::WindowSystem& windows, const IsOwnWindow& isOwn) {
    const std::vector<platform::WindowId> stack = windows.stackingOrder();  // bottom to top
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (auto choice = PasteCandidate(windows, *it, isOwn)) return choice;
    }
    return std::nullopt;
}

void PasteTargetTracker::ActiveWindowChanged(platform::WindowId window) {
    // A non-candidate, such as this program's own window, leaves last_ as it was, so coming to
    // this program keeps the previous target.
    if (PasteCandidate(windows_, window, isOwn_)) last_ = window;
}

std::optional<PasteTargetChoice> PasteTargetTracker::Target() const {
    // last_ starts as kNoWindow, which PasteCandidate rejects, so until some candidate has been
    // active the stacking order decides.
    if (auto remembered = PasteCandidate(windows_, last_, isOwn_)) return remembered;
    return ChoosePasteTarget(windows_, isOwn_);
}

std::string PasteTargetText(const std::string& title) { return "Quick Paste to: " + title; }

}  // namespace sb::paste
