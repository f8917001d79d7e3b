#pragma once
// A paste as a list of small actions (raise the target, wait for the
// user's modifiers, paste, Tab, wait, select the next clip), run one after
// another from timers on the main thread. An action that must wait answers
// Retry with how long to wait, so the window keeps answering while a form
// paste spaces its pastes; a failed action ends the sequence and says why.
#include "platform/clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace sb::paste {

enum class StepResult { Ok, Retry, Failed };

struct StepOutcome {
    StepResult result = StepResult::Ok;
    platform::Clock::Duration retryAfter{0};  // Retry: run the action again after this
    QString failure;                          // Failed: the reason, for the status bar

    static StepOutcome Ok() { return {}; }
    static StepOutcome Retry(platform::Clock::Duration after) { return {StepResult::Retry, after, {}}; }
    static StepOutcome Failed(QString why) { return {StepResult::Failed, {}, std::move(why)}; }
};

struct PasteAction {
    std::string name;  // "raise", "paste", "tab", "wait", ... for the log and the tests
    std::function<StepOutcome()> run;
};

// How the runner waits: calls `then` after `delay` on the main thread. The
// desktop uses a single-shot timer; tests pass virtual time instead.
using PasteScheduler = std::function<void(platform::Clock::Duration delay, std::function<void()> then)>;
PasteScheduler TimerScheduler(QObject* context);

class PasteRunner : public QObject {
    Q_OBJECT
public:
    explicit PasteRunner(QObject* parent = nullptr);

    void setScheduler(PasteScheduler scheduler) { scheduler_ = std::move(scheduler); }

    // How a sequence ended: all actions done, one failed, or cancelled.
    enum class Ending { Done, Failed, Cancelled };
    using Finished = std::function<void(Ending ending, const QString& failure)>;

    // Cancels a sequence still running, then runs the actions up to the
    // first that has to wait before returning; the rest follow from the
    // scheduler.
    void start(std::vector<PasteAction> actions, Finished finished = {});
    // Stops the sequence; actions not yet run are dropped.
    void cancel();
    bool running() const { return running_; }
    // The names of the actions run to their end, in order (Ok or Failed).
    const std::vector<std::string>& log() const { return log_; }

private:
    void step(unsigned generation);
    void finish(Ending ending, const QString& failure);

    PasteScheduler scheduler_;
    std::vector<PasteAction> actions_;
    std::size_t next_ = 0;
    bool running_ = false;
    unsigned generation_ = 0;  // a timer set for an older sequence finds a newer number and does nothing
    Finished finished_;
    std::vector<std::string> log_;
};

}  // namespace sb::paste
