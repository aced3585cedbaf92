/*
 * Exercises the alert controller and its actions the way a client that looks the classes up by
 * name would, through runtime sends rather than the C++ interfaces. Each test builds alerts with
 * makeAlert and addAction, presents them from plain view controllers, and checks either the
 * properties read back or the device events recorded by the fixture's DeviceEnvironment. Picking
 * an action goes through pickAction, and the alert must be dismissed before that action's handler
 * runs. The last test follows object lifetimes through weak references and fast-forwards the main
 * run loop past transitions.
 */
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

#include "platform/device/Clock.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

using Handler = objc::Block<void(UIAlertAction*)>;

// Events as the command-line tool prints them.
std::vector<std::string> lines(const device::EventRecorder& events) {
  // Each event becomes "kind: text", so a presentation reads "present: UIAlertController".
  std::vector<std::string> out;
  for (const auto& e : events.events()) out.push_back(e.kind + ": " + e.text);
  return out;
}

class UIAlertControllerTest : public ::testing::Test {
 protected:
  // Made by name, as a library that binds the classes weakly does.
  static objc::Strong<UIAlertController> makeAlert(NSString* title, NSString* message, long style) {
    // The class is fetched with objc_getClass, so SetUp must have built it first. Title and
    // message may be nil, and the first test shows the nil is kept.
    return objc::send<objc::Strong<UIAlertController>(NSString*, NSString*, long)>(
        objc_getClass("UIAlertController"), "alertControllerWithTitle:message:preferredStyle:"_sel, title, message,
        style);
  }
  static objc::Strong<UIAlertAction> addAction(UIAlertController* alert, const char* title, long style,
                                               Handler handler) {
    // The handler block may be empty (nullptr). The action is created by name like the alert and
    // added with addAction:. It is returned strong so a test can compare it with what a handler
    // receives.
    auto action = objc::send<objc::Strong<UIAlertAction>(NSString*, long, Handler)>(
        objc_getClass("UIAlertAction"), "actionWithTitle:style:handler:"_sel, NSString::from(title).get(), style,
        std::move(handler));
    objc::send<void(UIAlertAction*)>(alert, "addAction:"_sel, action.get());
    return action;
  }

  void SetUp() override {
    // Building both classes registers them with the runtime, which the objc_getClass lookups in
    // makeAlert and addAction depend on.
    UIAlertController::objcClass();
    UIAlertAction::objcClass();
  }

  // Records the device events that lines() and texts() read back.
  test_support::DeviceEnvironment env_;
};

TEST_F(UIAlertControllerTest, KeepsItsTitleMessageStyleAndActionsInOrder) {
  // Both texts are nil, and the getters below must return nil rather than an empty string.
  auto sheet = makeAlert(nullptr, nullptr, UIAlertControllerStyleActionSheet);
  addAction(sheet.get(), "Cancel", UIAlertActionStyleCancel, nullptr);
  addAction(sheet.get(), "Save GIF", UIAlertActionStyleDefault, nullptr);

  EXPECT_FALSE(objc::send<objc::Strong<NSString>()>(sheet, "title"_sel));
  EXPECT_FALSE(objc::send<objc::Strong<NSString>()>(sheet, "message"_sel));
  EXPECT_EQ(objc::send<long()>(sheet, "preferredStyle"_sel), UIAlertControllerStyleActionSheet);
  // Actions come back in the order they were added, each with its own title and style.
  auto actions = objc::send<objc::Strong<NSArray>()>(sheet, "actions"_sel);
  ASSERT_EQ(actions->count(), 2u);
  auto first = objc::send<objc::Strong<NSString>()>(actions->objectAtIndex(0), "title"_sel);
  EXPECT_EQ(first->utf8(), "Cancel");
  EXPECT_EQ(objc::send<long()>(actions->objectAtIndex(0), "style"_sel), UIAlertActionStyleCancel);
  EXPECT_EQ(objc::send<long()>(actions->objectAtIndex(1), "style"_sel), UIAlertActionStyleDefault);
}

// The first brace value of each case is its test name from NamedCase. Title and message are
// nullable, every action is added with the default style, and line is the single event text
// expected after the presentation event.
struct ShownCase : test_support::NamedCase {
  const char* title;
  const char* message;
  long style;
  std::vector<const char*> actions;
  const char* line;
};

class PresentedAlertTest : public UIAlertControllerTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(PresentedAlertTest, EmitsOneLineNamingItsActions) {
  const auto& c = GetParam();
  // A null field becomes a nil NSString, not an empty one, so the NoActions case shows only a
  // message.
  auto alert = makeAlert(c.title ? NSString::from(c.title).get() : nullptr,
                         c.message ? NSString::from(c.message).get() : nullptr, c.style);
  for (const char* title : c.actions) addAction(alert.get(), title, UIAlertActionStyleDefault, nullptr);
  auto root = objc::make<UIViewController>();
  root->presentViewController(alert.get(), true, nullptr);
  // The alert's line is the style word, then the action titles joined by ", ", then " | title: …"
  // and " | message: …" for whatever is set. With no actions the prefix is followed directly by
  // the message, as in "sheet: message: Wait".
  EXPECT_EQ(lines(env_.events()), (std::vector<std::string>{"present: UIAlertController", c.line}));
}

