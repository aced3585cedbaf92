/*
 * Registers NSTimer and supports one-shot timers on the main run loop. Scheduling checks its
 * preconditions, keeps a retained target and userInfo in the timer, and has the run loop call fire
 * after the interval. The scheduled closure holds a strong reference to the timer, keeping it
 * alive after the caller drops it. Both fire and invalidate clear target_, so a later invalidate
 * returns early.
 */
#include "platform/foundation/NSTimer.h"

#include "platform/device/MainThread.h"
#include "platform/objc/Action.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

namespace {
constexpr const char* kScheduleSelector = "scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:";
}

Class NSTimer::objcClass() {
  static Class cls = objc::ClassBuilder<NSTimer, NSObject>("NSTimer")
                         .classMethod<&NSTimer::scheduledTimerWithTimeInterval>(kScheduleSelector)
                         .method<&NSTimer::invalidate>("invalidate")
                         .method<&NSTimer::isValid>("isValid")
                         .method<&NSTimer::userInfo>("userInfo")
                         .method<&NSTimer::timeInterval>("timeInterval")
                         .build();
  return cls;
}

objc::Strong<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, id target, SEL selector, id userInfo,
                                                              bool repeats) {
  // Each of these three failures stops the program instead of returning nil.
  if (repeats) objc::fatal("+[NSTimer %s]: repeating timers are not supported on this device", kScheduleSelector);
  if (!device::isMainThread()) objc::fatal("+[NSTimer %s]: called off the main thread", kScheduleSelector);
  if (!target || !selector) objc::fatal("+[NSTimer %s]: a timer needs a target and a selector", kScheduleSelector);
  auto timer = objc::make<NSTimer>(interval, objc::retain(reinterpret_cast<NSObject*>(target)), selector,
                                   objc::retain(reinterpret_cast<NSObject*>(userInfo)));
  timer->timer_ = device::RunLoop::main().schedule(interval, [timer] { timer->fire(); });
  return timer;
}

void NSTimer::invalidate() {
  if (!target_) return;
  target_ = nullptr;
  device::RunLoop::main().cancel(timer_);  // last: may drop the final reference to this timer
}

void NSTimer::fire() {
  // Moving target_ out clears it before the action runs, so an invalidate from inside the action
  // returns early; the local copy keeps the target alive through the call.
  objc::Strong<NSObject> target = std::move(target_);
  objc::sendAction(target.get(), selector_, this);
}
