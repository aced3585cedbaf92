#pragma once
// The device's clock. The real clock follows the host's steady clock; a test
// installs a manual clock, and time then moves only when the test says so.
//
//   device::ManualClock clock;        // installed for its lifetime
//   clock.advance(0.7);               // the run loop's fastForwardBy is the usual way
//
// Times are seconds since an arbitrary start, as doubles.

#include <atomic>

namespace device {

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual double now() const = 0;
  // True when time passes by itself, so waiting for a deadline makes sense.
  [[nodiscard]] virtual bool isReal() const = 0;
};

[[nodiscard]] Clock& clock();

class ManualClock final : public Clock {
 public:
  ManualClock();
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  [[nodiscard]] double now() const override;
  [[nodiscard]] bool isReal() const override { return false; }
  void advance(double seconds);
  void setNow(double seconds);

 private:
  std::atomic<double> now_{1000.0};
  Clock* previous_;
};

}  // namespace device
