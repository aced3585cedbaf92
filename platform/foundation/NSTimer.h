#pragma once
// One-shot timers on the main run loop.
//
//   objc::send<objc::Strong<NSTimer>(double, id, SEL, id, bool)>(
//       NSTimer::objcClass(), "scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:"_sel,
//       0.2, objc::toId(controller), "setupPrefs"_sel, nullptr, false);
//
// The timer fires once, on the main thread, when device::RunLoop::main() reaches its
// deadline on the device clock. It holds its target strongly until it fires
// or is invalidated (its user info for its own life), then sends the
// selector to the target through the runtime: with the timer as the one
// argument when the method is "v@:@", with none when it is "v@:". Any other
// method type, a target that does not answer the selector, repeats:YES
// (nothing on this device repeats a timer) and scheduling off the main
// thread are fatal errors.

#include "platform/device/RunLoop.h"
#include "platform/objc/Object.h"

class NSTimer : public NSObject {
  OBJC_CLASS(NSTimer);

  NSTimer(double interval, objc::Strong<NSObject> target, SEL selector, objc::Strong<NSObject> userInfo)
      : interval_(interval), target_(std::move(target)), selector_(selector), userInfo_(std::move(userInfo)) {}

  static objc::Strong<NSTimer> scheduledTimerWithTimeInterval(double interval, id target, SEL selector, id userInfo,
                                                              bool repeats);

  // Stops a timer that has not fired and lets go of its target. Main thread.
  void invalidate();
  [[nodiscard]] bool isValid() const { return target_ != nullptr; }
  objc::Strong<NSObject> userInfo() const { return userInfo_; }
  [[nodiscard]] double timeInterval() const { return interval_; }

 private:
  void fire();

  double interval_;
  objc::Strong<NSObject> target_;  // none once fired or invalidated
  SEL selector_;
  objc::Strong<NSObject> userInfo_;
  device::RunLoop::TimerId timer_ = 0;
};
