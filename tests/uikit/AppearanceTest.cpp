/*
 * Tests the appearance mechanism: proxies obtained per view class and container controller class
 * store colours under property names, and views placed in a controller read those colours unless
 * they have their own. Three controller subclasses are built here through ClassBuilder so
 * containment can be tested for the exact class, a subclass and an unrelated class. The
 * parameterised suite sets its rules in SetUp and checks which views they reach. Other tests cover
 * proxy identity, precedence by view class, a view's own value and the weak link from a view to
 * its container.
 */
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewLabel.h"
#include "platform/uikit/UIViewController.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>

using namespace objc::literals;

namespace {

// A settings pane, a subclass of it, and a controller of another kind.
class PaneController : public UIViewController {
  OBJC_CLASS(PaneController);
  PaneController() = default;
};
class SubPaneController : public PaneController {
  OBJC_CLASS(SubPaneController);
  SubPaneController() = default;
};
class OtherController : public UIViewController {
  OBJC_CLASS(OtherController);
  OtherController() = default;
};

// Each objcClass builds its class once, in a function-local static, and returns the same Class on
// later calls. SubPaneController's builder names PaneController as its superclass.
Class PaneController::objcClass() {
  static Class cls = objc::ClassBuilder<PaneController, UIViewController>("PaneController").build();
  return cls;
}
Class SubPaneController::objcClass() {
  static Class cls = objc::ClassBuilder<SubPaneController, PaneController>("SubPaneController").build();
  return cls;
}
Class OtherController::objcClass() {
  static Class cls = objc::ClassBuilder<OtherController, UIViewController>("OtherController").build();
  return cls;
}

// What the pane does when it is about to appear.
objc::Strong<NSObject> proxy(Class viewClass, Class containerClass) {
  // Asks the view class itself, through the runtime, for the proxy that applies inside
  // containerClass. Nil as the container means any container, as the superclass test uses it.
  return objc::send<objc::Strong<NSObject>(Class)>(viewClass, "appearanceWhenContainedIn:"_sel, containerClass);
}

// A null colour reads "none", which is what every unset lookup is compared with.
std::string describeColor(const objc::Strong<UIColor>& color) { return color ? describe(color->self()) : "none"; }

TEST(UIColor, NamedGreysCompareAndDescribeThemselves) {
  auto dark = objc::send<objc::Strong<UIColor>()>(UIColor::objcClass(), "darkGrayColor"_sel);
  auto grey = objc::send<objc::Strong<UIColor>()>(UIColor::objcClass(), "grayColor"_sel);
  // Dark grey is exactly one third white and is described rounded to three places, as "0.333".
  EXPECT_EQ(dark->white(), 1.0 / 3.0);
  EXPECT_EQ(grey->white(), 0.5);
  EXPECT_EQ(describe(dark->self()), "UIColor(white 0.333 alpha 1)");
  EXPECT_EQ(describe(grey->self()), "UIColor(white 0.5 alpha 1)");
  // Equality needs the same white and the same alpha, so grey at alpha 0.5, an object of another
  // class and nil all compare unequal.
  EXPECT_TRUE(objc::send<bool(id)>(grey, "isEqual:"_sel, UIColor::grayColor()->self()));
  EXPECT_FALSE(grey->isEqual(dark->self()));
  EXPECT_FALSE(grey->isEqual(UIColor::colorWithWhite(0.5, 0.5)->self()));
  EXPECT_FALSE(grey->isEqual(NSString::from("grey")->self()));
  EXPECT_FALSE(grey->isEqual(nullptr));
}

TEST(UIAppearance, EachViewClassAnswersWithOneProxyPerContainerClassForTheLifeOfTheProcess) {
  Class switches = UISwitch::objcClass();
  Class labels = UITableViewLabel::objcClass();
  Class pane = PaneController::objcClass();
  auto first = proxy(switches, pane);
  ASSERT_TRUE(first);
  EXPECT_STREQ(first->className(), "_UIAppearance");
  // After first is cleared only a weak reference remains, yet the proxy survives and the same
  // object is handed back for the same pair.
  objc::Weak<NSObject> weak = first;
  first = nullptr;
  EXPECT_TRUE(weak.lock()) << "the platform keeps every proxy";
  EXPECT_EQ(proxy(switches, pane), weak.lock());

  // A different view class, a different container, or even a subclass of the pane as container
  // each gets a proxy of its own.
  EXPECT_NE(proxy(labels, pane), weak.lock());
  EXPECT_NE(proxy(switches, OtherController::objcClass()), weak.lock());
  EXPECT_NE(proxy(switches, SubPaneController::objcClass()), weak.lock());
  EXPECT_EQ(proxy(labels, pane), proxy(labels, pane));
}

TEST(UIAppearance, AProxyStoresTheColoursItIsGivenUnderTheirPropertyNames) {
  auto switches = proxy(UISwitch::objcClass(), PaneController::objcClass());
  // The proxy receives the setter and stores the colour under "onTintColor", the getter's name.
  objc::send<void(UIColor*)>(switches, "setOnTintColor:"_sel, UIColor::grayColor().get());
  auto lookUp = [](const char* property) {
    return describeColor(uikit::appearanceValue(UISwitch::objcClass(), PaneController::objcClass(), property));
  };
  EXPECT_EQ(lookUp("onTintColor"), "UIColor(white 0.5 alpha 1)");
  // A property never set reads as none, and setting nil removes the stored value.
  EXPECT_EQ(lookUp("color"), "none");
  objc::send<void(UIColor*)>(switches, "setOnTintColor:"_sel, nullptr);
  EXPECT_EQ(lookUp("onTintColor"), "none");
}

// The pane's colours, set as the pane sets them, seen by a view shown in
// a controller of the given class.
struct ContainerCase : test_support::NamedCase {
  // Builds the controller the views are placed in; the expected strings are describeColor results.
  objc::Strong<UIViewController> (*makeContainer)();  // none: the view is in no controller
  const char* switchTint;
  const char* labelColour;
};

// Turns a controller type into a plain function pointer that the case struct can store.
template <class Controller>
objc::Strong<UIViewController> makeController() {
  return objc::make<Controller>();
}

class AppliedAppearanceTest : public ::testing::TestWithParam<ContainerCase> {
 protected:
  void SetUp() override {
    // Sets rules for both view classes, each inside the pane. controller_ stays null for the
    // no-controller case.
    objc::send<void(UIColor*)>(proxy(UISwitch::objcClass(), PaneController::objcClass()), "setOnTintColor:"_sel,
                               UIColor::grayColor().get());
    objc::send<void(UIColor*)>(proxy(UITableViewLabel::objcClass(), PaneController::objcClass()), "setColor:"_sel,
                               UIColor::darkGrayColor().get());
    if (GetParam().makeContainer) controller_ = GetParam().makeContainer();
  }

