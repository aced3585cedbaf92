/*
 * Tests PSListController as the Settings application drives it, mostly through TestPane, a
 * subclass that records the framework's requests. The table becomes the view on first load, and
 * the rows shown are the subclass's answer to specifiers, split into sections at group rows.
 * Adding or reloading rows asks for that answer again, each section's header is asked for each
 * time rows are shown, and taps and switch flips go to each row's target. The base class on its
 * own is checked too.
 */
#include "platform/preferences/PSListController.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"

#include "tests/preferences/TestPane.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

using test_preferences::TestPane;

// Row names in list order, with (none) for a row that has no name; used to compare the lists shown
// with the ones expected.
std::vector<std::string> namesOf(const NSArray* rows) {
  std::vector<std::string> names;
  for (const auto& item : rows->items()) {
    auto name = objc::as<PSSpecifier>(item->self())->name();
    names.push_back(name ? name->utf8() : "(none)");
  }
  return names;
}

// Every row made here is a group row, so each one starts a section of its own.
objc::Strong<PSSpecifier> named(const char* name) {
  return PSSpecifier::groupSpecifierWithName(NSString::from(name).get());
}

objc::Strong<NSArray> listOf(std::vector<objc::Strong<NSObject>> rows) { return objc::make<NSArray>(std::move(rows)); }

class PSListControllerTest : public testing::Test {
 protected:
  // Loads the pane's view and has it appear, as the Settings application does.
  static void show(PSListController* pane) {
    // The view is loaded first so that the table exists when the rows are shown; without a table
    // no header is asked for.
    objc::send<objc::Strong<UIView>()>(pane, "view"_sel);
    objc::send<void(bool)>(pane, "viewWillAppear:"_sel, true);
  }

  test_support::DeviceEnvironment env_;
};

TEST_F(PSListControllerTest, InitGivesTheControllerAndTheViewIsItsTable) {
  auto pane = objc::make<TestPane>();
  EXPECT_EQ(objc::send<objc::Strong<NSObject>()>(pane, "init"_sel), objc::Strong<NSObject>(pane));
  // Before the view is asked for, the pane has no table.
  EXPECT_FALSE(objc::send<objc::Strong<UITableView>()>(pane, "table"_sel));

  auto view = objc::send<objc::Strong<UIView>()>(pane, "view"_sel);
  auto table = objc::send<objc::Strong<UITableView>()>(pane, "table"_sel);
  ASSERT_TRUE(table);
  EXPECT_EQ(objc::Strong<UIView>(table), view);
  // The table's width is 375, the same width the header views are checked against.
  EXPECT_EQ(table->frame().size.width, 375);
}

TEST_F(PSListControllerTest, TheRowsShownAreTheSubclasssAnswerToSpecifiers) {
  auto pane = objc::make<TestPane>();
  // The subclass's list is made only when the rows are first shown.
  EXPECT_FALSE(pane->_specifiers);
  show(pane.get());

  EXPECT_EQ(pane->specifierRequests, 1);
  EXPECT_EQ(namesOf(pane->shownSpecifiers().get()),
            (std::vector<std::string>{"Saving", "Enable", "Own", "Links", "Follow", "Plain"}));
  const auto& sections = pane->sections();
  ASSERT_EQ(sections.size(), 2u);
  // Saving starts the first section, which holds the two rows after it; the second section holds
  // the rows after Links and has an empty footer.
  EXPECT_EQ(sections[0].group, pane->row("Saving"));
  EXPECT_EQ(sections[0].rows, (std::vector{pane->row("Enable"), pane->row("Own")}));
  EXPECT_EQ(sections[0].footerText, "Long-press a clip");
  EXPECT_TRUE(sections[0].footerCentered());
  EXPECT_EQ(sections[1].rows, (std::vector{pane->row("Follow"), pane->row("Plain")}));
  EXPECT_EQ(sections[1].footerText, "");
}

