/*
 * Checks the preference rows built by the class factories, reached both by runtime message sends
 * and by direct C++ calls. Each row must keep exactly the name, target, accessor selectors, cell
 * type and classes it was given. The row must hold its target weakly. Its property store keeps
 * keys in first-set order, overwrites a key in place and drops a key set to nil.
 */
#include "platform/preferences/PSSpecifier.h"

#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

using GeneralFactory = objc::Strong<PSSpecifier>(NSString*, id, SEL, SEL, Class, long long, Class);

// Collects property keys in the order properties() yields them, so a test can check their order as
// well as which keys are present.
std::vector<std::string> keysOf(const PSSpecifier& row) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : row.properties()) keys.push_back(key);
  return keys;
}

TEST(PSSpecifierTest, TheFactoriesAnswerThroughTheRuntimeAndKeepWhatTheyAreGiven) {
  auto target = objc::make<NSString>("controller");
  // The cell is passed as a raw number and must be read back below as PSSwitchCell.
  auto row = objc::send<GeneralFactory>(PSSpecifier::objcClass(),
                                        "preferenceSpecifierNamed:target:set:get:detail:cell:edit:"_sel,
                                        "Hide Username"_ns.get(), target->self(), "setPreferenceValue:specifier:"_sel,
                                        "readPreferenceValue:"_sel, NSNumber::objcClass(), 6LL, NSString::objcClass());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name()->utf8(), "Hide Username");
  EXPECT_EQ(row->target(), objc::Strong<NSObject>(target));
  EXPECT_EQ(row->setter(), "setPreferenceValue:specifier:"_sel);
  EXPECT_EQ(row->getter(), "readPreferenceValue:"_sel);
  EXPECT_EQ(row->cellType(), PSSwitchCell);
  EXPECT_EQ(row->detailControllerClass(), NSNumber::objcClass());
  EXPECT_EQ(row->editPaneClass(), NSString::objcClass());
  // The factory does not set action; it stays null until a caller assigns it.
  EXPECT_EQ(row->action, nullptr);

  auto group = objc::send<objc::Strong<PSSpecifier>(NSString*)>(PSSpecifier::objcClass(), "groupSpecifierWithName:"_sel,
                                                                ""_ns.get());
  ASSERT_TRUE(group);
  EXPECT_EQ(group->name()->utf8(), "");
  EXPECT_EQ(group->cellType(), PSGroupCell);
  EXPECT_FALSE(group->target());
  EXPECT_EQ(group->setter(), nullptr);
}

TEST(PSSpecifierTest, TheRowDoesNotOwnItsTarget) {
  auto target = objc::make<NSString>("controller");
  auto row = PSSpecifier::preferenceSpecifierNamed(nullptr, target->self(), nullptr, nullptr, Nil, PSButtonCell, Nil);
  // A retain count of 1 after the row is made shows the row took no strong reference of its own.
  EXPECT_EQ(target->retainCount(), 1);
  target = nullptr;
  EXPECT_FALSE(row->target());
}

TEST(PSSpecifierTest, PropertiesKeepTheOrderTheirKeysWereFirstSet) {
  auto row = PSSpecifier::groupSpecifierWithName(nullptr);
  // The first property goes through the runtime selector and the rest through the C++ method; both
  // must feed the same ordered store.
  objc::send<void(id, NSString*)>(row, "setProperty:forKey:"_sel, ("usage"_ns)->self(), "footerText"_ns.get());
  row->setProperty("1"_ns.get(), "footerAlignment"_ns.get());
  row->setProperty("TessalyPrefs"_ns.get(), "defaults"_ns.get());
  EXPECT_EQ(keysOf(*row), (std::vector<std::string>{"footerText", "footerAlignment", "defaults"}));

  // Setting an existing key replaces its value but keeps its first position.
  row->setProperty("credits"_ns.get(), "footerText"_ns.get());
  EXPECT_EQ(keysOf(*row), (std::vector<std::string>{"footerText", "footerAlignment", "defaults"}));
  auto footer = objc::send<objc::Strong<NSObject>(NSString*)>(row, "propertyForKey:"_sel, "footerText"_ns.get());
  EXPECT_EQ(describe(footer.objcId()), "credits");

  // Setting nil removes the key, so later keys move up and lookups give null.
  row->setProperty(static_cast<id>(nullptr), "footerAlignment"_ns.get());
  EXPECT_EQ(keysOf(*row), (std::vector<std::string>{"footerText", "defaults"}));
  EXPECT_FALSE(row->propertyForKey("footerAlignment"_ns.get()));
  EXPECT_FALSE(row->propertyForKey("label"_ns.get()));
}

}  // namespace
