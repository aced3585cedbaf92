/*
 * Registers the animation with the runtime and computes its timeline. Setters only store values.
 * The layer stamps `startTime_` through `start` when it takes the animation, and `valueAt` and
 * `isFinishedAt` turn elapsed seconds into a value or a finished test. Both use `cycleDuration`
 * and `cycles`, which put the default in place of a non-positive duration or repeat count. Public
 * entry points check the main thread, while the two private helpers do not.
 */
#include "platform/quartzcore/CABasicAnimation.h"

#include "platform/device/MainThread.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

#include <algorithm>
#include <cmath>

Class CABasicAnimation::objcClass() {
  // A function-local static, so the class is built once, on the first call.
  static Class cls = objc::ClassBuilder<CABasicAnimation, NSObject>("CABasicAnimation")
                         .classMethod<&CABasicAnimation::animationWithKeyPath>("animationWithKeyPath:")
                         .method<&CABasicAnimation::keyPath>("keyPath")
                         .method<&CABasicAnimation::fromValue>("fromValue")
                         .method<&CABasicAnimation::setFromValue>("setFromValue:")
                         .method<&CABasicAnimation::toValue>("toValue")
                         .method<&CABasicAnimation::setToValue>("setToValue:")
                         .method<&CABasicAnimation::duration>("duration")
                         .method<&CABasicAnimation::setDuration>("setDuration:")
                         .method<&CABasicAnimation::isCumulative>("isCumulative")
                         .method<&CABasicAnimation::setCumulative>("setCumulative:")
                         .method<&CABasicAnimation::repeatCount>("repeatCount")
                         .method<&CABasicAnimation::setRepeatCount>("setRepeatCount:")
                         .build();
  return cls;
}

namespace {

// Layers keep no values of their own, so every property reads as 0.
constexpr double kLayerValue = 0.0;

}  // namespace

objc::Strong<CABasicAnimation> CABasicAnimation::animationWithKeyPath(NSString* keyPath) {
  device::checkMainThread();
  // The key path is retained as given; a nil key path is accepted.
  return objc::make<CABasicAnimation>(objc::retain(keyPath));
}

objc::Strong<NSString> CABasicAnimation::keyPath() const {
  device::checkMainThread();
  return keyPath_;
}

objc::Strong<NSNumber> CABasicAnimation::fromValue() const {
  device::checkMainThread();
  return fromValue_;
}

void CABasicAnimation::setFromValue(NSNumber* value) {
  device::checkMainThread();
  fromValue_ = objc::retain(value);
}

objc::Strong<NSNumber> CABasicAnimation::toValue() const {
  device::checkMainThread();
  return toValue_;
}

void CABasicAnimation::setToValue(NSNumber* value) {
  device::checkMainThread();
  toValue_ = objc::retain(value);
}

double CABasicAnimation::duration() const {
  device::checkMainThread();
  return duration_;
}

void CABasicAnimation::setDuration(double duration) {
  device::checkMainThread();
  duration_ = duration;
}

bool CABasicAnimation::isCumulative() const {
  device::checkMainThread();
  return cumulative_;
}

void CABasicAnimation::setCumulative(bool cumulative) {
  device::checkMainThread();
  cumulative_ = cumulative;
}

float CABasicAnimation::repeatCount() const {
  device::checkMainThread();
  return repeatCount_;
}

void CABasicAnimation::setRepeatCount(float count) {
  device::checkMainThread();
  repeatCount_ = count;
}

std::optional<double> CABasicAnimation::startTime() const {
  device::checkMainThread();
  return startTime_;
}

// Any non-positive duration uses `kDefaultDuration`, so 0 gives 0.25 s.
double CABasicAnimation::cycleDuration() const { return duration_ > 0 ? duration_ : kDefaultDuration; }

// A non-positive count means one cycle; 2.5 gives two and a half cycles, and an infinite count
// gives infinite cycles.
double CABasicAnimation::cycles() const { return repeatCount_ > 0 ? static_cast<double>(repeatCount_) : 1.0; }

double CABasicAnimation::valueAt(double secondsSinceStart) const {
  device::checkMainThread();
  // A missing from or to value falls back to `kLayerValue`, so with only toValue π set the span is
  // π.
  double from = fromValue_ ? fromValue_->doubleValue() : kLayerValue;
  double to = toValue_ ? toValue_->doubleValue() : kLayerValue;
  double span = to - from;
  double total = cycles();
  // Where the animation stands, counted in cycles: cycle `k`, `fraction` into it.
  double position = std::clamp(secondsSinceStart / cycleDuration(), 0.0, total);
  double k = std::floor(position);
  double fraction = position - k;
  // With repeat count 2 and duration 1, t = 5 clamps to 2, giving k = 2 and fraction 0, which
  // becomes k = 1 and fraction 1: the to value, or from + 2·span when cumulative. A fractional
  // total such as 2.5 never needs this.
  if (k > 0 && fraction == 0 && position == total) {
    // At the very end the last cycle has run to its end, not the next one begun.
    k -= 1;
    fraction = 1;
  }
  return from + span * fraction + (cumulative_ ? span * k : 0.0);
}

bool CABasicAnimation::isFinishedAt(double secondsSinceStart) const {
  device::checkMainThread();
  // With infinite cycles the product is infinite, so the animation never finishes.
  return secondsSinceStart >= cycleDuration() * cycles();
}
