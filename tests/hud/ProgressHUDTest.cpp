/*
 * Tests the ProgressHUD overlay: showing it over a view through both the selector and the C++
 * call, the fade in and out measured against kFadeDuration by fast-forwarding the main run loop,
 * each label text logged as an "overlay" event, and removal logged once as "overlay-hidden"
 * carrying the last label. Each test gets a fresh DeviceEnvironment, whose event log lines()
 * flattens, and a view that already holds one subview. That lets a test check that the overlay
 * lands on top, and that removal brings the count back to one.
 */
#include "platform/hud/ProgressHUD.h"

#include "platform/device/Clock.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSString.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

class ProgressHUDTest : public ::testing::Test {
 protected:
  // The view sits at y 20, so an overlay frame at 0,0 shows the overlay takes the view's bounds,
  // not its frame. The existing subview lets "on top" be checked.
  ProgressHUDTest() : view_(objc::make<UIView>(CGRectMake(0, 20, 375, 647))) {
    view_->addSubview(objc::make<UIView>().get());
  }

  // Every event in the order logged, as "kind: text".
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& e : env_.events().events()) out.push_back(e.kind + ": " + e.text);
    return out;
  }

  test_support::DeviceEnvironment env_;
  objc::Strong<UIView> view_;
};

TEST_F(ProgressHUDTest, ShowsANewOverlayOnTopOfTheViewCoveringIt) {
  // Calling through the selector checks that the class method is reachable by its Objective-C
  // name.
  auto overlay = objc::send<objc::Strong<ProgressHUD>(UIView*, bool)>(
      ProgressHUD::objcClass(), "showHUDAddedTo:animated:"_sel, view_.get(), true);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(view_->subviews().back(), overlay);
  EXPECT_EQ(overlay->frame(), CGRectMake(0, 0, 375, 647));
  // Each call makes a new overlay, and a null view yields no overlay.
  EXPECT_NE(ProgressHUD::showHUDAddedTo(view_.get(), false), overlay);
  EXPECT_FALSE(ProgressHUD::showHUDAddedTo(nullptr, true));
}

TEST_F(ProgressHUDTest, AnimatedShowingFadesInUnanimatedIsThereAtOnce) {
  auto faded = ProgressHUD::showHUDAddedTo(view_.get(), true);
  auto atOnce = ProgressHUD::showHUDAddedTo(view_.get(), false);
  EXPECT_EQ(faded->alpha(), 0.0);
  EXPECT_EQ(atOnce->alpha(), 1.0);
  // Half the fade duration puts alpha strictly between 0 and 1; the second half brings it to
  // exactly 1.
  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration / 2);
  EXPECT_GT(faded->alpha(), 0.0);
  EXPECT_LT(faded->alpha(), 1.0);
  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration / 2);
  EXPECT_EQ(faded->alpha(), 1.0);
  EXPECT_EQ(atOnce->alpha(), 1.0);
}

TEST_F(ProgressHUDTest, HidingDuringTheFadeInFadesOutFromWhereItGot) {
  auto overlay = ProgressHUD::showHUDAddedTo(view_.get(), true);
  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration / 2);
  double reached = overlay->alpha();
  // Hiding mid-fade starts the fade out from the alpha reached so far, not from 1. After a full
  // duration the overlay is removed and hidden once.
  overlay->hide(true);
  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration / 4);
  EXPECT_LT(overlay->alpha(), reached);
  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration);
  EXPECT_EQ(overlay->alpha(), 0.0);
  EXPECT_FALSE(overlay->superview());
  EXPECT_EQ(env_.events().texts("overlay-hidden").size(), 1u);
}

// The same text set twice is logged twice; null logs an empty text and labelText reads back null.
TEST_F(ProgressHUDTest, EverySetTextIsShown) {
  auto overlay = ProgressHUD::showHUDAddedTo(view_.get(), true);
  objc::send<void(NSString*)>(overlay, "setLabelText:"_sel, "Downloading"_ns.get());
  overlay->setLabelText("Downloading"_ns.get());
  overlay->setLabelText(nullptr);
  EXPECT_FALSE(overlay->labelText());
  EXPECT_EQ(lines(), (std::vector<std::string>{"overlay: Downloading", "overlay: Downloading", "overlay: "}));
}

TEST_F(ProgressHUDTest, AnimatedHidingFadesOutThenRemovesTheOverlay) {
  auto overlay = ProgressHUD::showHUDAddedTo(view_.get(), false);
  overlay->setLabelText("DONE!"_ns.get());
  // Hiding twice, once through the selector, still logs a single "overlay-hidden".
  objc::send<void(bool)>(overlay, "hide:"_sel, true);
  overlay->hide(true);

  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration / 2);
  EXPECT_GT(overlay->alpha(), 0.0);
  EXPECT_LT(overlay->alpha(), 1.0);
  EXPECT_EQ(overlay->superview(), view_);

  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration / 2);
  EXPECT_EQ(overlay->alpha(), 0.0);
  EXPECT_FALSE(overlay->superview());
  EXPECT_EQ(view_->subviews().size(), 1u);
  EXPECT_EQ(lines(), (std::vector<std::string>{"overlay: DONE!", "overlay-hidden: DONE!"}));
}

TEST_F(ProgressHUDTest, UnanimatedHidingRemovesAtOnceAndEndsAFade) {
  auto overlay = ProgressHUD::showHUDAddedTo(view_.get(), true);
  overlay->setLabelText("Saving"_ns.get());
  overlay->hide(true);
  // An unanimated hide during a fade removes the overlay at once, and the ended fade logs no
  // second hiding.
  overlay->hide(false);
  EXPECT_FALSE(overlay->superview());
  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration);
  EXPECT_EQ(env_.events().texts("overlay-hidden"), std::vector<std::string>{"Saving"});
}

// Neither the test nor the view holds the overlay; the running fade alone keeps it alive until the
// fade ends, and it logs its empty label when hidden.
TEST_F(ProgressHUDTest, TheFadeKeepsTheOverlayAliveWhenNothingElseDoes) {
  objc::Weak<ProgressHUD> weak;
  {
    auto overlay = ProgressHUD::showHUDAddedTo(view_.get(), true);
    weak = overlay;
    overlay->hide(true);
  }
  view_ = nullptr;
  ASSERT_TRUE(weak.lock());
  device::RunLoop::main().fastForwardBy(ProgressHUD::kFadeDuration);
  EXPECT_FALSE(weak.lock());
  EXPECT_EQ(env_.events().texts("overlay-hidden"), std::vector<std::string>{""});
}

}  // namespace
