#include "paste/paste_target.h"

namespace sb::paste {

std::optional<PasteTargetChoice> ChoosePasteTarget(const platform::WindowSystem& windows, const IsOwnWindow& isOwn) {
    const std::vector<platform::WindowId> stack = windows.stackingOrder();  // bottom to top
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const platform::WindowState state = windows.state(*it);
        if (state != platform::WindowState::Normal && state != platform::WindowState::Minimized) continue;
        std::string title = windows.title(*it);
        if (title.empty() || isOwn(*it, title)) continue;
        return PasteTargetChoice{*it, std::move(title)};
    }
    return std::nullopt;
}

std::string PasteTargetText(const std::string& title) { return "Quick Paste to: " + title; }

}  // namespace sb::paste
