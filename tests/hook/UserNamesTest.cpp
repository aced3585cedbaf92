// User-name hiding, and the rule by which the hook library reads a preference
// (seen through the labels: "hide" decides what they receive).
#include "tests/hook/HostFixture.h"

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"
#include "platform/objc/Send.h"
#include "tests/support/NamedCase.h"

using namespace objc::literals;
using namespace foundation::literals;

namespace test_hook {
namespace {

class UserNames : public HostFixture {
 protected:
  // What both labels show after the host sets `name` on them.
  std::pair<objc::Strong<NSString>, objc::Strong<NSString>> shown(NSString* name) {
    app().setUserNames(name);
    return {app().sectionHeader()->label()->text(), app().authorLabel()->text()};
  }
  std::string shownText(const char* name) {
    auto [header, author] = shown(NSString::from(name).get());
    EXPECT_EQ(header->utf8(), author->utf8());
    return author->utf8();
  }
};

// The reading rule: what the file holds under "hide", and whether it hides.
struct ReadingCase : test_support::NamedCase {
  std::function<void()> prepare;
  bool hides;
};

class PreferenceReading : public UserNames, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(PreferenceReading, DecidesWhatTheLabelsReceive) {
  GetParam().prepare();
  EXPECT_EQ(shownText("u/reader"), GetParam().hides ? "Hello World" : "u/reader");
}

ReadingCase withHide(const char* name, objc::Strong<NSObject> value, bool hides) {
  return {name, [value] { setPreferences({{"hide", value}}); }, hides};
}

ReadingCase withFile(const char* name, std::string bytes, bool hides) {
  return {name, [bytes] { writePreferencesFile(bytes); }, hides};
}

const char* const kXmlHideTrue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\"><dict><key>hide</key><true/></dict></plist>\n";

INSTANTIATE_TEST_SUITE_P(
    Files, PreferenceReading,
    ::testing::Values(
        ReadingCase{"NoFile", [] { removePreferencesFile(); }, false},
        withFile("EmptyFile", "", false), withFile("NotAPropertyList", "hide = YES\n", false),
        withFile("ArrayRoot", "<plist version=\"1.0\"><array><string>hide</string><true/></array></plist>", false),
        withFile("XmlEncoding", kXmlHideTrue, true), withHide("BinaryTrue", boolean(true), true),
        withHide("False", boolean(false), false),
        ReadingCase{"KeyAbsent", [] { setPreferences({{"enable", boolean(true)}}); }, false},
        ReadingCase{"OnlyRedirects",
                    [] { setPreferences({{"redirect1", boolean(true)}, {"redirect2", boolean(true)}}); },
                    false},
        withHide("StringYES", text("YES"), true), withHide("StringTrue", text("true"), true),
        withHide("StringOne", text("1"), true), withHide("StringNO", text("NO"), false),
        withHide("StringZero", text("0"), false), withHide("StringZeroZero", text("00"), false),
        withHide("StringEmpty", text(""), false), withHide("IntegerTwo", integer(2), true),
        withHide("IntegerZero", integer(0), false),
        // Kinds the settings never write: a fraction reads as any non-zero
        // number, and values with no boolean reading read false.
        withHide("RealHalf", NSNumber::numberWithDouble(0.5), true),
        withHide("Date", objc::make<NSDate>(0.0), false),
        withHide("Data", objc::make<NSData>(std::vector<std::uint8_t>{1}), false)),
    test_support::CaseName());

TEST_F(UserNames, HiddenNamesReplaceAbsentAndEmptyTextsToo) {
  setPreference("hide", true);
  for (NSString* name : {static_cast<NSString*>(nullptr), ""_ns.get()}) {
    auto [header, author] = shown(name);
    ASSERT_TRUE(header && author);
    EXPECT_EQ(header->utf8(), "Hello World");
    EXPECT_EQ(author->utf8(), "Hello World");
  }
}

TEST_F(UserNames, ShownNamesPassAbsentAndEmptyTextsUnchanged) {
  setPreference("hide", false);
  auto [header, author] = shown(nullptr);
  EXPECT_FALSE(header);
  EXPECT_FALSE(author);
  EXPECT_EQ(shownText(""), "");
}

TEST_F(UserNames, AChangeTakesEffectAtTheNextSetWithoutARestart) {
  setPreference("hide", false);
  EXPECT_EQ(shownText("u/first"), "u/first");
  setPreference("hide", true);
  EXPECT_EQ(app().authorLabel()->text()->utf8(), "u/first");  // what a label received stays
  EXPECT_EQ(shownText("u/second"), "Hello World");
  setPreference("hide", false);
  EXPECT_EQ(app().authorLabel()->text()->utf8(), "Hello World");
  EXPECT_EQ(shownText("u/third"), "u/third");
}

TEST_F(UserNames, OtherLabelsAndTextsAreNotAffected) {
  setPreference("hide", true);
  app();
  // UILabel's own setText: is what the author label inherits; the hook sits
  // on the author label's class alone.
  auto plain = objc::make<UILabel>();
  objc::send<void(NSString*)>(plain, "setText:"_sel, "u/reader"_ns.get());
  EXPECT_EQ(plain->text()->utf8(), "u/reader");
  EXPECT_EQ(shownText("Hello World"), "Hello World");
}

}  // namespace
}  // namespace test_hook