TEST_F(PSListControllerTest, AddingRowsAppendsThemInOrderAndShowsTheSubclasssAnswerAgain) {
  auto pane = objc::make<TestPane>();
  show(pane.get());
  objc::send<void(NSArray*, bool)>(pane, "addSpecifiersFromArray:animated:"_sel,
                                   listOf({named("Extra"), named("More")}).get(), true);
  // Adding rows asks the subclass for its specifiers again, making a second request.
  EXPECT_EQ(pane->specifierRequests, 2);
  EXPECT_EQ(namesOf(pane->shownSpecifiers().get()),
            (std::vector<std::string>{"Saving", "Enable", "Own", "Links", "Follow", "Plain", "Extra", "More"}));
  // The two added group rows open two more sections: 2 + 2 = 4.
  EXPECT_EQ(pane->sections().size(), 4u);
}

TEST_F(PSListControllerTest, TheBaseMakesItsListOnTheFirstAddAndShowsASnapshot) {
  auto pane = objc::make<PSListController>();
  show(pane.get());
  // The base class makes no list of its own when shown, so nothing is shown.
  EXPECT_FALSE(pane->_specifiers);
  EXPECT_EQ(pane->shownSpecifiers()->count(), 0u);
  EXPECT_TRUE(pane->sections().empty());

  pane->addSpecifiersFromArray(listOf({named("A"), named("B")}).get(), false);
  pane->addSpecifiersFromArray(listOf({named("C")}).get(), true);
  ASSERT_TRUE(pane->_specifiers);
  EXPECT_EQ(namesOf(pane->_specifiers.get()), (std::vector<std::string>{"A", "B", "C"}));
  // The stored list handed back to itself is appended once, as it was.
  pane->addSpecifiersFromArray(pane->_specifiers.get(), true);
  EXPECT_EQ(namesOf(pane->shownSpecifiers().get()), (std::vector<std::string>{"A", "B", "C", "A", "B", "C"}));

  // A change to the stored list shows when the framework next asks for it.
  pane->_specifiers->addObject(named("D").get());
  // The shown rows are a snapshot: D is in the stored list but not shown until viewWillAppear:
  // takes a new snapshot of 7 rows.
  EXPECT_EQ(pane->shownSpecifiers()->count(), 6u);
  objc::send<void(bool)>(pane, "viewWillAppear:"_sel, false);
  EXPECT_EQ(pane->shownSpecifiers()->count(), 7u);
}

TEST_F(PSListControllerTest, ReloadingDropsTheStoredListSoTheSubclassBuildsItAgain) {
  auto pane = objc::make<TestPane>();
  show(pane.get());
  auto before = pane->row("Enable");
  objc::send<void()>(pane, "reloadSpecifiers"_sel);
  EXPECT_EQ(pane->specifierRequests, 2);
  ASSERT_TRUE(pane->row("Enable"));
  // A different object under the same name shows the list was built again and not kept.
  EXPECT_NE(pane->row("Enable"), before);
  EXPECT_EQ(pane->shownSpecifiers()->count(), 6u);
}

TEST_F(PSListControllerTest, EachTimeTheRowsAreShownTheTableAsksEverySectionsHeader) {
  auto pane = objc::make<TestPane>();
  show(pane.get());
  EXPECT_EQ(pane->headerViewRequests, (std::vector<long long>{0, 1}));
  EXPECT_EQ(pane->headerHeightRequests, (std::vector<long long>{0, 1}));
  const auto& sections = pane->sections();
  ASSERT_TRUE(sections[0].headerView);
  EXPECT_EQ(sections[0].headerView->frame(), CGRectMake(0, 0, 375, 50));
  EXPECT_EQ(sections[0].headerHeight, 50.0);
  EXPECT_FALSE(sections[1].headerView);
  // Section 1 has no header view, and its height is answered as -1.
  EXPECT_EQ(sections[1].headerHeight, -1.0);

  pane->addSpecifiersFromArray(listOf({named("Third")}).get(), true);
  // Showing the rows again after the add asks every section once more. Sections 0 and 1 come from
  // the first show, then 0, 1 and 2 for the three sections now present.
  EXPECT_EQ(pane->headerViewRequests, (std::vector<long long>{0, 1, 0, 1, 2}));

  // Asked again on request: the pane makes a new header view each time.
  auto again = pane->headerViewForSection(0);
  ASSERT_TRUE(again);
  EXPECT_NE(again, pane->sections()[0].headerView);
  // Direct requests are recorded too, in the same lists as the table's.
  EXPECT_EQ(pane->headerHeightForSection(2), -1.0);
  EXPECT_EQ(pane->headerViewRequests.back(), 0);
  EXPECT_EQ(pane->headerHeightRequests.back(), 2);
}