INSTANTIATE_TEST_SUITE_P(
    Alerts, PresentedAlertTest,
    ::testing::Values(ShownCase{"ActionSheet", nullptr, nullptr, UIAlertControllerStyleActionSheet,
                                {"Cancel", "Save GIF"}, "sheet: Cancel, Save GIF"},
                      ShownCase{"AlertWithTitleAndMessage", "Saved", "In your album.", UIAlertControllerStyleAlert,
                                {"OK"}, "alert: OK | title: Saved | message: In your album."},
                      ShownCase{"NoActions", nullptr, "Wait", UIAlertControllerStyleActionSheet, {},
                                "sheet: message: Wait"}),
    test_support::CaseName());

TEST_F(UIAlertControllerTest, APickDismissesTheAlertBeforeTheHandlerRuns) {
  auto viewer = objc::make<UIViewController>();
  auto sheet = makeAlert(nullptr, nullptr, UIAlertControllerStyleActionSheet);
  // Starts non-null so that the expectation below fails if the handler never overwrites it.
  objc::Strong<UIViewController> presentedDuringHandler = sheet;
  UIAlertAction* handed = nullptr;
  int runs = 0;
  auto save = addAction(sheet.get(), "Save GIF", UIAlertActionStyleDefault, [&](UIAlertAction* action) {
    ++runs;
    handed = action;
    // Read inside the handler, by which time the viewer must already have no presented controller.
    presentedDuringHandler = viewer->presentedViewController();
    device::emit("handler", "Save GIF");
  });
  viewer->presentViewController(sheet.get(), true, nullptr);
  // Drops the presentation events so only what the pick produces is compared.
  env_.events().clear();

  // No action has this title, so nothing is dismissed and the handler does not run.
  EXPECT_FALSE(sheet->pickAction("Delete"));
  EXPECT_TRUE(sheet->pickAction("Save GIF"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(handed, save.get());
  EXPECT_FALSE(presentedDuringHandler);
  // The dismissal event comes before the handler's own event, which fixes the order of the two.
  EXPECT_EQ(lines(env_.events()), (std::vector<std::string>{"dismiss: UIAlertController", "handler: Save GIF"}));
}

TEST_F(UIAlertControllerTest, AHandlerThatDismissesThePresenterDismissesThePresenterItself) {
  // root presents viewer, viewer presents the sheet; "Cancel" asks the viewer to dismiss.
  auto root = objc::make<UIViewController>();
  auto viewer = objc::make<UIViewController>();
  root->presentViewController(viewer.get(), false, nullptr);
  auto sheet = makeAlert(nullptr, nullptr, UIAlertControllerStyleActionSheet);
  // The handler holds the viewer weakly, so it does not own the controller that presents its
  // sheet.
  objc::Weak<UIViewController> weakViewer = viewer;
  auto cancel = addAction(sheet.get(), "Cancel", UIAlertActionStyleCancel, [weakViewer](UIAlertAction*) {
    // The sheet is already dismissed when this runs, so the viewer has nothing presented and the
    // call dismisses the viewer itself from root.
    objc::send<void(bool, objc::Block<void()>)>(weakViewer.lock(), "dismissViewControllerAnimated:completion:"_sel,
                                                true, [] {});
  });
  viewer->presentViewController(sheet.get(), true, nullptr);

  EXPECT_TRUE(sheet->pickAction(cancel.get()));
  EXPECT_FALSE(root->presentedViewController());
  // Two dismissals in order: the sheet by the pick, then the viewer by the handler.
  EXPECT_EQ(env_.events().texts("dismiss"), (std::vector<std::string>{"UIAlertController", "UIViewController"}));
}

TEST_F(UIAlertControllerTest, TheSheetHoldsItsActionsAndTheyTheirHandlersUntilTheSheetGoes) {
  auto viewer = objc::make<UIViewController>();
  auto captured = NSString::from("held by the handler");
  objc::Weak<NSString> weakCaptured = captured;
  objc::Weak<UIAlertController> weakSheet;
  {
    // This is the only strong local reference to the sheet and it ends with this scope. From here
    // on the presentation is what keeps the sheet alive.
    auto sheet = makeAlert(nullptr, nullptr, UIAlertControllerStyleActionSheet);
    weakSheet = sheet;
    // The empty handler captures the string by value, so the action's block holds a strong
    // reference to it.
    addAction(sheet.get(), "Cancel", UIAlertActionStyleCancel, [captured](UIAlertAction*) {});
    viewer->presentViewController(sheet.get(), true, nullptr);
  }
  // Drops the test's reference, so only the handler keeps the string.
  captured = nullptr;
  // Lets the presentation transition finish before checking what is still held.
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
  ASSERT_TRUE(weakCaptured.lock()) << "the presented sheet keeps its action's handler";

  // Picking dismisses the sheet, but the dismissal keeps it until its transition ends one
  // kTransitionDuration later. Only then are the sheet, its action and the captured string
  // released.
  EXPECT_TRUE(weakSheet.lock()->pickAction("Cancel"));
  EXPECT_TRUE(weakSheet.lock()) << "the dismissal holds the sheet while it animates";
  device::RunLoop::main().fastForwardBy(UIViewController::kTransitionDuration);
  EXPECT_FALSE(weakSheet.lock());
  EXPECT_FALSE(weakCaptured.lock());
}

}  // namespace
