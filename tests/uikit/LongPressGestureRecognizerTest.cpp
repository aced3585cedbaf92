/*
 * Tests the long-press recognizer on a full-screen view, with simulated touches and time advanced
 * on the main run loop. PressTarget records the state of each action it gets and can disable its
 * recognizer from within the Began action; running and nested show whether an action ever arrives
 * inside another. The fixture sets a 0.7 second minimum and attaches the recognizer before each
 * test. The tests cover the duration threshold, the movement allowance, changes after beginning,
 * disabling at each stage, and that neither the target nor a removed recognizer is kept alive.
 */
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIView.h"

#include "platform/device/Clock.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;

namespace {

// Records the state of every action it receives. With disableOnBegan it
// does what a save sheet's handler does: disables the recognizer that began.
class PressTarget : public NSObject {
  OBJC_CLASS(PressTarget);
  PressTarget() = default;

  void handleLongPress(UIGestureRecognizer* sender) {
    // Latches true if this call starts while an earlier one has not yet returned.
    nested = nested || running;
    running = true;
    states.push_back(sender->state());
    // Disables from inside the action; the cancellation this causes must arrive only after the
    // action returns.
    if (disableOnBegan && sender->state() == UIGestureRecognizerStateBegan) {
      objc::send<void(bool)>(sender, "setEnabled:"_sel, false);
    }
    running = false;
  }
  void ping() { ++pings; }

  std::vector<long> states;
  bool disableOnBegan = false;
  bool running = false;
  bool nested = false;  // an action arrived while another was running
  int pings = 0;
};

Class PressTarget::objcClass() {
  static Class cls = objc::ClassBuilder<PressTarget, NSObject>("PressTarget")
                         .method<&PressTarget::handleLongPress>("handleLongPress:")
                         .method<&PressTarget::ping>("ping")
                         .build();
  return cls;
}

class LongPressTest : public ::testing::Test {
 protected:
  LongPressTest()
      : target_(objc::make<PressTarget>()),
        view_(objc::make<UIView>(CGRectMake(0, 0, 375, 667))),
        press_(objc::make<UILongPressGestureRecognizer>(target_->self(), "handleLongPress:"_sel)) {
    // Replaces the 0.5 second default that the first test checks on a fresh recognizer.
    press_->setMinimumPressDuration(0.7);
    view_->addGestureRecognizer(press_.get());
  }

  // Advances simulated time on the main run loop, so waits take no real time.
  static void wait(double seconds) { device::RunLoop::main().fastForwardBy(seconds); }

  test_support::DeviceEnvironment env_;
  objc::Strong<PressTarget> target_;
  objc::Strong<UIView> view_;
  objc::Strong<UILongPressGestureRecognizer> press_;
};

using States = std::vector<long>;

TEST_F(LongPressTest, StartsWithThePlatformDefaults) {
  auto fresh = objc::make<UILongPressGestureRecognizer>(nullptr, "handleLongPress:"_sel);
  // The defaults are half a second, 10 points of movement, enabled, in Possible, and attached to
  // no view.
  EXPECT_EQ(objc::send<double()>(fresh, "minimumPressDuration"_sel), 0.5);
  EXPECT_EQ(objc::send<CGFloat()>(fresh, "allowableMovement"_sel), 10);
  EXPECT_TRUE(objc::send<bool()>(fresh, "isEnabled"_sel));
  EXPECT_EQ(objc::send<long()>(fresh, "state"_sel), UIGestureRecognizerStatePossible);
  EXPECT_FALSE(fresh->view());
}

struct HoldCase : test_support::NamedCase {
  double held;
  States states;
};

class HoldTest : public LongPressTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, BeginsOnlyOnceTheMinimumDurationHasPassed) {
  view_->touchDown({100, 100});
  // The threshold is inclusive: 0.69 seconds sends nothing, while exactly 0.7 sends Began and, on
  // release, Ended.
  wait(GetParam().held);
  view_->touchUp();
  wait(1);
  EXPECT_EQ(target_->states, GetParam().states);
  // After release and a second's wait the recognizer is back in Possible either way.
  EXPECT_EQ(press_->state(), UIGestureRecognizerStatePossible);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, HoldTest,
    ::testing::Values(HoldCase{"Short", 0.69, {}},
                      HoldCase{"Exact", 0.7, {UIGestureRecognizerStateBegan, UIGestureRecognizerStateEnded}}),
    test_support::CaseName());

struct MoveCase : test_support::NamedCase {
  CGPoint to;
  States states;
};

class MoveTest : public LongPressTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, MovingTooFarBeforeItBeginsFailsThePress) {
  view_->touchDown({100, 100});
  // Moved before the 0.7 seconds have passed.
  wait(0.3);
  view_->touchMove(GetParam().to);
  wait(1);
  view_->touchUp();
  EXPECT_EQ(target_->states, GetParam().states);
}

