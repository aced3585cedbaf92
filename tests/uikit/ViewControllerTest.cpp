/*
 * Tests the view controller lifecycle: lazy view loading, a subclass making its own view,
 * presentation and dismissal links, transitions timed on the main run loop, and the title. The
 * fixture replaces UIViewController's viewDidLoad and viewWillAppear: in the runtime, once per
 * process, with functions that log into the global `seen` and then call the saved originals. SetUp
 * clears `seen` before each test, so every test sees only its own calls. The events recorded
 * through `env_` show which controllers were presented or dismissed and which warnings were
 * logged. A parameterized suite checks which receivers a dismissal request reaches.
 */
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

#include "platform/device/Clock.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSString.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Imp.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;

namespace {

// A controller whose own view is a label, made in its loadView.
class LabelController : public UIViewController {
  OBJC_CLASS(LabelController);
  LabelController() = default;
  // setView installs the label as the controller's view, so the default view is never made for
  // this class.
  void loadView() { setView(objc::make<UILabel>().get()); }
};

Class LabelController::objcClass() {
  static Class cls = objc::ClassBuilder<LabelController, UIViewController>("LabelController")
                         .method<&LabelController::loadView>("loadView")
                         .build();
  return cls;
}

// viewDidLoad and viewWillAppear: of every controller, replaced in the
// runtime as a hook would: they record the call, then run the original.
struct Seen {
  std::vector<std::string> calls;
  bool viewLoadedInViewDidLoad = false;
};
// Globals because the hooks are plain function pointers installed as implementations and cannot
// capture state.
Seen seen;
IMP originalViewDidLoad = nullptr;
IMP originalViewWillAppear = nullptr;

void recordingViewDidLoad(id self, SEL cmd) {
  seen.calls.push_back(std::string("viewDidLoad ") + reinterpret_cast<NSObject*>(self)->className());
  // Records whether the controller already counts its view as loaded while viewDidLoad runs; the
  // tests expect it does.
  seen.viewLoadedInViewDidLoad = objc::send<bool()>(self, "isViewLoaded"_sel);
  // If this second request reloaded the view, viewDidLoad would be logged twice and the
  // single-entry expectations would fail.
  objc::send<objc::Strong<UIView>()>(self, "view"_sel);  // asking again does not load again
  // Forwards to the saved original with the same self and selector, so the controller still does
  // its own work.
  objc::fromImp<void (*)(id, SEL)>(originalViewDidLoad)(self, cmd);
}

void recordingViewWillAppear(id self, SEL cmd, bool animated) {
  seen.calls.push_back(std::string("viewWillAppear ") + (animated ? "animated" : "at once"));
  objc::fromImp<void (*)(id, SEL, bool)>(originalViewWillAppear)(self, cmd, animated);
}

class UIViewControllerTest : public ::testing::Test {
 protected:
  // `seen` is cleared per test, but the hook is installed only once through a static initializer:
  // installing it again would save the recording function as the "original" and each call would
  // recurse into itself.
  void SetUp() override {
    seen = Seen{};
    static const bool hooked = [] {
      Class cls = UIViewController::objcClass();
      originalViewDidLoad = method_setImplementation(class_getInstanceMethod(cls, "viewDidLoad"_sel),
                                                     objc::toImp(&recordingViewDidLoad));
      originalViewWillAppear = method_setImplementation(class_getInstanceMethod(cls, "viewWillAppear:"_sel),
                                                        objc::toImp(&recordingViewWillAppear));
      return true;
    }();
    ASSERT_TRUE(hooked);
  }

  test_support::DeviceEnvironment env_;
};

TEST_F(UIViewControllerTest, TheViewLoadsOnFirstUseAndViewDidLoadRunsOnce) {
  auto controller = objc::make<UIViewController>();
  EXPECT_FALSE(controller->isViewLoaded());
  auto view = controller->view();
  ASSERT_TRUE(view);
  // The test expects a newly loaded view to span 375 by 667.
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 375, 667));
  EXPECT_EQ(objc::send<objc::Strong<UIView>()>(controller, "view"_sel), view);
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(seen.calls, std::vector<std::string>{"viewDidLoad UIViewController"});
  EXPECT_TRUE(seen.viewLoadedInViewDidLoad);
}

