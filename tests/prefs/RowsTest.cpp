// The pane's eleven rows, their sections and footers, and what the switches
// store.
#include "tests/prefs/PaneFixture.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "platform/objc/Send.h"
#include "platform/uikit/UIImage.h"
#include "tests/support/PaneRows.h"

using namespace objc::literals;
using namespace foundation::literals;

namespace test_prefs {
namespace {

// Footer text of the second row, and so of the second section; it is compared byte for byte,
// escaped quotes and newlines included.
const char* const kUsage = "1) Tap GIF to enter full screen mode\n2)Long Press\n3)Tap \"Save GIF\"";

// One row as the pane should build it: name, whether the pane is its target, its setter and
// getter, cell type and property keys.
struct ExpectedRow {
  const char* name;  // nullptr: none
  // True when the row's target is the pane itself, false when the row has no target at all.
  bool targetsPane;
  SEL setter;
  SEL getter;
  long long cell;
  std::vector<std::string> properties;  // keys, in the order set
};

// Eleven rows, of which six are group rows opening the six sections; a group row may have an empty
// name or no name. Switches read and write through the pane's preference methods, while the follow
// row has no setter or getter and relies on its action.
std::vector<ExpectedRow> expectedRows() {
  SEL set = "setPreferenceValue:specifier:"_sel;
  SEL get = "readPreferenceValue:"_sel;
  std::vector<std::string> footer{"footerText", "footerAlignment"};
  std::vector<std::string> toggle{"key", "defaults"};
  return {
      {"", false, nullptr, nullptr, PSGroupCell, {}},
      {nullptr, false, nullptr, nullptr, PSGroupCell, footer},
      {"Enable GIF Saving", true, set, get, PSSwitchCell, toggle},
      {"", false, nullptr, nullptr, PSGroupCell, {}},
      {"Redirect reddit://", true, set, get, PSSwitchCell, toggle},
      {"Redirect reddit.com", true, set, get, PSSwitchCell, toggle},
      {nullptr, false, nullptr, nullptr, PSGroupCell, footer},
      {"Hide Username", true, set, get, PSSwitchCell, toggle},
      {"", false, nullptr, nullptr, PSGroupCell, {}},
      {nullptr, false, nullptr, nullptr, PSGroupCell, footer},
      {"Check out my Twitter", true, nullptr, nullptr, PSButtonCell, {"iconImage", "label"}},
  };
}

class Rows : public PaneFixture {
 protected:
  // Reads a property as text; textOf gives an empty string when the value is absent or not a
  // string.
  static std::string property(PSSpecifier* row, const char* key) {
    return textOf(row->propertyForKey(NSString::from(key).get()));
  }
  // The specifiers the table currently shows, in display order.
  std::vector<PSSpecifier*> rows() {
    std::vector<PSSpecifier*> out;
    for (const auto& item : pane_->shownSpecifiers()->items()) out.push_back(objc::as<PSSpecifier>(item.objcId()));
    return out;
  }
};

TEST_F(Rows, ElevenRowsInOrderWithTheirOperationsAndProperties) {
  auto& pane = open();
  auto shown = rows();
  auto expected = expectedRows();
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    PSSpecifier* row = shown[i];
    if (expected[i].name) {
      ASSERT_TRUE(row->name());
      EXPECT_EQ(row->name()->utf8(), expected[i].name);
    } else {
      EXPECT_FALSE(row->name());
    }
    EXPECT_EQ(row->target().get(), expected[i].targetsPane ? static_cast<NSObject*>(&pane) : nullptr);
    EXPECT_EQ(row->setter(), expected[i].setter);
    EXPECT_EQ(row->getter(), expected[i].getter);
    EXPECT_EQ(row->cellType(), expected[i].cell);
    std::vector<std::string> keys;
    // The vectors are compared in order, so the keys must come back in the order they were set.
    for (const auto& [key, value] : row->properties()) keys.push_back(key);
    EXPECT_EQ(keys, expected[i].properties);
    // Only row 11, the follow row, has an action, twitter:; every other row has none.
    EXPECT_EQ(row->action, i == 10 ? SEL("twitter:"_sel) : nullptr);
  }
  EXPECT_EQ(property(shown[2], "key"), "enable");
  EXPECT_EQ(property(shown[4], "key"), "redirect1");
  EXPECT_EQ(property(shown[5], "key"), "redirect2");
  EXPECT_EQ(property(shown[7], "key"), "hide");
  // All four switches store in the same TessalyPrefs domain.
  for (int i : {2, 4, 5, 7}) EXPECT_EQ(property(shown[i], "defaults"), "TessalyPrefs");
  for (int i : {1, 6, 9}) {
    EXPECT_EQ(property(shown[i], "footerAlignment"), "1");  // a text, not a number
  }
  auto* icon = objc::as<UIImage>(shown[10]->propertyForKey("iconImage"_ns.get()).objcId());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->path(), "/Library/PreferenceBundles/TessalyPrefs.bundle/twitter.png");
  EXPECT_EQ(property(shown[10], "label"), "Follow me on Twitter");
}

