/*
 * Implements Clock over std::chrono::steady_clock, truncated to whole milliseconds, and waits by
 * sleeping the calling thread.
 */
#include "platform/clock.h"

#include <thread>

namespace sb::platform {

Clock::TimePoint SteadyClock::now() const {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

void SteadyClock::sleepFor(Duration duration) {
    if (duration > Duration::zero()) std::this_thread::sleep_for(duration);
}

}  // namespace sb::platform
