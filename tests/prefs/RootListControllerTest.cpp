// The pane as a whole: title and share button, colours, the deferred rows,
// the spinning background logo.
#include "tests/prefs/PaneFixture.h"

#include "platform/foundation/NSNumber.h"
#include "platform/objc/Send.h"
#include "platform/quartzcore/CABasicAnimation.h"
#include "platform/quartzcore/CALayer.h"
#include "platform/social/SLComposeViewController.h"
#include "platform/substrate/substrate.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"

#include <objc/runtime.h>

using namespace objc::literals;
using namespace foundation::literals;

namespace test_prefs {
namespace {

class RootListController : public PaneFixture {
 protected:
  // The pane's logo is read back as the table's background view, and a new one is fetched on each
  // call.
  objc::Strong<UIImageView> logo() {
    return objc::retain(objc::as<UIImageView>(pane_->table()->backgroundView().objcId()));
  }
  static objc::Strong<CABasicAnimation> spinOf(UIView* view) {
    // The pane adds its spin under the key rotationAnimation, so it is read back from the view's
    // layer under that key.
    return view->layer()->animationForKey("rotationAnimation"_ns.get());
  }
  // Calls the pane's specifiers method by message, so a test can make extra requests and see what
  // each one returns at that moment.
  objc::Strong<NSArray> askForRows() { return objc::send<objc::Strong<NSArray>()>(pane_, "specifiers"_sel); }
};

TEST_F(RootListController, InitSetsTheTitleAndABorderedShareButton) {
  auto& pane = open();
  EXPECT_EQ(textOf(pane.title()), "TessalyKlipo");
  auto button = pane.navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->style(), UIBarButtonItemStyleBordered);
  EXPECT_EQ(button->target().get(), static_cast<NSObject*>(&pane));
  EXPECT_EQ(button->action(), "share:"_sel);
  ASSERT_TRUE(button->image());
  EXPECT_EQ(button->image()->path(), "/Library/PreferenceBundles/TessalyPrefs.bundle/share.png");
}

TEST_F(RootListController, WithoutTheImageTheShareButtonStillShares) {
  install({.bundleImages = false});
  auto& pane = open();
  auto button = pane.navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->image());
  EXPECT_FALSE(logo()->image());
  button->tap();
  // One second of run loop lets the share action present its sheet before the recorded events are
  // read.
  device::RunLoop::main().fastForwardBy(1.0);
  EXPECT_EQ(env_.events().texts("present"), std::vector<std::string>{"SLComposeViewController"});
  auto* sheet = objc::as<SLComposeViewController>(pane.presentedViewController().objcId());
  ASSERT_TRUE(sheet);
  sheet->cancel();  // closed, as a user does
}

// A base whose init already put a right button there, or that fails.
IMP baseInit = nullptr;
// Replaces PSListController's init: it calls the saved original through baseInit, then puts a
// plain right button on the result, so the pane's own init finds a button already there.
objc::Strong<NSObject> initWithButton(id self, SEL cmd) {
  auto made = objc::fromImp<objc::Strong<NSObject> (*)(id, SEL)>(baseInit)(self, cmd);
  auto* controller = objc::as<UIViewController>(made.objcId());
  controller->navigationItem()->setRightBarButtonItem(
      objc::make<UIBarButtonItem>(nullptr, UIBarButtonItemStylePlain, nullptr, nullptr).get());
  return made;
}
// Makes the base init return nil, so the pane's init has no object to set up.
objc::Strong<NSObject> failingInit(id, SEL) { return nullptr; }

TEST_F(RootListController, AnExistingRightButtonStays) {
  MSHookMessageEx(PSListController::objcClass(), "init"_sel, objc::toImp(&initWithButton), &baseInit);
  auto& pane = open();
  EXPECT_EQ(textOf(pane.title()), "TessalyKlipo");
  // The plain button is still there, so the pane did not put its bordered share button over it.
  EXPECT_EQ(pane.navigationItem()->rightBarButtonItem()->style(), UIBarButtonItemStylePlain);
}