TEST_F(Rows, TheFootersAreTheUsageTheNoteAndTheCredits) {
  open();
  auto shown = rows();
  std::string usage = property(shown[1], "footerText");
  EXPECT_EQ(usage, kUsage);
  // 66 = 36 for the first line + 1 newline + 12 for the second + 1 newline + 16 for the third,
  // with each escaped quote one byte.
  EXPECT_EQ(usage.size(), 66u);
  EXPECT_EQ(property(shown[6], "footerText"), "Hide username in main page & when commenting");
  std::string credits = property(shown[9], "footerText");
  // Three newlines make four lines of credits.
  EXPECT_EQ(std::count(credits.begin(), credits.end(), '\n'), 3);
  EXPECT_NE(credits.find("\n\n"), std::string::npos);  // the third line is empty
}

// Six group rows make six sections, and each section holds the rows up to the next group row:
// none, Enable, the two redirects, Hide, none, the follow row.
TEST_F(Rows, SixSectionsTheFirstAndFifthWithoutRows) {
  open();
  const auto& sections = pane_->sections();
  ASSERT_EQ(sections.size(), 6u);
  std::vector<std::size_t> counts;
  for (const auto& s : sections) counts.push_back(s.rows.size());
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1, 2, 1, 0, 1}));
  EXPECT_EQ(sections[1].footerText, kUsage);
  // The footerAlignment text "1" is what makes the footer read as centred.
  EXPECT_TRUE(sections[1].footerCentered());
  EXPECT_EQ(sections[3].footerText, "Hide username in main page & when commenting");
  EXPECT_TRUE(sections[5].footerCentered());
  EXPECT_TRUE(sections[0].footerText.empty());
}

TEST_F(Rows, WithoutItsIconFileTheFollowRowIsStillThere) {
  // With no bundled images the follow row lacks its iconImage property but keeps its label.
  install({.bundleImages = false});
  open();
  auto follow = followRow();
  ASSERT_TRUE(follow);
  EXPECT_FALSE(follow->propertyForKey("iconImage"_ns.get()));
  EXPECT_EQ(property(follow.get(), "label"), "Follow me on Twitter");
}

TEST_F(Rows, SwitchesShowOffUntilFlippedAndStoreBooleansInTheDomainFile) {
  auto& pane = open();
  auto hide = test_support::switchRow(pane, "hide");
  // Nothing has been stored for hide yet, so the switch reads as off.
  EXPECT_FALSE(pane.switchValue(hide.get()));
  ASSERT_TRUE(pane.flipSwitch(hide.get()));
  ASSERT_TRUE(pane.flipSwitch(test_support::switchRow(pane, "redirect1").get()));
  EXPECT_TRUE(pane.switchValue(hide.get()));

  // Only the two flipped keys reach the domain file; switches never touched leave no entry, hence
  // a count of 2.
  auto stored = objc::cast<NSDictionary>(foundation::readPropertyList("/var/mobile/Library/Preferences/TessalyPrefs.plist"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->count(), 2u);
  for (const char* key : {"hide", "redirect1"}) {
    auto value = stored->objectForKey(NSString::from(key).get());
    EXPECT_TRUE(value && objc::send<bool()>(value, "boolValue"_sel)) << key;
  }
  // Flipping the same switch again turns it off.
  ASSERT_TRUE(pane.flipSwitch(hide.get()));
  EXPECT_FALSE(pane.switchValue(hide.get()));
}

}  // namespace
}  // namespace test_prefs
