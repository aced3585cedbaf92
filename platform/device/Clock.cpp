/*
 * Holds one process-wide pointer to the clock in use, which starts as a real clock on the steady
 * clock. A ManualClock installs itself when it is made and puts back the clock it replaced when it
 * is destroyed, so nested manual clocks must end in reverse order.
 */
#include "platform/device/Clock.h"

#include <atomic>
#include <chrono>

namespace device {

namespace {

class RealClock final : public Clock {
 public:
  [[nodiscard]] double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  [[nodiscard]] bool isReal() const override { return true; }
};

std::atomic<Clock*>& current() {
  static RealClock real;
  static std::atomic<Clock*> installed{&real};
  return installed;
}

}  // namespace

Clock& clock() { return *current().load(); }

ManualClock::ManualClock() : previous_(current().exchange(this)) {}
ManualClock::~ManualClock() { current().store(previous_); }

double ManualClock::now() const { return now_; }
void ManualClock::advance(double seconds) { now_.store(now_.load() + seconds); }
void ManualClock::setNow(double seconds) { now_ = seconds; }

}  // namespace device
