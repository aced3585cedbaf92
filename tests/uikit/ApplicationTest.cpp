/*
 * Tests application start-up and the shared application under simulated device conditions.
 * StartupTest and LabelClassStartupTest set the system version or the label-class flag through
 * DeviceEnvironment before startApplication, then check which classes the runtime can find by
 * name. Other tests cover the key window and its root controller. The last suite covers URL
 * opening against a fixed list of installed applications, whose declared schemes decide which URLs
 * open.
 */
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace objc::literals;

namespace {

struct SystemCase : test_support::NamedCase {
  const char* systemVersion;
  bool hasAlertController;
};

class StartupTest : public ::testing::TestWithParam<SystemCase> {
 protected:
  void SetUp() override {
    // The condition must be set before startApplication, which decides from the version which
    // classes to register.
    env_.setConditions([](device::Conditions& c) { c.systemVersion = GetParam().systemVersion; });
  }

  test_support::DeviceEnvironment env_;
};

TEST_P(StartupTest, RegistersTheAlertClassesOnlyWhereTheSystemHasThem) {
  // Each environment starts with the class unregistered, so the check below reflects
  // startApplication alone.
  EXPECT_FALSE(objc_getClass("UIAlertController"));
  uikit::startApplication();
  EXPECT_EQ(objc_getClass("UIAlertController") != Nil, GetParam().hasAlertController);
  EXPECT_EQ(objc_getClass("UIAlertAction") != Nil, GetParam().hasAlertController);
}

// Versions 9.2 and 8.0 get the alert classes; 7.1 does not.
INSTANTIATE_TEST_SUITE_P(Systems, StartupTest,
                         ::testing::Values(SystemCase{"iOS9", "9.2", true}, SystemCase{"iOS8", "8.0", true},
                                           SystemCase{"iOS7", "7.1", false}),
                         test_support::CaseName());

TEST(UIApplication, HasAFullScreenKeyWindowThatShowsItsRootController) {
  auto application = objc::send<objc::Strong<UIApplication>()>(UIApplication::objcClass(), "sharedApplication"_sel);
  // The class method and the C++ accessor return the same single application.
  EXPECT_EQ(application, UIApplication::sharedApplication());
  auto window = application->keyWindow();
  // The key window covers the whole 375 by 667 screen.
  EXPECT_EQ(window->frame(), CGRectMake(0, 0, 375, 667));

  auto root = objc::make<UIViewController>();
  window->setRootViewController(root.get());
  EXPECT_EQ(objc::send<objc::Strong<UIViewController>()>(window, "rootViewController"_sel), root);
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews().front(), root->view());

  auto next = objc::make<UIViewController>();
  // Setting a second root replaces the first root's view rather than adding beside it, leaving one
  // subview.
  window->setRootViewController(next.get());
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews().front(), next->view());
}

struct LabelClassCase : test_support::NamedCase {
  bool tableViewLabelClass;
};

class LabelClassStartupTest : public ::testing::TestWithParam<LabelClassCase> {
 protected:
  test_support::DeviceEnvironment env_;
};

TEST_P(LabelClassStartupTest, RegistersThePrivateLabelClassOnlyWhereTheSystemHasItAndSwitchesAlways) {
  // Set in the test body, which is still before startApplication reads it.
  env_.setConditions([](device::Conditions& c) { c.tableViewLabelClass = GetParam().tableViewLabelClass; });
  EXPECT_FALSE(objc_getClass("UITableViewLabel"));
  uikit::startApplication();
  EXPECT_EQ(objc_getClass("UITableViewLabel") != Nil, GetParam().tableViewLabelClass);
  // UISwitch is registered whatever the flag says.
  EXPECT_TRUE(objc_getClass("UISwitch"));
}

INSTANTIATE_TEST_SUITE_P(Systems, LabelClassStartupTest,
                         ::testing::Values(LabelClassCase{"WithLabelClass", true},
                                           LabelClassCase{"WithoutLabelClass", false}),
                         test_support::CaseName());

// A device with two Twitter clients installed, and the browser.
struct OpenCase : test_support::NamedCase {
  const char* url;  // none: no URL object
  bool opens;
};

class OpenURLTest : public ::testing::TestWithParam<OpenCase> {
 protected:
  void SetUp() override {
    // Each entry lists an application identifier, its declared URL schemes and a third, empty
    // field. The first application declares one scheme and the second declares two.
    env_.setConditions([](device::Conditions& c) {
      c.applications = {{"com.tapbots.Tweetbot3", {"tweetbot"}, ""},
                        {"com.iconfactory.Twitterrific", {"twitterrific", "twitterrific5"}, ""}};
    });
  }

  test_support::DeviceEnvironment env_;
};

TEST_P(OpenURLTest, HandsTheURLToTheApplicationThatDeclaresItsScheme) {
  auto application = UIApplication::sharedApplication();
  objc::Strong<NSURL> url;
  // A null url leaves url nil for the NoURL case; every given string must parse into a URL.
  if (GetParam().url) {
    url = NSURL::URLWithString(NSString::from(GetParam().url).get());
    ASSERT_TRUE(url);
  }
  // canOpenURL: only asks, so no event may be recorded.
  EXPECT_EQ(objc::send<bool(NSURL*)>(application, "canOpenURL:"_sel, url.get()), GetParam().opens);
  EXPECT_TRUE(env_.events().events().empty()) << "asking opens nothing";

  EXPECT_EQ(objc::send<bool(NSURL*)>(application, "openURL:"_sel, url.get()), GetParam().opens);
  std::vector<device::Event> expected;
  // A successful open records one "open-url" event carrying the URL as given, in capitals if it
  // was written that way. A failed open records nothing.
  if (GetParam().opens) expected.push_back({"open-url", GetParam().url});
  EXPECT_EQ(env_.events().events(), expected);
}

// Schemes match without regard to case, and http and https go to the browser. A scheme no
// application declares, a bare word or a nil URL cannot be opened.
INSTANTIATE_TEST_SUITE_P(
    Urls, OpenURLTest,
    ::testing::Values(OpenCase{"ProbeOfAnInstalledClient", "tweetbot:", true},
                      OpenCase{"ProfileInAnInstalledClient", "tweetbot:///user_profile/Nimb0Fern", true},
                      OpenCase{"SecondSchemeOfAClient", "twitterrific5://user?screen_name=Nimb0Fern", true},
                      OpenCase{"SchemeInCapitals", "TwitterRific://user?screen_name=Nimb0Fern", true},
                      OpenCase{"ClientNotInstalled", "twitter://user?screen_name=Nimb0Fern", false},
                      OpenCase{"WebPageGoesToTheBrowser", "https://twitter.com/Nimb0Fern", true},
                      OpenCase{"PlainWebPage", "http://example.com/", true},
                      OpenCase{"NoScheme", "Nimb0Fern", false},
                      OpenCase{"NoURL", nullptr, false}),
    test_support::CaseName());

}  // namespace
