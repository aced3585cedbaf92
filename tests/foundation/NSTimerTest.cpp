/*
 * Drives one-shot NSTimer scheduling on the main run loop under the test environment's clock. A
 * target class registered with the runtime records each selector it receives, the clock time and
 * any timer passed in. The tests fast-forward the loop to check four things: the firing moment,
 * that a one-argument method receives the timer, and that the timer holds its target until it
 * fires or is invalidated. Repeating timers, selectors of the wrong shape or unknown ones, and
 * scheduling off the main thread must each end the process with the quoted message.
 */
#include "platform/foundation/NSTimer.h"

#include "platform/device/Clock.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

// One delivery to the target: the selector, the clock reading when it ran, and the timer passed
// in, which is null for the method with no argument.
struct Firing {
  std::string selector;
  double at;
  NSTimer* timer;
};

// The log belongs to the fixture, so it outlives every target that appends to it.
class TimerTarget : public NSObject {
  OBJC_CLASS(TimerTarget);
  explicit TimerTarget(std::vector<Firing>* log) : log_(log) {}
  void setupPrefs() { log_->push_back({"setupPrefs", device::clock().now(), nullptr}); }
  void timerFired(NSTimer* timer) { log_->push_back({"timerFired:", device::clock().now(), timer}); }
  void takesNumber(int) {}

 private:
  std::vector<Firing>* log_;
};

// Builds the runtime class once, on first use, with three selectors. takesNumber: exists only so
// that a method whose argument is not an object can be scheduled and rejected.
Class TimerTarget::objcClass() {
  static Class cls = objc::ClassBuilder<TimerTarget, NSObject>("NSTimerTestTarget")
                         .method<&TimerTarget::setupPrefs>("setupPrefs")
                         .method<&TimerTarget::timerFired>("timerFired:")
                         .method<&TimerTarget::takesNumber>("takesNumber:")
                         .build();
  return cls;
}

// Schedules through the class method by selector, as Objective-C code would, and returns the
// timer.
objc::Strong<NSTimer> schedule(double interval, id target, SEL selector, id userInfo, bool repeats) {
  return objc::send<objc::Strong<NSTimer>(double, id, SEL, id, bool)>(
      NSTimer::objcClass(), "scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:"_sel, interval, target,
      selector, userInfo, repeats);
}

class NSTimerTest : public testing::Test {
 protected:
  test_support::DeviceEnvironment env_{test_support::DeviceEnvironment::Root::None};
  device::RunLoop& loop_ = device::RunLoop::main();
  std::vector<Firing> log_;
};

TEST_F(NSTimerTest, FiresOnceAtItsDeadline) {
  double start = env_.clock().now();
  auto target = objc::make<TimerTarget>(&log_);
  auto timer = schedule(0.2, target.objcId(), "setupPrefs"_sel, nullptr, false);
  EXPECT_TRUE(timer->isValid());
  // At 0.19 s the loop stops just short of the 0.2 s deadline. The later 10 s jump then shows the
  // timer fires exactly once, stamped with its deadline rather than with the end of the jump.
  loop_.fastForwardBy(0.19);
  EXPECT_TRUE(log_.empty());
  loop_.fastForwardBy(10);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].selector, "setupPrefs");
  EXPECT_DOUBLE_EQ(log_[0].at, start + 0.2);
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(loop_.pendingTimers(), 0u);
}

TEST_F(NSTimerTest, HoldsItsTargetUntilItFires) {
  objc::Weak<TimerTarget> weak;
  {
    auto target = objc::make<TimerTarget>(&log_);
    weak = target;
    // With both target and timer going out of scope, only the scheduled timer can keep the target
    // alive past this block.
    schedule(0.2, target.objcId(), "setupPrefs"_sel, nullptr, false);  // the caller keeps no timer
  }
  EXPECT_TRUE(weak.lock()) << "the timer keeps the target";
  loop_.fastForwardBy(0.2);
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_FALSE(weak.lock()) << "let go once fired";
}

TEST_F(NSTimerTest, MethodWithAnArgumentReceivesTheTimer) {
  auto target = objc::make<TimerTarget>(&log_);
  auto info = "info"_ns;
  // A selector taking one argument receives the timer itself, not the userInfo; the userInfo comes
  // back unchanged from the timer.
  auto timer = schedule(0.5, target.objcId(), "timerFired:"_sel, info.objcId(), false);
  loop_.fastForwardBy(0.5);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].timer, timer.get());
  EXPECT_EQ(objc::send<objc::Strong<NSObject>()>(timer, "userInfo"_sel).get(), info.get());
}

TEST_F(NSTimerTest, InvalidatedTimerNeverFiresAndLetsGoOfItsTarget) {
  objc::Weak<TimerTarget> weak;
  objc::Strong<NSTimer> timer;
  {
    auto target = objc::make<TimerTarget>(&log_);
    weak = target;
    timer = schedule(0.2, target.objcId(), "setupPrefs"_sel, nullptr, false);
  }
  // Invalidating before the deadline must drop the loop's entry and release the target at once,
  // without the loop running.
  objc::send<void()>(timer, "invalidate"_sel);
  EXPECT_FALSE(weak.lock());
  EXPECT_EQ(loop_.pendingTimers(), 0u);
  loop_.fastForwardBy(1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(NSTimerTest, MisuseIsFatal) {
  // The threadsafe style re-runs the test binary for each death check, so a child process that
  // spawns a thread or advances the loop starts from fresh state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto target = objc::make<TimerTarget>(&log_);
  EXPECT_DEATH(schedule(0.2, target.objcId(), "setupPrefs"_sel, nullptr, true), "repeating timers are not supported");
  // Each of these blocks advances the loop, so the firing also happens inside the death check.
  EXPECT_DEATH(
      {
        schedule(0.2, target.objcId(), "takesNumber:"_sel, nullptr, false);
        loop_.fastForwardBy(1);
      },
      "takes its sender or nothing");
  EXPECT_DEATH(
      {
        schedule(0.2, target.objcId(), "missing"_sel, nullptr, false);
        loop_.fastForwardBy(1);
      },
      "unrecognized selector");
  EXPECT_DEATH(std::thread([&] { schedule(0.2, target.objcId(), "setupPrefs"_sel, nullptr, false); }).join(),
               "off the main thread");
}

}  // namespace
