/*
 * Tests preferences::sectionsOf, which splits a flat array of rows into sections. Each group row
 * opens a section holding the rows up to the next group row. Rows before any group form a section
 * without a group row. A group's footer text and alignment come from its properties. Row lists are
 * written as letter strings and rebuilt as real specifier arrays for each case.
 */
#include "platform/preferences/Section.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace foundation::literals;

namespace {

// A list written as letters: G a group row, F a group row with a centred
// footer, S a switch, B a button.
objc::Strong<NSArray> rowsOf(const std::string& shape) {
  std::vector<objc::Strong<NSObject>> rows;
  int footers = 0;
  for (char kind : shape) {
    // G and F both become PSGroupCell rows; only F adds footer properties, numbered in order so
    // each section's footer can be told apart.
    long long cell = kind == 'S' ? PSSwitchCell : kind == 'B' ? PSButtonCell : PSGroupCell;
    auto row = PSSpecifier::preferenceSpecifierNamed(NSString::from(std::string(1, kind)).get(), nullptr, nullptr,
                                                     nullptr, Nil, cell, Nil);
    if (kind == 'F') {
      row->setProperty(NSString::from("footer " + std::to_string(++footers)).get(), "footerText"_ns.get());
      row->setProperty("1"_ns.get(), "footerAlignment"_ns.get());
    }
    rows.push_back(row);
  }
  return objc::make<NSArray>(std::move(rows));
}

struct Shape : test_support::NamedCase {
  const char* rows;
  std::vector<std::string> sections;  // each section: its group row's letter (or '-') and its rows' letters
  std::vector<std::string> footers;
};

// Renders a section as its group row's name, or '-' when it has none, followed by its rows' names;
// a group F with a switch S gives "FS".
std::string describe(const preferences::Section& section) {
  std::string text = section.group ? section.group->name()->utf8() : "-";
  for (const auto& row : section.rows) text += row->name()->utf8();
  return text;
}

class SectionsTest : public testing::TestWithParam<Shape> {};

TEST_P(SectionsTest, EachGroupRowOpensASectionThatRunsToTheNext) {
  auto sections = preferences::sectionsOf(rowsOf(GetParam().rows).get());
  std::vector<std::string> shapes;
  std::vector<std::string> footers;
  for (const auto& section : sections) {
    shapes.push_back(describe(section));
    footers.push_back(section.footerText);
    // Every footer in these shapes has alignment "1", so a section counts as centred exactly when
    // it has footer text.
    EXPECT_EQ(section.footerCentered(), !section.footerText.empty());
  }
  EXPECT_EQ(shapes, GetParam().sections);
  EXPECT_EQ(footers, GetParam().footers);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SectionsTest,
    testing::Values(
        // The settings pane's own shape: sections 0 and 4 have no rows.
        Shape{"SettingsPane", "GFSGSSFSGFB", {"G", "FS", "GSS", "FS", "G", "FB"},
              {"", "footer 1", "", "footer 2", "", "footer 3"}},
        Shape{"Empty", "", {}, {}},
        Shape{"OnlyGroups", "GG", {"G", "G"}, {"", ""}},
        Shape{"RowsBeforeAnyGroup", "SBFS", {"-SB", "FS"}, {"", "footer 1"}}),
    test_support::CaseName());

// The cases hold factories rather than values, so each case builds its object when its test runs.
objc::Strong<NSObject> textOne() { return NSString::from("1"); }
objc::Strong<NSObject> numberOne() { return NSNumber::numberWithLongLong(1); }
objc::Strong<NSObject> textTwo() { return NSString::from("2"); }
objc::Strong<NSObject> absent() { return nullptr; }

struct Alignment : test_support::NamedCase {
  objc::Strong<NSObject> (*value)();
  // The alignment the section must report: text or number 1 both give 1, and a missing property
  // gives 0.
  long expected;
};

class FooterAlignmentTest : public testing::TestWithParam<Alignment> {};

TEST_P(FooterAlignmentTest, IsReadFromTextOrNumber) {
  auto group = PSSpecifier::groupSpecifierWithName(nullptr);
  group->setProperty(GetParam().value().get(), "footerAlignment"_ns.get());
  auto rows = objc::make<NSArray>(std::vector<objc::Strong<NSObject>>{group});
  auto sections = preferences::sectionsOf(rows.get());
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].footerAlignment, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, FooterAlignmentTest,
                         testing::Values(Alignment{"TextOne", textOne, 1}, Alignment{"NumberOne", numberOne, 1},
                                         Alignment{"TextTwo", textTwo, 2}, Alignment{"Absent", absent, 0}),
                         test_support::CaseName());

}  // namespace