TEST_F(UIViewControllerTest, ASubclassMakesItsOwnViewInLoadView) {
  auto controller = objc::make<LabelController>();
  EXPECT_TRUE(objc::as<UILabel>(controller->view()->self()));
  // The hook sits on UIViewController and LabelController does not override viewDidLoad, so one
  // entry is logged, named after the runtime class of the object.
  EXPECT_EQ(seen.calls, std::vector<std::string>{"viewDidLoad LabelController"});
}

TEST_F(UIViewControllerTest, PresentingLinksBothLoadsTheViewAndCompletesAfterTheTransition) {
  auto root = objc::make<UIViewController>();
  auto shown = objc::make<LabelController>();
  int completions = 0;
  // The lambda becomes the completion block and counts its runs by reference.
  objc::send<void(UIViewController*, bool, objc::Block<void()>)>(
      root, "presentViewController:animated:completion:"_sel, shown.get(), true, [&] { ++completions; });

  EXPECT_EQ(root->presentedViewController(), shown);
  EXPECT_EQ(shown->presentingViewController(), root);
  EXPECT_EQ(env_.events().texts("present"), std::vector<std::string>{"LabelController"});
  // Presenting loads the presented controller's view and then calls viewWillAppear: with animated
  // set to true.
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"viewDidLoad LabelController", "viewWillAppear animated"}));

  // Halfway through the transition the completion has not run, and only the presented controller
  // reports being presented.
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration / 2);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(objc::send<bool()>(shown, "isBeingPresented"_sel));
  EXPECT_FALSE(root->isBeingPresented());
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration / 2);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(shown->isBeingPresented());
}

TEST_F(UIViewControllerTest, PresentingWhileAlreadyPresentingIsRefusedWithOneWarning) {
  auto root = objc::make<UIViewController>();
  auto first = objc::make<UIViewController>();
  auto second = objc::make<LabelController>();
  root->presentViewController(first.get(), false, nullptr);
  bool completed = false;
  // This request is refused: the first link stays, the second controller is not linked and its
  // view is not loaded, one warning is logged, and its completion never runs even after time
  // passes.
  root->presentViewController(second.get(), true, [&] { completed = true; });

  EXPECT_EQ(root->presentedViewController(), first);
  EXPECT_FALSE(second->presentingViewController());
  EXPECT_FALSE(second->isViewLoaded());
  EXPECT_EQ(env_.events().texts("log"),
            std::vector<std::string>{"Attempt to present " + describe(second->self()) + " on " +
                                     describe(root->self()) + " which is already presenting " +
                                     describe(first->self())});
  // describe starts with the class name followed by a hex address.
  EXPECT_EQ(describe(root->self()).rfind("<UIViewController: 0x", 0), 0u);
  device::RunLoop::main().fastForwardBy(1);
  EXPECT_FALSE(completed);
}

TEST_F(UIViewControllerTest, AnUnanimatedTransitionCompletesAtTheNextTurn) {
  auto root = objc::make<UIViewController>();
  auto shown = objc::make<UIViewController>();
  std::vector<std::string> order;
  // Even without animation the completion is deferred: "returned" comes before "presented", and
  // one runOnce of the main loop runs it.
  root->presentViewController(shown.get(), false, [&] { order.push_back("presented"); });
  order.push_back("returned");
  EXPECT_TRUE(shown->isBeingPresented());
  device::RunLoop::main().runOnce();
  EXPECT_FALSE(shown->isBeingPresented());
  // A dismissal without animation is deferred to the next turn in the same way.
  root->dismissViewControllerAnimated(false, [&] { order.push_back("dismissed"); });
  EXPECT_TRUE(shown->isBeingDismissed());
  device::RunLoop::main().runOnce();
  EXPECT_FALSE(shown->isBeingDismissed());
  EXPECT_EQ(order, (std::vector<std::string>{"returned", "presented", "dismissed"}));
}