// From (100, 100), the point (106, 108) is exactly 10 points away, since 6² + 8² = 100, and the
// press still begins. (107, 108) is √113 away, about 10.6, and the press fails with no action at
// all.
INSTANTIATE_TEST_SUITE_P(
    Distances, MoveTest,
    ::testing::Values(MoveCase{"WithinTenPoints", {106, 108}, {UIGestureRecognizerStateBegan, UIGestureRecognizerStateEnded}},
                      MoveCase{"BeyondTenPoints", {107, 108}, {}}),
    test_support::CaseName());

TEST_F(LongPressTest, MovesAfterItBeganAreChangesWhateverTheDistance) {
  view_->touchDown({100, 100});
  wait(0.7);
  // Once the press has begun, every move sends Changed, even one of several hundred points.
  view_->touchMove({300, 500});
  view_->touchMove({310, 500});
  EXPECT_EQ(press_->state(), UIGestureRecognizerStateChanged);
  view_->touchUp();
  EXPECT_EQ(target_->states, (States{UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
                                     UIGestureRecognizerStateChanged, UIGestureRecognizerStateEnded}));
}

TEST_F(LongPressTest, DisablingDuringAPressSendsOneCancelledActionAtTheNextTurn) {
  view_->touchDown({100, 100});
  wait(0.7);
  press_->setEnabled(false);
  // The state changes at once, but the Cancelled action waits for the next run-loop turn.
  EXPECT_EQ(press_->state(), UIGestureRecognizerStateCancelled);
  EXPECT_EQ(target_->states, States{UIGestureRecognizerStateBegan});

  device::RunLoop::main().runOnce();
  EXPECT_EQ(target_->states, (States{UIGestureRecognizerStateBegan, UIGestureRecognizerStateCancelled}));
  view_->touchMove({120, 100});
  view_->touchUp();
  wait(1);
  // After cancelling, the same touch's move and release send nothing.
  EXPECT_EQ(target_->states.size(), 2u) << "the ended press sends nothing more";
  EXPECT_EQ(press_->state(), UIGestureRecognizerStatePossible);
}

TEST_F(LongPressTest, AnActionThatDisablesItsRecognizerGetsTheCancellationAfterItReturns) {
  target_->disableOnBegan = true;
  view_->touchDown({100, 100});
  wait(0.7);
  // Both actions arrive within the wait, with the cancellation coming after the Began action
  // returned. So nested stays false and the recognizer stays disabled.
  EXPECT_EQ(target_->states, (States{UIGestureRecognizerStateBegan, UIGestureRecognizerStateCancelled}));
  EXPECT_FALSE(target_->nested);
  EXPECT_FALSE(press_->isEnabled());
}

TEST_F(LongPressTest, DisablingBeforeThePressBeganSendsNothing) {
  view_->touchDown({100, 100});
  wait(0.3);
  // Disabled before Began, so nothing is owed, and re-enabling mid-touch does not revive that
  // touch.
  press_->setEnabled(false);
  wait(1);
  press_->setEnabled(true);
  view_->touchUp();
  wait(1);
  EXPECT_TRUE(target_->states.empty());
}

TEST_F(LongPressTest, ADisabledRecognizerIgnoresTouchesUntilEnabledAgain) {
  press_->setEnabled(false);
  view_->touchDown({100, 100});
  // A disabled recognizer schedules no timer for the touch.
  EXPECT_EQ(device::RunLoop::main().pendingTimers(), 0u);
  wait(1);
  view_->touchUp();
  EXPECT_TRUE(target_->states.empty());

  press_->setEnabled(true);
  view_->touchDown({100, 100});
  wait(0.7);
  EXPECT_EQ(target_->states, States{UIGestureRecognizerStateBegan});
}

TEST_F(LongPressTest, TheTargetIsNotKeptAliveByItsRecognizer) {
  objc::Weak<PressTarget> weakTarget = target_;
  // The recognizer holds its target weakly, and the press still runs through its states with no
  // one to tell.
  target_ = nullptr;
  EXPECT_FALSE(weakTarget.lock());
  view_->touchDown({100, 100});
  wait(0.7);
  view_->touchUp();
  EXPECT_EQ(press_->state(), UIGestureRecognizerStatePossible);
}

TEST_F(LongPressTest, AnActionWithoutArgumentsIsSentWithNone) {
  auto pinging = objc::make<UILongPressGestureRecognizer>(target_->self(), "ping"_sel);
  view_->addGestureRecognizer(pinging.get());
  view_->touchDown({100, 100});
  // The second recognizer keeps the 0.5 default, so it begins here while press_ at 0.7 does not.
  // Began and Ended each ping once, giving 2.
  wait(0.5);
  view_->touchUp();
  EXPECT_EQ(target_->pings, 2);
}

TEST_F(LongPressTest, ARecognizerThatGoesAwayMidPressRecognizesNothing) {
  objc::Weak<UILongPressGestureRecognizer> weakPress = press_;
  view_->touchDown({100, 100});
  // Removed and released while the touch is down. The weak check shows nothing else kept it, and
  // no action follows from its pending press.
  view_->removeGestureRecognizer(press_.get());
  press_ = nullptr;
  EXPECT_FALSE(weakPress.lock());
  wait(1);
  EXPECT_TRUE(target_->states.empty());
}

}  // namespace
