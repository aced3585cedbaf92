/*
 * Exercises NSString through both selector sends and direct C++ calls. It covers boolValue over a
 * table of inputs; stringWithFormat with object, printf-style and width-from-argument conversions;
 * and equality, appending and length.
 */
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

// One boolValue case: the NamedCase part names the test, text is the input and expected the
// result.
struct BoolCase : test_support::NamedCase {
  const char* text;
  bool expected;
};

class StringBoolValue : public testing::TestWithParam<BoolCase> {};

TEST_P(StringBoolValue, ReadsTheLeadingCharacter) {
  auto text = NSString::from(GetParam().text);
  EXPECT_EQ(objc::send<bool()>(text, "boolValue"_sel), GetParam().expected) << '"' << GetParam().text << '"';
}

// The table pins down the rule. Leading whitespace and one sign are skipped, then leading zeros,
// and the next character decides: Y, y, T, t or a nonzero digit reads true. So "+000009" and "0t"
// read true, while "-00000", "00", "++" and "_true" read false.
INSTANTIATE_TEST_SUITE_P(
    Table, StringBoolValue,
    testing::Values(BoolCase{"YES", "YES", true}, BoolCase{"true", "true", true}, BoolCase{"one", "1", true},
                    BoolCase{"plusZerosNine", "+000009", true}, BoolCase{"paddedOne", " 1 ", true},
                    BoolCase{"oneThenLetter", "1a", true}, BoolCase{"ya", "ya", true}, BoolCase{"t", "t", true},
                    BoolCase{"y", "y", true}, BoolCase{"tabThenT", "\tT", true}, BoolCase{"plusT", "+t", true},
                    BoolCase{"zeroT", "0t", true}, BoolCase{"NO", "NO", false}, BoolCase{"false", "false", false},
                    BoolCase{"zero", "0", false}, BoolCase{"zeroZero", "00", false},
                    BoolCase{"minusZeros", "-00000", false}, BoolCase{"empty", "", false},
                    BoolCase{"space", " ", false}, BoolCase{"plus", "+", false}, BoolCase{"plusPlus", "++", false},
                    BoolCase{"a", "a", false}, BoolCase{"underscoreTrue", "_true", false}),
    test_support::CaseName());

TEST(StringFormat, ObjectsAndMixedConversions) {
  auto dir = "/var/mobile/Documents"_ns;
  auto name = "tempVideo.mp4"_ns;
  EXPECT_EQ(NSString::stringWithFormat("%@/%@", dir.get(), name.get())->utf8(),
            "/var/mobile/Documents/tempVideo.mp4");

  auto message = "class RCGIFViewController is missing"_ns;
  EXPECT_EQ(NSString::stringWithFormat("[%s: %s:%d] %s: %@", "TessalyKlipo", "Tweak", 131, "ERROR", message.get())
                ->utf8(),
            "[TessalyKlipo: Tweak:131] ERROR: class RCGIFViewController is missing");

  auto number = NSNumber::numberWithLongLong(42);
  // The padded fields show the flags at work: %5.1f gives 2.25 as "  2.2" in five columns, %-4d
  // left-aligns 7 in four columns, and %*d takes its width 3 from the argument before 9.
  EXPECT_EQ(NSString::stringWithFormat("%5.1f|%-4d|%ld|%x|%c|%%|%@|%*d|%lld|%zu", 2.25, 7, 123456789012L, 255, 'k',
                                       number.get(), 3, 9, -5LL, std::size_t{8})
                ->utf8(),
            "  2.2|7   |123456789012|ff|k|%|42|  9|-5|8");
}

TEST(StringFormat, NilAndPlainObjectsDescribeThemselves) {
  // A nil object under %@ prints as "(null)" instead of failing the format.
  EXPECT_EQ(NSString::stringWithFormat("[%@]", static_cast<id>(nullptr))->utf8(), "[(null)]");
  auto plain = NSArray::array();
  auto text = NSString::stringWithFormat("%@ %@", NSNumber::numberWithBool(true).get(), plain.get());
  // An object without its own description prints its class name and address, so only the prefix is
  // fixed. A boolean NSNumber prints as 1.
  EXPECT_TRUE(text->utf8().starts_with("1 <NSArray: 0x")) << text->utf8();
}

TEST(String, EqualityAppendingAndLength) {
  auto a = "Hello"_ns;
  EXPECT_TRUE(objc::send<bool(NSString*)>(a, "isEqualToString:"_sel, "Hello"_ns.get()));
  EXPECT_FALSE(objc::send<bool(NSString*)>(a, "isEqualToString:"_sel, "hello"_ns.get()));
  // Comparing with nil gives false rather than failing.
  EXPECT_FALSE(a->isEqualToString(nullptr));
  auto joined = objc::send<objc::Strong<NSString>(NSString*)>(a, "stringByAppendingString:"_sel, " World"_ns.get());
  EXPECT_EQ(joined->utf8(), "Hello World");
  EXPECT_EQ(NSString::from("h\xC3\xA9\xF0\x9F\x98\x80")->length(), 4);  // é is one unit, the emoji two
}

}  // namespace
