#pragma once
// Runs a paste sequence's waits in virtual time: each wait moves the fake
// clock forward instead of sleeping, and drain() runs the sequence to its end.
#include "paste/paste_sequence.h"
#include "platform/fake/fake_clock.h"

#include <functional>
#include <map>
#include <utility>

namespace sb::test {

class VirtualScheduler {
public:
    explicit VirtualScheduler(platform::FakeClock& clock) : clock_(clock) {}

    paste::PasteScheduler scheduler() {
        return [this](platform::Clock::Duration delay, std::function<void()> then) {
            pending_.emplace(std::pair{clock_.now() + std::max(delay, platform::Clock::Duration::zero()), seq_++},
                             std::move(then));
        };
    }
    // Runs every pending wake-up in time order, the clock set to each one's
    // time, until none is left (or `limit` wake-ups, against a loop).
    int drain(int limit = 100000) {
        int runs = 0;
        while (!pending_.empty() && runs < limit) {
            auto it = pending_.begin();
            auto [key, then] = std::move(*it);
            pending_.erase(it);
            if (key.first > clock_.now()) clock_.advance(key.first - clock_.now());
            then();
            ++runs;
        }
        return runs;
    }
    bool idle() const { return pending_.empty(); }

private:
    platform::FakeClock& clock_;
    std::map<std::pair<platform::Clock::TimePoint, long>, std::function<void()>> pending_;
    long seq_ = 0;
};

}  // namespace sb::test
