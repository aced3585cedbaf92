/*
 * Tests the banner view that the settings pane uses as its header, inside a simulated device
 * environment. Each test builds a banner the way the pane does and loads a request. It then turns
 * the main run loop and checks the environment's "ad" events, the delegate's recorded calls, the
 * banner's frame and whether it holds an ad. The environment's ad response condition, set per
 * test, decides whether a load succeeds or fails. SetUp resets the process-wide ad counters so
 * every test counts from zero.
 */
#include "platform/ads/AdCounters.h"
#include "platform/ads/GADBannerView.h"
#include "platform/ads/GADRequest.h"

#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

// A delegate that answers both notifications and writes down what it was told.
class RecordingAdDelegate : public NSObject {
  OBJC_CLASS(RecordingAdDelegate);
  RecordingAdDelegate() = default;

  // Each notification appends exactly one line, and the parameterised cases compare the whole
  // list, so a second notification for one load would fail them.
  void adViewDidReceiveAd(GADBannerView* banner) { calls.push_back(std::string("received ") + banner->className()); }
  void adViewDidFailToReceiveAdWithError(GADBannerView* banner, NSError* error) {
    // Joins the class name, the error's domain and its numeric code with spaces, giving the
    // "failed GADBannerView … 1" line of the Failure case.
    calls.push_back(std::string("failed ") + banner->className() + " " + error->domain()->utf8() + " " +
                    std::to_string(error->code()));
  }

  // Kept in arrival order and read directly by the tests once the run loop has turned.
  std::vector<std::string> calls;
};

Class RecordingAdDelegate::objcClass() {
  // Registers only the two notification selectors, so the banner sees a delegate that answers
  // both; the static builds the class once per process.
  static Class cls = objc::ClassBuilder<RecordingAdDelegate, NSObject>("RecordingAdDelegate")
                         .method<&RecordingAdDelegate::adViewDidReceiveAd>("adViewDidReceiveAd:")
                         .method<&RecordingAdDelegate::adViewDidFailToReceiveAdWithError>(
                             "adView:didFailToReceiveAdWithError:")
                         .build();
  return cls;
}

class GADBannerViewTest : public ::testing::Test {
 protected:
  // Needed because the counters outlive any one banner; CountsBannersRequestsAndLoadsUntilReset
  // expects exact totals.
  void SetUp() override { ads::resetCounters(); }

  void setAdResponse(const char* response) {
    // The response text ("ad", "failure") decides what the simulated ad service answers to the
    // next load.
    env_.setConditions([&](device::Conditions& c) { c.adResponse = response; });
  }

  // Built as the pane builds its header.
  static objc::Strong<GADBannerView> makeBanner(const char* unitID, UIViewController* root, id delegate) {
    // Made at the standard banner size, which gives the 320 by 50 frame that the tests check.
    auto banner = objc::make<GADBannerView>(kGADAdSizeBanner);
    // A null unitID skips setAdUnitID:, giving the NoUnitID case, which fails with code 0 and the
    // event text "failed (null)".
    if (unitID) objc::send<void(NSString*)>(banner, "setAdUnitID:"_sel, NSString::from(unitID).get());
    objc::send<void(UIViewController*)>(banner, "setRootViewController:"_sel, root);
    objc::send<void(id)>(banner, "setDelegate:"_sel, delegate);
    return banner;
  }

  static void load(GADBannerView* banner) {
    // Uses the class factory as the pane does; the answer comes on a later run-loop turn, never
    // inside loadRequest:.
    auto request = objc::send<objc::Strong<GADRequest>()>(GADRequest::objcClass(), "request"_sel);
    objc::send<void(GADRequest*)>(banner, "loadRequest:"_sel, request.get());
  }

  test_support::DeviceEnvironment env_;
};

TEST_F(GADBannerViewTest, AStandardBannerIs320By50AndKeepsTheFrameItIsGiven) {
  auto banner = makeBanner("ca-app-pub-1/2", nullptr, nullptr);
  EXPECT_STREQ(banner->className(), "GADBannerView");
  EXPECT_TRUE(objc::as<UIView>(banner->self()));
  EXPECT_EQ(objc::send<CGRect()>(banner, "frame"_sel), CGRectMake(0, 0, 320, 50));

  // Widening the frame before the load shows that an arriving ad keeps the caller's frame while
  // adSize stays the standard size.
  objc::send<void(CGRect)>(banner, "setFrame:"_sel, CGRectMake(0, 0, 375, 50));
  load(banner.get());
  device::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(banner->hasAd());
  EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 375, 50)) << "an arriving ad does not resize the banner";
  EXPECT_EQ(objc::send<GADAdSize()>(banner, "adSize"_sel), kGADAdSizeBanner);
}

TEST_F(GADBannerViewTest, KeepsItsUnitIDAndHoldsRootAndDelegateWeakly) {
  auto pane = objc::make<UIViewController>();
  auto delegate = objc::make<RecordingAdDelegate>();
  auto banner = makeBanner("ca-app-pub-1/2", pane.get(), delegate->self());
  EXPECT_EQ(objc::send<objc::Strong<NSString>()>(banner, "adUnitID"_sel)->utf8(), "ca-app-pub-1/2");
  EXPECT_EQ(objc::send<objc::Strong<UIViewController>()>(banner, "rootViewController"_sel), pane);
  EXPECT_EQ(objc::send<objc::Strong<NSObject>()>(banner, "delegate"_sel).get(), delegate.get());

  load(banner.get());
  // Drops the only strong references: the getters then return nothing, yet the pending load still
  // answers with its event, though there is no delegate left to tell.
  pane = nullptr;
  delegate = nullptr;
  EXPECT_FALSE(banner->rootViewController());
  EXPECT_FALSE(banner->delegate());
  device::RunLoop::main().runUntilIdle();
  EXPECT_EQ(env_.events().texts("ad"), std::vector<std::string>{"loaded ca-app-pub-1/2"});
}