TEST_F(RootListController, AFailingBaseInitYieldsNoPane) {
  MSHookMessageEx(PSListController::objcClass(), "init"_sel, objc::toImp(&failingInit), &baseInit);
  // Opened by hand rather than through open(), because open() expects a pane; here openPane must
  // return nothing and fill in an error text.
  install({});
  app_ = &settings::SettingsApplication::launch();
  std::string error;
  EXPECT_FALSE(app_->openPane("TessalyPrefs", error));
  EXPECT_FALSE(error.empty());
}

// appearanceValue reads the value set on a class's appearance proxy when it sits inside a given
// container class; the pane sets dark grey labels and grey switch tints for its own class as
// container.
TEST_F(RootListController, AppearingColoursLabelsAndSwitchesInsideThePaneOnly) {
  auto& pane = open();
  Class paneClass = pane.objcClassOfInstance();
  Class labelClass = objc_getClass("UITableViewLabel");
  auto labelColour = uikit::appearanceValue(labelClass, paneClass, "color");
  ASSERT_TRUE(labelColour);
  EXPECT_TRUE(labelColour->isEqual(UIColor::darkGrayColor().objcId()));
  auto onTint = uikit::appearanceValue(UISwitch::objcClass(), paneClass, "onTintColor");
  ASSERT_TRUE(onTint);
  EXPECT_TRUE(onTint->isEqual(UIColor::grayColor().objcId()));
  // The rest of the Settings application keeps its own colours: its other
  // lists, its other screens, and views outside any controller.
  for (Class elsewhere : {PSListController::objcClass(), UIViewController::objcClass(), Class(Nil)}) {
    // Nil stands for a view outside any controller, so the trace needs its own name.
    SCOPED_TRACE(elsewhere ? class_getName(elsewhere) : "no container");
    EXPECT_FALSE(uikit::appearanceValue(labelClass, elsewhere, "color"));
    EXPECT_FALSE(uikit::appearanceValue(UISwitch::objcClass(), elsewhere, "onTintColor"));
  }
}

TEST_F(RootListController, WithoutThePrivateLabelClassSwitchesStillGetTheirTint) {
  // Runs with the private UITableViewLabel class absent, so objc_getClass returns nil and the pane
  // must still set the switch tint instead of stopping at the missing class.
  env_.setConditions([](device::Conditions& c) { c.tableViewLabelClass = false; });
  auto& pane = open();
  EXPECT_FALSE(objc_getClass("UITableViewLabel"));
  auto onTint = uikit::appearanceValue(UISwitch::objcClass(), pane.objcClassOfInstance(), "onTintColor");
  ASSERT_TRUE(onTint);
  EXPECT_TRUE(onTint->isEqual(UIColor::grayColor().objcId()));
}

// Opened by hand so no clock advance runs before the checks; the rows only appear once the 0.2 s
// after the first request have passed.
TEST_F(RootListController, TheRowsArriveOnce0Point2SecondsAfterTheFirstRequest) {
  install({});
  app_ = &settings::SettingsApplication::launch();
  std::string error;
  pane_ = app_->openPane("TessalyPrefs", error);
  ASSERT_TRUE(pane_) << error;
  EXPECT_EQ(askForRows()->count(), 0u);  // a second request before the timer: still empty
  // 0.19 s leaves the request pending; the further 0.01 s reaches 0.2 s exactly and all eleven
  // rows are shown.
  device::RunLoop::main().fastForwardBy(0.19);
  EXPECT_EQ(pane_->shownSpecifiers()->count(), 0u);
  device::RunLoop::main().fastForwardBy(0.01);
  EXPECT_EQ(pane_->shownSpecifiers()->count(), 11u);
  device::RunLoop::main().fastForwardBy(5.0);
  EXPECT_EQ(askForRows()->count(), 11u);  // setupPrefs ran once
}