// Where a dismissal request goes, by the controller it is sent to.
struct DismissCase : test_support::NamedCase {
  // Indexes the `receivers` array in the test body.
  int sentTo;  // 0: the root, 1: the controller it presents, 2: a controller outside
  bool dismisses;
};

class DismissTest : public UIViewControllerTest, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(DismissTest, FollowsThePresentationLinks) {
  auto root = objc::make<UIViewController>();
  auto shown = objc::make<LabelController>();
  auto outside = objc::make<UIViewController>();
  root->presentViewController(shown.get(), true, nullptr);
  // Waits out the whole presentation so the dismissal starts from a settled state.
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);

  objc::Weak<LabelController> weakShown = shown;
  objc::Strong<UIViewController> receivers[] = {root, shown, outside};
  auto receiver = receivers[GetParam().sentTo];
  // After this line, the root's link and the copy in `receivers` are the only strong holds on the
  // presented controller that the test can see.
  shown = nullptr;
  int completions = 0;
  objc::send<void(bool, objc::Block<void()>)>(receiver, "dismissViewControllerAnimated:completion:"_sel, true,
                                              [&] { ++completions; });

  if (GetParam().dismisses) {
    EXPECT_FALSE(root->presentedViewController()) << "the links are cleared at once";
    EXPECT_EQ(env_.events().texts("dismiss"), std::vector<std::string>{"LabelController"});
    EXPECT_TRUE(weakShown.lock()) << "the transition holds the dismissed controller";
    EXPECT_TRUE(objc::send<bool()>(weakShown.lock(), "isBeingDismissed"_sel));
    EXPECT_FALSE(root->isBeingDismissed());
    device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(weakShown.lock()->isBeingDismissed());
    // For the "ThePresented" case, `receiver` is another strong copy of the dismissed controller,
    // so both it and the array slot must be dropped before it can be freed.
    receiver = nullptr;
    receivers[1] = nullptr;
    EXPECT_FALSE(weakShown.lock());
  } else {
    // A controller outside the links leaves them unchanged, records no dismissal and never calls
    // the completion.
    EXPECT_EQ(root->presentedViewController().get(), weakShown.lock().get());
    EXPECT_TRUE(env_.events().texts("dismiss").empty());
    device::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(completions, 0);
  }
}

// CaseName builds each test's name from the NamedCase string given first in each DismissCase.
INSTANTIATE_TEST_SUITE_P(Receivers, DismissTest,
                         ::testing::Values(DismissCase{"ThePresenter", 0, true}, DismissCase{"ThePresented", 1, true},
                                           DismissCase{"AControllerOutside", 2, false}),
                         test_support::CaseName());

TEST_F(UIViewControllerTest, DismissingTakesDownEverythingAboveThePresenter) {
  auto root = objc::make<UIViewController>();
  auto middle = objc::make<UIViewController>();
  auto top = objc::make<LabelController>();
  root->presentViewController(middle.get(), false, nullptr);
  middle->presentViewController(top.get(), false, nullptr);
  // Dismissing from the root takes down the top controller as well as the middle one; the dismiss
  // events list the top one first.
  root->dismissViewControllerAnimated(false, nullptr);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(middle->presentedViewController());
  EXPECT_FALSE(top->presentingViewController());
  EXPECT_EQ(env_.events().texts("dismiss"), (std::vector<std::string>{"LabelController", "UIViewController"}));
  EXPECT_TRUE(middle->isBeingDismissed());
  EXPECT_TRUE(top->isBeingDismissed());
}

TEST_F(UIViewControllerTest, TitleIsReadAndSetThroughTheRuntime) {
  auto controller = objc::make<UIViewController>();
  EXPECT_FALSE(controller->title());
  objc::send<void(NSString*)>(controller, "setTitle:"_sel, NSString::from("Clip").get());
  EXPECT_EQ(objc::send<objc::Strong<NSString>()>(controller, "title"_sel)->utf8(), "Clip");
}

}  // namespace
