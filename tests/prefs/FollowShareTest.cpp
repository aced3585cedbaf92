// The follow row's four routes and the share button's compose sheet.
#include "tests/prefs/PaneFixture.h"

#include "platform/objc/Send.h"
#include "platform/social/SLComposeViewController.h"
#include "platform/substrate/substrate.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"
#include "tests/support/NamedCase.h"
#include "tests/support/NeededLibraries.h"

#include <algorithm>

using namespace objc::literals;

namespace test_prefs {
namespace {

// Counts every canOpenURL: call, then forwards to the implementation that MSHookMessageEx saved,
// so the answer is unchanged.
int probes = 0;
IMP realCanOpenURL = nullptr;
bool countingCanOpenURL(id self, SEL cmd, NSURL* url) {
  ++probes;
  return objc::fromImp<bool (*)(id, SEL, NSURL*)>(realCanOpenURL)(self, cmd, url);
}

// One case: the URL schemes installed, how many probes a single tap makes, and the one URL it must
// open.
struct Route : test_support::NamedCase {
  std::vector<const char*> installedSchemes;
  int probes;
  const char* opened;
};

class FollowRow : public PaneFixture, public ::testing::WithParamInterface<Route> {};

TEST_P(FollowRow, OpensTheFirstClientThatCanOpenTheProfile) {
  env_.setConditions([](device::Conditions& c) {
    for (const char* scheme : GetParam().installedSchemes) {
      c.applications.push_back({std::string("com.example.") + scheme, {scheme}, "/var/mobile"});
    }
  });
  auto& pane = open();
  // Hooked after open(), and probes is reset just after, so only probes made by the taps are
  // counted.
  MSHookMessageEx(UIApplication::objcClass(), "canOpenURL:"_sel, objc::toImp(&countingCanOpenURL), &realCanOpenURL);
  probes = 0;
  // Tapped with the row, or called with no sender at all: the same.
  for (bool withSender : {true, false}) {
    env_.events().clear();
    if (withSender) {
      ASSERT_TRUE(pane.tapRow(followRow().get()));
    } else {
      objc::send<void(id)>(&pane, "twitter:"_sel, nullptr);
    }
    EXPECT_EQ(env_.events().texts("open-url"), std::vector<std::string>{GetParam().opened});
  }
  // Each case taps twice, so the probe count doubles; with nothing installed the row probes three
  // times before opening the web page.
  EXPECT_EQ(probes, 2 * GetParam().probes);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, FollowRow,
    ::testing::Values(Route{"Tweetbot", {"twitter", "tweetbot", "twitterrific"}, 1, "tweetbot:///user_profile/Nimb0Fern"},
                      Route{"Twitterrific", {"twitterrific", "twitter"}, 2, "twitterrific://user?screen_name=Nimb0Fern"},
                      Route{"Twitter", {"twitter"}, 3, "twitter://user?screen_name=Nimb0Fern"},
                      Route{"WebPage", {}, 3, "https://twitter.com/Nimb0Fern"}),
    test_support::CaseName());

class ShareButton : public PaneFixture {
 protected:
  // Taps the right bar button, lets the run loop present the sheet, and returns the presented
  // controller if it is a compose sheet, else null.
  objc::Strong<SLComposeViewController> share() {
    pane_->navigationItem()->rightBarButtonItem()->tap();
    device::RunLoop::main().fastForwardBy(1.0);
    return objc::retain(objc::as<SLComposeViewController>(pane_->presentedViewController().objcId()));
  }
};

TEST_F(ShareButton, ComposesTheRecommendationWithTheLink) {
  open();
  auto sheet = share();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->initialText()->utf8(),
            "I can open reddit URLs in Tessaly & Download GIFs with TessalyKlipo+. Try it today!");
  ASSERT_EQ(sheet->urls().size(), 1u);
  EXPECT_EQ(sheet->urls()[0]->text(), KLIPO_SHARE_LINK);
  EXPECT_TRUE(sheet->completionHandler());
  EXPECT_EQ(env_.events().texts("compose").size(), 1u);
  // Closed, as a user does: the sheet and its handler let go of each other.
  sheet->cancel();
}

TEST_F(ShareButton, PostingAndCancellingBothDismissTheSheet) {
  open();
  for (bool post : {true, false}) {
    // Held weakly so the test can see the sheet freed once it is dismissed.
    objc::Weak<SLComposeViewController> sheet = share();
    ASSERT_TRUE(sheet.lock());
    ASSERT_TRUE(post ? sheet.lock()->post() : sheet.lock()->cancel());
    device::RunLoop::main().fastForwardBy(1.0);
    EXPECT_FALSE(pane_->presentedViewController());
    EXPECT_FALSE(sheet.lock());  // handler and sheet let go of each other
  }
  // The completion handler logs each result in the order the sheets were closed.
  EXPECT_EQ(env_.events().texts("compose-result"), (std::vector<std::string>{"posted", "cancelled"}));
}

TEST_F(ShareButton, TwoSharesMakeTwoSheetsEachClosingItsOwn) {
  open();
  auto first = share();
  ASSERT_TRUE(first->cancel());
  device::RunLoop::main().fastForwardBy(1.0);
  auto second = share();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  ASSERT_TRUE(second->post());
  device::RunLoop::main().fastForwardBy(1.0);
  // Each share made its own sheet, and each close dismissed that sheet.
  EXPECT_EQ(env_.events().texts("dismiss"),
            (std::vector<std::string>{"SLComposeViewController", "SLComposeViewController"}));
}

// Where there is nothing to share with, the pane still opens and the share
// button does nothing.
struct NoServiceCase : test_support::NamedCase {
  // Changes the device conditions so that no sharing service is available.
  void (*change)(device::Conditions&);
};

class ShareButtonWithoutService : public ShareButton, public ::testing::WithParamInterface<NoServiceCase> {};

TEST_P(ShareButtonWithoutService, ShowsNothing) {
  env_.setConditions(GetParam().change);
  open();
  // The pane still shows all 11 rows when sharing is unavailable.
  EXPECT_EQ(pane_->shownSpecifiers()->count(), 11u);
  EXPECT_FALSE(share());
  EXPECT_TRUE(env_.events().texts("present").empty());
  EXPECT_TRUE(env_.events().texts("compose").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ShareButtonWithoutService,
    ::testing::Values(NoServiceCase{"TwitterUnavailable", [](auto& c) { c.twitterServiceAvailable = false; }},
                      NoServiceCase{"NoSocialFramework", [](auto& c) { c.systemVersion = "5.1"; }}),
    test_support::CaseName());

// Social is linked weakly: the bundle loads on a system without it.
TEST(SettingsBundle, RequiresNoSocialLibrary) {
  std::string error;
  // The built bundle must list the preferences library among the libraries it needs, and must not
  // list the weakly linked social library.
  auto needed = test_support::neededLibraries(KLIPO_PREFS_BUNDLE, error);
  ASSERT_TRUE(needed) << error;
  auto needs = [&](const char* library) { return std::find(needed->begin(), needed->end(), library) != needed->end(); };
  EXPECT_TRUE(needs(KLIPO_PREFERENCES_LIBRARY));
  EXPECT_FALSE(needs(KLIPO_SOCIAL_LIBRARY));
}

}  // namespace
}  // namespace test_prefs
