/*
 * Tests how a layer holds its animations on the device clock, which each test first sets to 500 s.
 * Adding an animation stamps its start time from the clock. The layer keeps the animation, returns
 * it by key and lists its keys, replaces an animation added under a key already in use, and drops
 * a finished one, releasing it.
 */
#include "platform/quartzcore/CALayer.h"

#include "platform/device/Clock.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

// A cumulative half turn per cycle; duration × repeatCount is the whole run, so turn(10, 1000)
// lasts 10,000 s.
objc::Strong<CABasicAnimation> turn(double duration, float repeatCount) {
  auto animation = CABasicAnimation::animationWithKeyPath("transform.rotation.z"_ns.get());
  animation->setToValue(NSNumber::numberWithFloat(3.1415927f).get());
  animation->setDuration(duration);
  animation->setCumulative(true);
  animation->setRepeatCount(repeatCount);
  return animation;
}

std::vector<std::string> keysOf(CALayer& layer) {
  std::vector<std::string> keys;
  // animationKeys returns nothing while no keyed animation runs, which turns into an empty list
  // here.
  if (auto array = objc::send<objc::Strong<NSArray>()>(&layer, "animationKeys"_sel)) {
    for (const auto& key : array->items()) keys.push_back(objc::as<NSString>(key->self())->utf8());
  }
  return keys;
}

class CALayerTest : public ::testing::Test {
 protected:
  CALayerTest() { env_.clock().setNow(500); }

  test_support::DeviceEnvironment env_;
  objc::Strong<CALayer> layer_ = objc::make<CALayer>();
};

TEST_F(CALayerTest, TheSpinStartsWhenAddedAndEndsAfter10000Seconds) {
  auto spin = turn(10, 1000);
  objc::Weak<CABasicAnimation> weak = spin;
  objc::send<void(CABasicAnimation*, NSString*)>(layer_, "addAnimation:forKey:"_sel, spin.get(),
                                                 "rotationAnimation"_ns.get());
  ASSERT_EQ(spin->startTime(), 500.0);
  // Elapsed time is the clock minus the stamped start, the same measure the animation's own tests
  // use.
  auto angleNow = [&] { return spin->valueAt(env_.clock().now() - *spin->startTime()); };

  env_.clock().advance(10);
  EXPECT_DOUBLE_EQ(angleNow(), static_cast<double>(3.1415927f));
  env_.clock().advance(10);
  EXPECT_DOUBLE_EQ(angleNow(), 2 * static_cast<double>(3.1415927f)) << "one full turn every 20 s";
  EXPECT_EQ(objc::send<objc::Strong<CABasicAnimation>(NSString*)>(layer_, "animationForKey:"_sel,
                                                                   "rotationAnimation"_ns.get()),
            spin);

  // 9979.5 more seconds make 9999.5 elapsed, half a second short of the end, so the spin is still
  // there; the next 0.5 s reaches 10,000.
  env_.clock().advance(9979.5);
  EXPECT_EQ(layer_->animationForKey("rotationAnimation"_ns.get()), spin);
  env_.clock().advance(0.5);
  EXPECT_TRUE(spin->isFinishedAt(env_.clock().now() - *spin->startTime()));
  EXPECT_FALSE(layer_->animationForKey("rotationAnimation"_ns.get())) << "removed once finished";
  EXPECT_TRUE(keysOf(*layer_).empty());
  spin = nullptr;
  EXPECT_FALSE(weak.lock()) << "the layer let go of it";
}

TEST_F(CALayerTest, AnAnimationUnderAKeyInUseReplacesTheOldOneAndStartsAfresh) {
  auto first = turn(10, 1000);
  objc::Weak<CABasicAnimation> weakFirst = first;
  layer_->addAnimation(first.get(), "rotationAnimation"_ns.get());
  // A second key, so the replacement can be seen to leave other keys alone.
  layer_->addAnimation(turn(1, 5).get(), "fade"_ns.get());
  first = nullptr;
  EXPECT_TRUE(weakFirst.lock()) << "the layer holds its animations";

  env_.clock().advance(3);
  auto second = turn(10, 1000);
  layer_->addAnimation(second.get(), "rotationAnimation"_ns.get());
  EXPECT_FALSE(weakFirst.lock());
  EXPECT_EQ(layer_->animationForKey("rotationAnimation"_ns.get()), second);
  // 503 = the 500 s start + 3 s advanced: the replacement gets a fresh start time.
  EXPECT_EQ(second->startTime(), 503.0);
  EXPECT_EQ(keysOf(*layer_), (std::vector<std::string>{"fade", "rotationAnimation"}));
}

TEST_F(CALayerTest, AnAnimationWithoutAKeyRunsButNoKeyFindsIt) {
  EXPECT_FALSE(objc::send<objc::Strong<NSArray>()>(layer_, "animationKeys"_sel)) << "none while none run";
  auto anonymous = turn(10, 1);
  objc::Weak<CABasicAnimation> weak = anonymous;
  // Added with a nil key, the animation is still held but is neither listed nor found; a nil
  // animation under a key adds no key at all.
  layer_->addAnimation(anonymous.get(), nullptr);
  layer_->addAnimation(nullptr, "nothing"_ns.get());
  anonymous = nullptr;
  EXPECT_TRUE(weak.lock());
  EXPECT_FALSE(layer_->animationForKey(nullptr));
  EXPECT_TRUE(keysOf(*layer_).empty());

  env_.clock().advance(10);
  // The keys are asked for once the single 10 s cycle is over, and after that the finished
  // animation is no longer held.
  layer_->animationKeys();
  EXPECT_FALSE(weak.lock()) << "it too goes once finished";
}

}  // namespace
