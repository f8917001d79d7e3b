/*
 * Moves the main window's frame, the tree's width and the auto-grab mark between the widgets and
 * the option file, and registers or clears the item hotkeys. Restoring bounds the stored numbers,
 * fits the frame onto the screens with ClampToScreens, and parks the tree width as a splitter
 * property. A one-shot TreeWidthOnFirstLayout filter applies that width after the splitter is
 * first shown, because a hidden splitter has no real sizes. Saving reads the property back while
 * it is still pending, so a window never shown keeps the width it started with. Item hotkey ids
 * are the table index plus 4.
 */
#include "shell/window_settings.h"

#include "paste/hotkey_text.h"
#include "platform/desktop.h"
#include "store/env.h"
#include "store/index_paths.h"
#include "store/ini_file.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace sb::shell {

namespace {

// Dynamic property that holds the tree width until it is applied; an invalid QVariant means
// nothing is pending.
constexpr const char* kPendingTreeWidth = "sbPendingTreeWidth";
// Far beyond any screen, far below int overflow.
constexpr int kMaxWindowExtent = 1 << 20;

void ApplyTreeWidth(QSplitter* splitter) {
    const QVariant pending = splitter->property(kPendingTreeWidth);
    if (!pending.isValid()) return;
    const QList<int> sizes = splitter->sizes();
    // Only a two-pane splitter is handled; any other shape leaves the width pending.
    if (sizes.size() != 2) return;
    const int width = pending.toInt();
    // The second pane gets the rest of the current total, never below zero: with sizes 300 and 500
    // and a pending 200, the result is 200 and 600.
    splitter->setSizes({width, std::max(0, sizes[0] + sizes[1] - width)});
    // Cleared, so SaveWindowState reads the live panel width from now on.
    splitter->setProperty(kPendingTreeWidth, QVariant());
}

// Applies the pending width at the splitter's first show, then goes.
class TreeWidthOnFirstLayout final : public QObject {
public:
    // Parented to the splitter, so it is also destroyed with the splitter if the splitter is never
    // shown.
    explicit TreeWidthOnFirstLayout(QSplitter* splitter) : QObject(splitter), splitter_(splitter) {
        splitter->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == splitter_ && event->type() == QEvent::Show) {
            // Deferred by one event-loop turn, so the layout that follows the show has given the
            // splitter its sizes first.
            QTimer::singleShot(0, splitter_, [s = splitter_] { ApplyTreeWidth(s); });
            deleteLater();
        }
        // Never consumes the event; the splitter still handles its own Show.
        return false;
    }

private:
    QSplitter* splitter_;
};

}  // namespace

QRect ClampToScreens(const QRect& saved, const QList<QRect>& screens) {
    if (screens.isEmpty()) return saved;
    // Only a strictly larger overlap replaces best, so with no overlap the first screen is used;
    // RestoreWindowState puts the primary screen first.
    QRect best = screens.first();
    long long bestArea = 0;
    for (const QRect& s : screens) {
        const QRect overlap = s.intersected(saved);
        // The area is computed in long long, because widths and heights near kMaxWindowExtent
        // would overflow an int product.
        const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        if (area > bestArea) bestArea = area, best = s;
    }
    // The size is held between 1 and the chosen screen's size: a 3000 by 800 frame on a 1920 by
    // 1080 screen becomes 1920 by 800.
    QRect r(saved.topLeft(), QSize(std::min(std::max(saved.width(), 1), best.width()),
                                   std::min(std::max(saved.height(), 1), best.height())));
    // right() is inclusive, hence the +1. Because the width never exceeds the screen's, the upper
    // bound is never below the lower one. On a screen spanning 0 to 1919, an 800-wide frame at
    // left 1500 moves to 1120.
    r.moveLeft(std::clamp(r.left(), best.left(), best.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), best.top(), best.bottom() - r.height() + 1));
    return r;
}

void RestoreWindowState(const WindowStateWidgets& w, store::Env& env, const std::filesystem::path& optionFile) {
    const settings::WindowState s = settings::LoadWindowState(store::IniFile(env, optionFile));
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
    // The numbers come from a file anyone can edit: bounded before they
    // make a rectangle (left + width must not overflow), then fitted to the
    // screens. The tree is never wider than the window.
    const auto bounded = [](std::int32_t v, int lo, int hi) { return std::clamp<std::int32_t>(v, lo, hi); };
    const QRect saved(bounded(s.Form1Left, -kMaxWindowExtent, kMaxWindowExtent),
                      bounded(s.Form1Top, -kMaxWindowExtent, kMaxWindowExtent),
                      bounded(s.Form1Width, 1, kMaxWindowExtent), bounded(s.Form1Height, 1, kMaxWindowExtent));
    const QRect r = ClampToScreens(saved, screens);
    w.window->resize(r.size());
    w.window->move(r.topLeft());
    // The window starts hidden and its splitter has no real width before it
    // is first laid out: the tree's width is applied then.
    w.Splitter1->setProperty(kPendingTreeWidth, bounded(s.TreeViewWidth, 0, r.width()));
    if (!w.Splitter1->isVisible()) {
        new TreeWidthOnFirstLayout(w.Splitter1);
    } else {
        ApplyTreeWidth(w.Splitter1);
    }
    w.AutoGrabOn1->setChecked(s.AutoGrabOn1);
}

QString SaveWindowState(const WindowStateWidgets& w, store::Env& env, const std::filesystem::path& optionFile) {
    settings::WindowState s;
    s.Form1Width = w.window->width();
    s.Form1Height = w.window->height();
    s.Form1Top = w.window->y();
    s.Form1Left = w.window->x();
    // Never shown since start-up: the width read at start-up still holds.
    const QVariant pending = w.Splitter1->property(kPendingTreeWidth);
    // After the width has been applied, the tree panel's actual width is saved.
    s.TreeViewWidth = pending.isValid() ? pending.toInt() : w.Panel3->width();
    s.AutoGrabOn1 = w.AutoGrabOn1->isChecked();
    if (store::Status status = settings::SaveWindowState(env, optionFile, s); !status)
        return QString::fromStdString(status.message());
    return {};
}

void RegisterItemHotkeys(platform::Hotkeys& hotkeys, const store::ItemHotkeyTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const store::ItemHotkey& e = table[i];
        // Entry i has hotkey id i + 4; ClearItemHotkeys unregisters the same numbers.
        const int id = static_cast<int>(i) + 4;
        const auto modifiers = paste::ItemHotkeyModifierValue(e.ModifierIndex);
        const auto key = paste::ItemHotkeyVirtualKey(e.KeyIndex);
        if (!modifiers || !key) continue;  // modifier index -1: no hotkey
        (void)hotkeys.registerHotkey(id, *modifiers, *key);
    }
}

QString ClearItemHotkeys(platform::Hotkeys& hotkeys, store::ItemHotkeyTable& table, store::Env& env,
                         const std::filesystem::path& dataFolder) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A modifier index of -1 makes RegisterItemHotkeys skip the entry on the next
        // registration.
        table[i].ModifierIndex = -1;
        hotkeys.unregisterHotkey(static_cast<int>(i) + 4);
    }
    const store::Status s =
        store::SaveItemHotkeys(env, env.ResolveCaseInsensitive(dataFolder, store::kHotkeyFile), table);
    return s ? QString() : QString::fromStdString(s.message());
}

}  // namespace sb::shell
