/*
 * Runs a PasteRunner's actions in order, handing every wait to a scheduler, by default a Qt
 * single-shot timer on the runner itself. A generation counter ties each queued step to the run
 * that queued it, so start and cancel make callbacks still pending from an older run do nothing.
 */
#include "paste/paste_sequence.h"

#include <QPointer>
#include <QTimer>

namespace sb::paste {

PasteScheduler TimerScheduler(QObject* context) {
    // Through the QPointer, a wait whose context object is gone is dropped and its step never
    // runs; a negative delay runs at 0 ms.
    return [context = QPointer<QObject>(context)](platform::Clock::Duration delay, std::function<void()> then) {
        if (!context) return;
        const int ms = static_cast<int>(std::max<std::int64_t>(0, delay.count()));
        QTimer::singleShot(ms, context.data(), std::move(then));
    };
}

PasteRunner::PasteRunner(QObject* parent) : QObject(parent), scheduler_(TimerScheduler(this)) {}

void PasteRunner::start(std::vector<PasteAction> actions, Finished finished) {
    cancel();
    actions_ = std::move(actions);
    finished_ = std::move(finished);
    next_ = 0;
    running_ = true;
    log_.clear();
    // Runs synchronously through the actions until the first Retry or the end.
    step(++generation_);
}

void PasteRunner::cancel() {
    if (!running_) return;
    // Raising the generation makes a step already queued for this run return at once.
    ++generation_;
    finish(Ending::Cancelled, {});
}

void PasteRunner::step(unsigned generation) {
    if (!running_ || generation != generation_) return;
    while (next_ < actions_.size()) {
        const PasteAction& action = actions_[next_];
        const StepOutcome outcome = action.run();
        // The action may have cancelled the sequence (or started another).
        if (!running_ || generation != generation_) return;
        // A Retry leaves next_ unchanged, so the same action runs again after the delay.
        if (outcome.result == StepResult::Retry) {
            scheduler_(outcome.retryAfter, [this, generation] { step(generation); });
            return;
        }
        log_.push_back(action.name);
        ++next_;
        if (outcome.result == StepResult::Failed) {
            finish(Ending::Failed, outcome.failure);
            return;
        }
    }
    finish(Ending::Done, {});
}

void PasteRunner::finish(Ending ending, const QString& failure) {
    running_ = false;
    actions_.clear();
    // finished_ is emptied before the call, so a callback that starts a new sequence keeps the
    // finished_ that start sets for it.
    Finished finished = std::move(finished_);
    finished_ = {};
    if (finished) finished(ending, failure);
}

}  // namespace sb::paste
