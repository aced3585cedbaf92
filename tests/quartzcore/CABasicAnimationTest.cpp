/*
 * Tests the animation model's timing against the platform's rules. spin() builds the pane's
 * rotation by message sends, and the tests check that the stored values come back and that a fresh
 * animation starts with duration 0, no repeats and no accumulation. Parameterised cases then give
 * an elapsed time and check both the interpolated value and whether the animation has ended, first
 * for the pane's spin, then for animations built differently.
 */
#include "platform/quartzcore/CABasicAnimation.h"

#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

// Widened from the float, so the expected angles carry the same rounding as the float toValue.
constexpr double kPi = static_cast<double>(3.1415927f);  // π as the pane hands it over

// The pane's spin: half a turn per 10 s cycle, cumulative, 1000 cycles.
objc::Strong<CABasicAnimation> spin() {
  // Built by selector rather than through the typed setters, so each property is checked along the
  // message route the pane takes.
  auto animation = objc::send<objc::Strong<CABasicAnimation>(NSString*)>(
      CABasicAnimation::objcClass(), "animationWithKeyPath:"_sel, "transform.rotation.z"_ns.get());
  objc::send<void(NSNumber*)>(animation, "setToValue:"_sel, NSNumber::numberWithFloat(3.1415927f).get());
  objc::send<void(double)>(animation, "setDuration:"_sel, 10.0);
  objc::send<void(bool)>(animation, "setCumulative:"_sel, true);
  objc::send<void(float)>(animation, "setRepeatCount:"_sel, 1000.0f);
  return animation;
}

TEST(CABasicAnimation, KeepsWhatItIsGivenAndStartsWithThePlatformDefaults) {
  auto animation = spin();
  EXPECT_EQ(objc::send<objc::Strong<NSString>()>(animation, "keyPath"_sel)->utf8(), "transform.rotation.z");
  EXPECT_EQ(objc::send<objc::Strong<NSNumber>()>(animation, "toValue"_sel)->floatValue(), 3.1415927f);
  EXPECT_EQ(objc::send<double()>(animation, "duration"_sel), 10.0);
  EXPECT_TRUE(objc::send<bool()>(animation, "isCumulative"_sel));
  EXPECT_EQ(objc::send<float()>(animation, "repeatCount"_sel), 1000.0f);
  EXPECT_FALSE(objc::send<objc::Strong<NSNumber>()>(animation, "fromValue"_sel));
  EXPECT_FALSE(animation->startTime()) << "it starts when a layer takes it";

  // A fresh animation, to show the zero duration and zero repeat count that the later cases fall
  // back on.
  auto fresh = CABasicAnimation::animationWithKeyPath("opacity"_ns.get());
  EXPECT_EQ(fresh->duration(), 0.0);
  EXPECT_FALSE(fresh->isCumulative());
  EXPECT_EQ(fresh->repeatCount(), 0.0f);
}

// An elapsed time since the start, the angle expected at it, and whether the animation has ended
// by then.
struct TimeCase : test_support::NamedCase {
  double seconds;
  double angle;
  bool finished;
};

class SpinTest : public ::testing::TestWithParam<TimeCase> {};

// The angle is completed cycles × π plus the fraction of the current cycle × π, because cumulative
// cycles add up: at 15 s, one cycle plus a half gives 1.5π.
TEST_P(SpinTest, TurnsOnceEveryTwentySecondsFor500Turns) {
  auto animation = spin();
  EXPECT_DOUBLE_EQ(animation->valueAt(GetParam().seconds), GetParam().angle);
  EXPECT_EQ(animation->isFinishedAt(GetParam().seconds), GetParam().finished);
}

// Negative times hold the start angle of 0; from 10,000 s, that is 1000 cycles × 10 s, the angle
// stays at 1000π and the animation is finished.
INSTANTIATE_TEST_SUITE_P(Times, SpinTest,
                         ::testing::Values(TimeCase{"AtTheStart", 0, 0, false},
                                           TimeCase{"BeforeTheStart", -5, 0, false},
                                           TimeCase{"HalfwayThroughTheFirstCycle", 5, kPi / 2, false},
                                           TimeCase{"EndOfTheFirstCycle", 10, kPi, false},
                                           TimeCase{"IntoTheSecondCycle", 15, 1.5 * kPi, false},
                                           TimeCase{"OneFullTurn", 20, 2 * kPi, false},
                                           TimeCase{"LastCycle", 9995, 999.5 * kPi, false},
                                           TimeCase{"JustBeforeTheEnd", 9999.999, 999.9999 * kPi, false},
                                           TimeCase{"TheEnd", 10000, 1000 * kPi, true},
                                           TimeCase{"LongAfter", 20000, 1000 * kPi, true}),
                         test_support::CaseName());

