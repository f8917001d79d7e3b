/*
 * Each command id maps to one entry holding its triggers, its run function and its enabled and
 * held flags, and every trigger calls run(id) so one enabled check covers menus, buttons and
 * hotkeys. triggerOwners_ maps each action or button back to its id, which lets the hold logic
 * find the entry when some other code enables a trigger directly. Actions are watched through
 * enabledChanged and buttons through an event filter, and both switch a held trigger straight back
 * off.
 */
#include "shell/command_table.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>

namespace sb::shell {

void CommandTable::bind(CommandId id, Triggers triggers, std::function<void()> run) {
    Entry& entry = entries_[id];
    entry.triggers = std::move(triggers);
    entry.run = std::move(run);
    for (QAction* a : entry.triggers.actions) {
        connect(a, &QAction::triggered, this, [this, id] { this->run(id); });
        // Undoes an outside enable of a held action; the disabling call emits false, which this
        // ignores, so it does not loop.
        connect(a, &QAction::enabledChanged, this, [this, a](bool on) {
            if (on && isHeld(a)) a->setEnabled(false);
        });
        triggerOwners_[a] = id;
    }
    for (QAbstractButton* b : entry.triggers.buttons) {
        connect(b, &QAbstractButton::clicked, this, [this, id] { this->run(id); });
        // Buttons are watched with an event filter, since their enable changes arrive as
        // EnabledChange events.
        b->installEventFilter(this);
        triggerOwners_[b] = id;
    }
    // A hotkey number bound to two commands runs the one bound last.
    for (int number : entry.triggers.hotkeys) hotkeys_[number] = id;
}

bool CommandTable::run(CommandId id) {
    const auto it = entries_.find(id);
    // An unknown or disabled command does nothing and reports false; an enabled one with an empty
    // run still reports true.
    if (it == entries_.end() || !it->second.enabled) return false;
    if (it->second.run) it->second.run();
    return true;
}

bool CommandTable::runHotkey(int number) {
    const auto it = hotkeys_.find(number);
    return it != hotkeys_.end() && run(it->second);
}

void CommandTable::setEnabled(CommandId id, bool enabled) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->second.enabled = enabled;
    // Only enabling clears a hold, so setEnabled(id, false) keeps an existing hold.
    if (enabled) it->second.held = false;
    for (QAction* a : it->second.triggers.actions) a->setEnabled(enabled);
    for (QAbstractButton* b : it->second.triggers.buttons) b->setEnabled(enabled);
}

void CommandTable::holdDisabled(CommandId id) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    setEnabled(id, false);
    it->second.held = true;
}

bool CommandTable::isHeld(QObject* trigger) const {
    const auto owner = triggerOwners_.find(trigger);
    if (owner == triggerOwners_.end()) return false;
    const auto it = entries_.find(owner->second);
    return it != entries_.end() && it->second.held;
}

bool CommandTable::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Only buttons install this filter, so the watched object is a widget.
        auto* button = static_cast<QWidget*>(watched);
        if (button->isEnabled() && isHeld(watched)) button->setEnabled(false);
    }
    return QObject::eventFilter(watched, event);
}

bool CommandTable::isEnabled(CommandId id) const {
    const auto it = entries_.find(id);
    return it != entries_.end() && it->second.enabled;
}

const Triggers* CommandTable::triggers(CommandId id) const {
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second.triggers;
}

}  // namespace sb::shell