TEST_F(GADBannerViewTest, CountsBannersRequestsAndLoadsUntilReset) {
  auto first = makeBanner("unit", nullptr, nullptr);
  auto second = makeBanner("unit", nullptr, nullptr);
  load(first.get());
  load(second.get());
  // A null request counts as a load but not as a request, so two banners and two real requests
  // plus this call give Counters{2, 2, 3}.
  second->loadRequest(nullptr);
  EXPECT_EQ(ads::counters(), (ads::Counters{2, 2, 3}));

  device::RunLoop::main().runUntilIdle();
  // Three events, because the load with the null request is answered too.
  EXPECT_EQ(env_.events().texts("ad").size(), 3u);
  ads::resetCounters();
  EXPECT_EQ(ads::counters(), ads::Counters{});
}

// Rows read as name, ad response, unit ID, expected event text, expected delegate line, and
// whether the banner then holds an ad.
struct AnswerCase : test_support::NamedCase {
  const char* adResponse;
  const char* unitID;  // none: the banner has no unit ID
  const char* event;
  const char* delegateCall;
  bool hasAd;
};

class AdAnswerTest : public GADBannerViewTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AdAnswerTest, ArrivesAtTheNextTurnAndTellsADelegateThatAsks) {
  const auto& c = GetParam();
  setAdResponse(c.adResponse);
  auto delegate = objc::make<RecordingAdDelegate>();
  auto banner = makeBanner(c.unitID, nullptr, delegate->self());
  load(banner.get());
  EXPECT_TRUE(env_.events().texts("ad").empty()) << "no answer before the run loop turns";
  EXPECT_TRUE(delegate->calls.empty());

  // A single turn must be enough to deliver the answer, so runOnce is used rather than
  // runUntilIdle.
  device::RunLoop::main().runOnce();
  EXPECT_EQ(env_.events().texts("ad"), std::vector<std::string>{c.event});
  EXPECT_EQ(delegate->calls, std::vector<std::string>{c.delegateCall});
  EXPECT_EQ(banner->hasAd(), c.hasAd);
  // The frame stays at 320 by 50 whether the load succeeded or failed.
  EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 320, 50));
}

// NoUnitID fails even though the response is "ad", because the banner was never given a unit ID.
INSTANTIATE_TEST_SUITE_P(
    Responses, AdAnswerTest,
    ::testing::Values(AnswerCase{"TestAd", "ad", "ca-app-pub-1/2", "loaded ca-app-pub-1/2",
                                 "received GADBannerView", true},
                      AnswerCase{"Failure", "failure", "ca-app-pub-1/2", "failed ca-app-pub-1/2",
                                 "failed GADBannerView com.google.ads 1", false},
                      AnswerCase{"NoUnitID", "ad", nullptr, "failed (null)",
                                 "failed GADBannerView com.google.ads 0", false}),
    test_support::CaseName());

// The pane is the banner's delegate yet answers neither notification.
class SilentDelegateTest : public GADBannerViewTest, public ::testing::WithParamInterface<const char*> {};

// The pane controller is the delegate but has no notification methods; the load must still finish,
// and the event must still name the outcome.
TEST_P(SilentDelegateTest, NeedsNoAnswerFromItsDelegate) {
  setAdResponse(GetParam());
  auto pane = objc::make<UIViewController>();
  auto banner = makeBanner("unit", pane.get(), pane->self());
  load(banner.get());
  device::RunLoop::main().runUntilIdle();
  EXPECT_EQ(env_.events().texts("ad"),
            std::vector<std::string>{std::string(GetParam()) == "ad" ? "loaded unit" : "failed unit"});
}

// Names each row after its response string.
INSTANTIATE_TEST_SUITE_P(Responses, SilentDelegateTest, ::testing::Values("ad", "failure"),
                         [](const auto& row) { return std::string(row.param); });

// The failed second load sends its event, yet hasAd stays true from the first load.
TEST_F(GADBannerViewTest, AShownAdStaysWhenALaterLoadFails) {
  auto banner = makeBanner("unit", nullptr, nullptr);
  load(banner.get());
  device::RunLoop::main().runUntilIdle();
  setAdResponse("failure");
  load(banner.get());
  device::RunLoop::main().runUntilIdle();
  EXPECT_EQ(env_.events().texts("ad"), (std::vector<std::string>{"loaded unit", "failed unit"}));
  EXPECT_TRUE(banner->hasAd());
}

TEST_F(GADBannerViewTest, APendingLoadHoldsTheBannerUntilItsAnswer) {
  auto banner = makeBanner("unit", nullptr, nullptr);
  // The banner keeps itself alive while a load is pending: the weak reference still locks after
  // the caller lets go, and stops locking once the answer has been delivered.
  objc::Weak<GADBannerView> weak = banner;
  load(banner.get());
  banner = nullptr;
  EXPECT_TRUE(weak.lock());
  device::RunLoop::main().runUntilIdle();
  EXPECT_EQ(env_.events().texts("ad"), std::vector<std::string>{"loaded unit"});
  EXPECT_FALSE(weak.lock());
}

}  // namespace