// Animations set up otherwise, asked at one moment.
struct DefaultsCase : test_support::NamedCase {
  // Changes applied before the animation is asked for its value.
  std::function<void(CABasicAnimation&)> setUp;
  double seconds;
  double value;
  bool finished;
};

class AnimationDefaultsTest : public ::testing::TestWithParam<DefaultsCase> {};

// Every case starts from a rotation to 4 with no from value, so without setUp it runs from 0 to 4.
TEST_P(AnimationDefaultsTest, FollowThePlatform) {
  auto animation = CABasicAnimation::animationWithKeyPath("transform.rotation.z"_ns.get());
  animation->setToValue(NSNumber::numberWithDouble(4).get());
  GetParam().setUp(*animation);
  EXPECT_DOUBLE_EQ(animation->valueAt(GetParam().seconds), GetParam().value);
  EXPECT_EQ(animation->isFinishedAt(GetParam().seconds), GetParam().finished);
}

// A duration of 0 counts as 0.25 s: at 0.125 s the value is halfway, 2, and at 0.25 s it is 4 and
// finished; a repeat count of 0 runs one cycle.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationDefaultsTest,
    ::testing::Values(
        DefaultsCase{"NoDurationLastsAQuarterSecond", [](CABasicAnimation&) {}, 0.125, 2, false},
        DefaultsCase{"NoDurationEndsAfterAQuarterSecond", [](CABasicAnimation&) {}, 0.25, 4, true},
        DefaultsCase{"NoRepeatCountRunsOneCycle", [](CABasicAnimation& a) { a.setDuration(2); }, 2, 4, true},
        DefaultsCase{"NotCumulativeStartsEachCycleAfresh",
                     [](CABasicAnimation& a) {
                       // Without accumulation the second cycle starts again from 0, so at 3 s,
                       // halfway through it, the value is 2, not 6.
                       a.setDuration(2);
                       a.setRepeatCount(3);
                     },
                     3, 2, false},
        DefaultsCase{"NotCumulativeEndsAtTheToValue",
                     [](CABasicAnimation& a) {
                       // After three 2 s cycles, at 6 s, the value rests at the toValue 4.
                       a.setDuration(2);
                       a.setRepeatCount(3);
                     },
                     6, 4, true},
        DefaultsCase{"FractionalRepeatCoversPartOfALastCycle",
                     [](CABasicAnimation& a) {
                       // 2.5 cycles × 2 s end at 5 s, and accumulation gives 2.5 × 4 = 10 there.
                       a.setDuration(2);
                       a.setRepeatCount(2.5f);
                       a.setCumulative(true);
                     },
                     5, 10, true},
        DefaultsCase{"InfiniteRepeatNeverEnds",
                     [](CABasicAnimation& a) {
                       // At 2e6 s, one million cycles of +4 give 4e6, and an infinite count never
                       // finishes.
                       a.setDuration(2);
                       a.setRepeatCount(std::numeric_limits<float>::infinity());
                       a.setCumulative(true);
                     },
                     2e6, 4e6, false},
        DefaultsCase{"FromValueIsWhereEachCycleStarts",
                     [](CABasicAnimation& a) {
                       // Each cycle adds to − from = 3, starting at 1: the second cycle begins at
                       // 4 and is halfway at 3 s, giving 5.5.
                       a.setDuration(2);
                       a.setRepeatCount(2);
                       a.setCumulative(true);
                       a.setFromValue(NSNumber::numberWithDouble(1).get());
                     },
                     3, 5.5, false},
        DefaultsCase{"NoToValueGoesToTheLayersValue",
                     [](CABasicAnimation& a) {
                       // With no toValue the animation heads for the layer's value, 0 here:
                       // halfway from 1 at 1 s gives 0.5.
                       a.setDuration(2);
                       a.setToValue(nullptr);
                       a.setFromValue(NSNumber::numberWithDouble(1).get());
                     },
                     1, 0.5, false}),
    test_support::CaseName());

}  // namespace