TEST_F(PSListControllerTest, WithoutATableRowsAreShownButNoHeaderIsAsked) {
  auto pane = objc::make<TestPane>();
  // Shown without loading the view: the sections are built, but with no table no header is asked
  // for, and the direct requests answer nothing and -1.
  objc::send<void(bool)>(pane, "viewWillAppear:"_sel, false);
  EXPECT_EQ(pane->sections().size(), 2u);
  EXPECT_TRUE(pane->headerViewRequests.empty());
  EXPECT_FALSE(pane->headerViewForSection(0));
  EXPECT_EQ(pane->headerHeightForSection(0), -1.0);
}

TEST_F(PSListControllerTest, TappingAButtonSendsItsActionToItsTarget) {
  auto pane = objc::make<TestPane>();
  show(pane.get());
  auto follow = pane->row("Follow");
  EXPECT_TRUE(pane->tapRow(follow.get()));
  EXPECT_TRUE(pane->tapRow(follow.get()));
  // Each tap sends the action again, and the row is recorded each time.
  EXPECT_EQ(pane->followedRows, (std::vector{follow, follow}));
  EXPECT_TRUE(pane->tapRow(pane->row("Plain").get()));
  EXPECT_EQ(pane->taps, 1);

  // Not a button, no action, or a target that has gone: nothing is sent.
  EXPECT_FALSE(pane->tapRow(pane->row("Enable").get()));
  auto noAction =
      PSSpecifier::preferenceSpecifierNamed(nullptr, pane->self(), nullptr, nullptr, Nil, PSButtonCell, Nil);
  EXPECT_FALSE(pane->tapRow(noAction.get()));
  // other is released when the lambda returns, which leaves the row with a target that has gone.
  auto orphan = [&] {
    auto other = objc::make<TestPane>();
    auto row = PSSpecifier::preferenceSpecifierNamed(nullptr, other->self(), nullptr, nullptr, Nil, PSButtonCell, Nil);
    row->action = "tapped"_sel;
    return row;
  }();
  EXPECT_FALSE(pane->tapRow(orphan.get()));
  EXPECT_EQ(pane->taps, 1);
}

TEST_F(PSListControllerTest, FlippingUsesTheRowsOwnGetterAndSetterOnItsTarget) {
  auto pane = objc::make<TestPane>();
  show(pane.get());
  auto own = pane->row("Own");
  EXPECT_FALSE(pane->switchValue(own.get()));
  EXPECT_TRUE(pane->flipSwitch(own.get()));
  ASSERT_TRUE(pane->ownSwitchValue);
  // The setter receives a boolean NSNumber, not just any number.
  EXPECT_TRUE(objc::as<NSNumber>(pane->ownSwitchValue->self())->isBoolean());
  EXPECT_TRUE(pane->switchValue(own.get()));
  EXPECT_TRUE(pane->flipSwitch(own.get()));
  // Each flip reads through the row's getter and writes the opposite value through its setter.
  EXPECT_FALSE(pane->switchValue(own.get()));
  // The pane kept the value itself: no preferences file was written.
  EXPECT_FALSE(std::filesystem::exists(env_.host(test_preferences::kDomainPath)));

  // A button or a group row is not flipped.
  EXPECT_FALSE(pane->flipSwitch(pane->row("Follow").get()));
  EXPECT_FALSE(pane->flipSwitch(pane->row("Saving").get()));
}

}  // namespace
