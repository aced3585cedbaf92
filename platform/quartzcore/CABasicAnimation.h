#pragma once
// An animation of one layer property from one value to another.
//
//   auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z"_ns.get());
//   spin->setToValue(NSNumber::numberWithFloat(3.1415927f).get());
//   spin->setDuration(10);
//   spin->setCumulative(true);
//   spin->setRepeatCount(1000);
//   layer->addAnimation(spin.get(), "rotationAnimation"_ns.get());   // starts now
//   spin->valueAt(20.0)   // 2π: the angle 20 s after it started
//
// The animation starts when it is added to a layer, at the device clock's
// time then. Its value over time, with the platform's defaults for what is
// not set (timing is linear for our purposes):
//   1. From value: fromValue, else the layer's own value of the property,
//      which is 0 here (layers keep no property values). To value: toValue,
//      else that same layer value.
//   2. One cycle lasts `duration`, or 0.25 s when the duration is 0, and runs
//      linearly from the from value to the to value.
//   3. repeatCount cycles run one after the other (0 means one cycle); a
//      fractional count covers that fraction of a last cycle; an infinite
//      one never ends.
//   4. Cumulative: cycle k (0-based) runs from from + k·(to − from) to
//      from + (k+1)·(to − from), so the value keeps growing. Otherwise each
//      cycle starts again at the from value.
//   5. Once every cycle has run the animation has finished, and its value
//      stays where the last cycle ended.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Object.h"

#include <optional>

class CABasicAnimation : public NSObject {
  OBJC_CLASS(CABasicAnimation);

  static constexpr double kDefaultDuration = 0.25;

  explicit CABasicAnimation(objc::Strong<NSString> keyPath) : keyPath_(std::move(keyPath)) {}

  static objc::Strong<CABasicAnimation> animationWithKeyPath(NSString* keyPath);

  objc::Strong<NSString> keyPath() const;
  objc::Strong<NSNumber> fromValue() const;
  void setFromValue(NSNumber* value);
  objc::Strong<NSNumber> toValue() const;
  void setToValue(NSNumber* value);
  double duration() const;
  void setDuration(double duration);
  bool isCumulative() const;
  void setCumulative(bool cumulative);
  float repeatCount() const;
  void setRepeatCount(float count);

  // The device clock's time when a layer last took the animation; none before.
  [[nodiscard]] std::optional<double> startTime() const;
  // The property's value `secondsSinceStart` after the start (the from value
  // before it).
  [[nodiscard]] double valueAt(double secondsSinceStart) const;
  [[nodiscard]] bool isFinishedAt(double secondsSinceStart) const;

 private:
  friend class CALayer;
  void start(double now) { startTime_ = now; }
  [[nodiscard]] double cycleDuration() const;
  [[nodiscard]] double cycles() const;

  objc::Strong<NSString> keyPath_;
  objc::Strong<NSNumber> fromValue_;
  objc::Strong<NSNumber> toValue_;
  double duration_ = 0;
  bool cumulative_ = false;
  float repeatCount_ = 0;
  std::optional<double> startTime_;
};