  objc::Strong<UIViewController> controller_;
};

TEST_P(AppliedAppearanceTest, ReachOnlyViewsOfTheMatchingClassesInsideThePanesClassOrASubclass) {
  auto toggle = objc::make<UISwitch>();
  auto label = objc::make<UITableViewLabel>();
  toggle->setContainerController(controller_.get());
  label->setContainerController(controller_.get());

  // Only the pane and its subclass pass on the pane's colours. The subclass case shows that a rule
  // for a container class reaches its subclasses, even though they get separate proxies.
  EXPECT_EQ(describeColor(objc::send<objc::Strong<UIColor>()>(toggle, "onTintColor"_sel)), GetParam().switchTint);
  EXPECT_EQ(describeColor(objc::send<objc::Strong<UIColor>()>(label, "color"_sel)), GetParam().labelColour);
}

const char* kGrey = "UIColor(white 0.5 alpha 1)";
const char* kDarkGrey = "UIColor(white 0.333 alpha 1)";

INSTANTIATE_TEST_SUITE_P(
    Containers, AppliedAppearanceTest,
    ::testing::Values(ContainerCase{"InThePane", &makeController<PaneController>, kGrey, kDarkGrey},
                      ContainerCase{"InASubclassOfThePane", &makeController<SubPaneController>, kGrey, kDarkGrey},
                      ContainerCase{"InAnotherController", &makeController<OtherController>, "none", "none"},
                      ContainerCase{"InNoController", nullptr, "none", "none"}),
    test_support::CaseName());

TEST(UIAppearance, ARuleForASuperclassReachesSubclassesAndTheMostSpecificViewClassWins) {
  auto pane = objc::make<PaneController>();
  auto label = objc::make<UITableViewLabel>();
  label->setContainerController(pane.get());
  // A rule for every view with no container restriction, so the label, a UIView descendant, takes
  // white 1.
  objc::send<void(UIColor*)>(proxy(UIView::objcClass(), Nil), "setColor:"_sel, UIColor::colorWithWhite(1, 1).get());
  EXPECT_EQ(describeColor(label->color()), "UIColor(white 1 alpha 1)") << "a rule for any view anywhere";

  // UILabel in the pane is more specific than UIView anywhere, so it overrides the white.
  objc::send<void(UIColor*)>(proxy(UILabel::objcClass(), PaneController::objcClass()), "setColor:"_sel,
                             UIColor::grayColor().get());
  EXPECT_EQ(describeColor(label->color()), kGrey);

  // The label's own class with no container beats its superclass's rule, even though that rule
  // names the container. Specificity of the view class is weighed before the container.
  objc::send<void(UIColor*)>(proxy(UITableViewLabel::objcClass(), Nil), "setColor:"_sel,
                             UIColor::darkGrayColor().get());
  EXPECT_EQ(describeColor(label->color()), kDarkGrey) << "the label class's own rule beats its superclass's";
}

TEST(UIAppearance, AViewsOwnColourBeatsTheAppearanceAndTheContainerIsNotOwned) {
  auto pane = objc::make<PaneController>();
  objc::send<void(UIColor*)>(proxy(UISwitch::objcClass(), PaneController::objcClass()), "setOnTintColor:"_sel,
                             UIColor::grayColor().get());
  auto toggle = objc::make<UISwitch>();
  toggle->setContainerController(pane.get());
  // Set directly on the switch, this outranks the pane's rule until it is cleared with nil.
  objc::send<void(UIColor*)>(toggle, "setOnTintColor:"_sel, UIColor::darkGrayColor().get());
  EXPECT_EQ(describeColor(toggle->onTintColor()), kDarkGrey);
  toggle->setOnTintColor(nullptr);
  EXPECT_EQ(describeColor(toggle->onTintColor()), kGrey);

  // The switch holds its container weakly. Dropping the test's reference clears
  // containerController, and with no container the pane's rule no longer applies.
  pane = nullptr;
  EXPECT_FALSE(toggle->containerController());
  EXPECT_EQ(describeColor(toggle->onTintColor()), "none");
}

TEST(UISwitch, IsOffUntilSwitchedOn) {
  auto toggle = objc::make<UISwitch>();
  // A new switch reads off before any setOn:.
  EXPECT_FALSE(objc::send<bool()>(toggle, "isOn"_sel));
  objc::send<void(bool)>(toggle, "setOn:"_sel, true);
  EXPECT_TRUE(toggle->isOn());
}

}  // namespace