TEST_F(RootListController, AfterTheBaseDropsItsListTheRowsAreBuiltAgain) {
  auto& pane = open();
  // Clearing the base class's list makes the next request behave like a first one: empty at once,
  // the eleven rows 0.2 s later.
  pane._specifiers = nullptr;
  EXPECT_EQ(askForRows()->count(), 0u);
  device::RunLoop::main().fastForwardBy(0.2);
  EXPECT_EQ(askForRows()->count(), 11u);
}

TEST_F(RootListController, ThePendingTimerHoldsAClosedPane) {
  install({});
  app_ = &settings::SettingsApplication::launch();
  std::string error;
  // Held weakly, so after closePane only the pending timer and whatever is still closing keep the
  // pane alive.
  objc::Weak<PSListController> pane = app_->openPane("TessalyPrefs", error);
  ASSERT_TRUE(pane.lock()) << error;
  app_->closePane();
  device::RunLoop::main().fastForwardBy(0.1);
  // 0.1 s after closing the pane is still alive and its list still empty, as the timer has not
  // fired yet.
  ASSERT_TRUE(pane.lock());
  EXPECT_EQ(pane.lock()->_specifiers->count(), 0u);
  device::RunLoop::main().fastForwardBy(0.1);  // setupPrefs runs, then the timer lets go
  // The 30 s let the closing transitions end, after which nothing holds the pane any more.
  device::RunLoop::main().fastForwardBy(30.0);
  EXPECT_FALSE(pane.lock());
}

TEST_F(RootListController, EachRequestForRowsInstallsANewSpinningLogo) {
  open();
  auto first = logo();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->contentMode(), UIViewContentModeScaleAspectFit);
  // 0.20000000298023224 is 0.2 rounded to float, so the alpha goes through a float on its way in.
  EXPECT_EQ(first->alpha(), 0.20000000298023224);
  ASSERT_TRUE(first->image());
  EXPECT_EQ(first->image()->path(), "/Library/PreferenceBundles/TessalyPrefs.bundle/nimb0fern.png");

  auto spin = spinOf(first.get());
  ASSERT_TRUE(spin);
  EXPECT_EQ(textOf(spin->keyPath()), "transform.rotation.z");
  // 3.1415927f is π as a float: half a turn in each 10 s cycle.
  EXPECT_EQ(spin->toValue()->floatValue(), 3.1415927f);
  EXPECT_EQ(spin->duration(), 10.0);
  EXPECT_TRUE(spin->isCumulative());
  EXPECT_EQ(spin->repeatCount(), 1000.0f);
  // One full turn every 20 s, for 10,000 s.
  EXPECT_NEAR(spin->valueAt(20.0), 2 * 3.1415927, 1e-5);
  // repeatCount 1000 times duration 10 s gives 10,000 s, so the spin counts as finished only from
  // there.
  EXPECT_FALSE(spin->isFinishedAt(9999.0));
  EXPECT_TRUE(spin->isFinishedAt(10000.0));

  // After 7 s a new request installs a new background view with a spin of its own instead of
  // keeping the old one.
  device::RunLoop::main().fastForwardBy(7.0);
  askForRows();
  auto second = logo();
  ASSERT_NE(second, first);
  auto again = spinOf(second.get());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again->startTime(), env_.clock().now());  // from angle 0 again
}

// toValue is rotations × 2π × duration, so 0 rotations give 0 whatever the duration, and the
// repeat argument becomes the repeat count unchanged.
TEST_F(RootListController, TheSpinsTargetIsRotationsTimesTwoPiTimesDuration) {
  auto& pane = open();
  auto view = objc::make<UIView>();
  objc::send<void(UIView*, double, double, float)>(&pane, "runSpinAnimationOnView:duration:rotations:repeat:"_sel,
                                                    view.get(), 10.0, 0.0, 2.5f);
  auto spin = spinOf(view.get());
  EXPECT_EQ(spin->toValue()->floatValue(), 0.0f);
  EXPECT_EQ(spin->repeatCount(), 2.5f);
}

}  // namespace
}  // namespace test_prefs
