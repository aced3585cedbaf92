// Section 0's advertising banner.
#include "tests/prefs/PaneFixture.h"

#include "platform/ads/AdCounters.h"
#include "platform/ads/GADBannerView.h"
#include "platform/uikit/UITableView.h"

namespace test_prefs {
namespace {

// Keeps the header in header_ so the banner stays alive while the test uses the raw pointer that
// bannerFor returns.
class AdHeader : public PaneFixture {
 protected:
  GADBannerView* bannerFor(long section) {
    header_ = pane_->headerViewForSection(section);
    return objc::as<GADBannerView>(header_.objcId());
  }
  objc::Strong<UIView> header_;
};

// The banner keeps a 320 by 50 ad size, but its frame is stretched to the 414-point table width at
// a height of 50.
TEST_F(AdHeader, SectionZeroGetsABannerFramedToTheTableWidth) {
  auto& pane = open();
  pane.table()->setFrame(CGRectMake(0, 0, 414, 800));
  auto* banner = bannerFor(0);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->adSize().size.width, 320);
  EXPECT_EQ(banner->adSize().size.height, 50);
  EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 414, 50));
  EXPECT_EQ(banner->adUnitID()->utf8(), "ca-app-pub-3940256099942544/2934735716");
  EXPECT_EQ(banner->rootViewController().get(), static_cast<UIViewController*>(&pane));
  EXPECT_EQ(banner->delegate().get(), static_cast<NSObject*>(&pane));
  EXPECT_EQ(pane.headerHeightForSection(0), 50.0);
}

TEST_F(AdHeader, EachRequestMakesANewBannerAndStartsANewLoad) {
  open();
  auto before = ads::counters();
  auto* first = bannerFor(0);
  // keep holds the first banner so its address cannot be reused by the second, which would defeat
  // the inequality check.
  auto keep = header_;
  auto* second = bannerFor(0);
  EXPECT_NE(first, second);
  auto after = ads::counters();
  EXPECT_EQ(after.bannersMade - before.bannersMade, 2u);
  EXPECT_EQ(after.requestsMade - before.requestsMade, 2u);
  EXPECT_EQ(after.loadsStarted - before.loadsStarted, 2u);
}

TEST_F(AdHeader, OtherSectionsAndAClearedFlagGetNoHeader) {
  open();
  // Only section 0 has a header; -1 checks a section number out of range.
  for (long section : {1L, 4L, -1L}) {
    EXPECT_FALSE(pane_->headerViewForSection(section)) << section;
    EXPECT_EQ(pane_->headerHeightForSection(section), -1.0) << section;
  }
  // With the flag cleared, section 0 gets no header either and no banner or request is made;
  // setting it again brings the banner back.
  adHeader() = 0;
  auto before = ads::counters();
  EXPECT_FALSE(pane_->headerViewForSection(0));
  EXPECT_EQ(pane_->headerHeightForSection(0), -1.0);
  EXPECT_EQ(ads::counters().bannersMade, before.bannersMade);
  EXPECT_EQ(ads::counters().requestsMade, before.requestsMade);
  adHeader() = 1;
  EXPECT_TRUE(bannerFor(0));
}

TEST_F(AdHeader, AFailedLoadLeavesTheBannerInPlace) {
  // The device conditions make the load fail. After the run loop moves on, the last ad event must
  // begin with "failed", while the banner and the header height stay at 50.
  env_.setConditions([](device::Conditions& c) { c.adResponse = "failure"; });
  open();
  auto* banner = bannerFor(0);
  ASSERT_TRUE(banner);
  device::RunLoop::main().fastForwardBy(1.0);
  EXPECT_FALSE(env_.events().texts("ad").empty());
  EXPECT_EQ(env_.events().texts("ad").back().rfind("failed", 0), 0u);
  EXPECT_EQ(banner->frame().size.height, 50.0);
  EXPECT_EQ(pane_->headerHeightForSection(0), 50.0);
}

}  // namespace
}  // namespace test_prefs
