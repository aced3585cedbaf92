/*
 * Tests reading and writing property lists at a preferences path inside a test device root. A
 * sample tree round-trips through the XML and binary writers and back through
 * dictionaryWithContentsOfFile:, whose receiving class decides whether the root is mutable. Tables
 * then feed the reader malformed, oversized, special and pathologically shaped files, along with
 * encodings other writers produce; binary lists are assembled byte by byte where no writer makes
 * the needed shape. Nesting is capped at 512 levels, and a write must replace the file atomically
 * and report a failure with a message.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/device/DeviceRoot.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/Send.h"

#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

using namespace objc::literals;
using namespace foundation::literals;
using namespace std::string_literals;

namespace {

// A device path; env_.host maps it to the real file that the test reads and writes directly.
const char* const kPrefsPath = "/var/mobile/Library/Preferences/TessalyPrefs.plist";

class PropertyListTest : public testing::Test {
 protected:
  // The folder must exist before anything writes the preferences file.
  PropertyListTest() { env_.makeFolder("/var/mobile/Library/Preferences"); }

  // Writes bytes straight to the host file, bypassing the writer, so the reader can be fed any
  // content.
  void writeRaw(const std::string& bytes) {
    std::ofstream out(env_.host(kPrefsPath), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string readRaw() {
    std::ifstream in(env_.host(kPrefsPath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Sends the load to NSDictionary or NSMutableDictionary, since the receiving class decides the
  // result's mutability; nil means the file was not read.
  static objc::Strong<NSDictionary> load(Class cls) {
    return objc::send<objc::Strong<NSDictionary>(NSString*)>(cls, "dictionaryWithContentsOfFile:"_sel,
                                                              NSString::from(kPrefsPath).get());
  }

  test_support::DeviceEnvironment env_;
};

// Looks the key up as an NSString; a missing key gives a null Strong.
objc::Strong<NSObject> value(const objc::Strong<NSDictionary>& d, const char* key) {
  return d->objectForKey(NSString::from(key).get());
}

// Gives null when the object is null or is not a T, so checks can test the pointer before using
// it.
template <class T>
T* as(const objc::Strong<NSObject>& object) {
  return object ? objc::as<T>(object->self()) : nullptr;
}

// Nine top-level keys cover every node kind: both booleans, a negative integer, 1LL << 40 (beyond
// 32 bits), a real, text needing XML escapes, data holding 0 and 0xFF, a date with a fractional
// second, and an array holding a string, a number and a nested dictionary.
objc::Strong<NSDictionary> sampleTree() {
  auto nested = objc::make<NSMutableDictionary>();
  nested->setObjectForKey("deep"_ns.get(), "inner"_ns.get());
  std::vector<objc::Strong<NSObject>> items{"one"_ns, NSNumber::numberWithLongLong(2), nested};
  auto tree = objc::make<NSMutableDictionary>();
  tree->setObjectForKey(NSNumber::numberWithBool(true).get(), "enable"_ns.get());
  tree->setObjectForKey(NSNumber::numberWithBool(false).get(), "hide"_ns.get());
  tree->setObjectForKey(NSNumber::numberWithLongLong(-42).get(), "negative"_ns.get());
  tree->setObjectForKey(NSNumber::numberWithLongLong(1LL << 40).get(), "large"_ns.get());
  tree->setObjectForKey(NSNumber::numberWithDouble(0.5).get(), "real"_ns.get());
  tree->setObjectForKey("caf\xC3\xA9 <&>"_ns.get(), "text"_ns.get());
  tree->setObjectForKey(objc::make<NSData>(std::vector<std::uint8_t>{0, 1, 0xFF}).get(), "data"_ns.get());
  tree->setObjectForKey(NSDate::dateWithTimeIntervalSinceReferenceDate(86400.25).get(), "date"_ns.get());
  tree->setObjectForKey(objc::make<NSArray>(items).get(), "list"_ns.get());
  return tree;
}

struct FormatCase : test_support::NamedCase {
  foundation::PropertyListFormat format;
};

class PropertyListRoundTrip : public PropertyListTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(PropertyListRoundTrip, EveryKindOfNodeComesBack) {
  const auto format = GetParam().format;
  std::string error;
  ASSERT_TRUE(foundation::writePropertyList(sampleTree().get(), kPrefsPath, format, &error)) << error;
  // Only the binary writer's output starts with bplist00, which tells the two formats apart on
  // disk.
  EXPECT_EQ(readRaw().starts_with("bplist00"), format == foundation::PropertyListFormat::Binary);

  auto read = load(NSMutableDictionary::objcClass());
  ASSERT_TRUE(read);
  EXPECT_TRUE(objc::as<NSMutableDictionary>(read->self())) << "the mutable class gives a mutable root";
  // 9 is sampleTree's key count, so a dropped node would show here.
  EXPECT_EQ(read->count(), 9u);

  auto* enable = as<NSNumber>(value(read, "enable"));
  ASSERT_TRUE(enable);
  // isBoolean shows that true came back as a boolean, not as the integer 1.
  EXPECT_TRUE(enable->isBoolean());
  EXPECT_TRUE(enable->boolValue());
  EXPECT_FALSE(as<NSNumber>(value(read, "hide"))->boolValue());
  EXPECT_EQ(as<NSNumber>(value(read, "negative"))->longLongValue(), -42);
  EXPECT_EQ(as<NSNumber>(value(read, "large"))->longLongValue(), 1LL << 40);
  EXPECT_DOUBLE_EQ(as<NSNumber>(value(read, "real"))->doubleValue(), 0.5);
  EXPECT_EQ(as<NSString>(value(read, "text"))->utf8(), "caf\xC3\xA9 <&>");
  EXPECT_TRUE(std::ranges::equal(as<NSData>(value(read, "data"))->bytes(), std::vector<std::uint8_t>{0, 1, 0xFF}));
  ASSERT_TRUE(as<NSDate>(value(read, "date")));
  // XML writes dates to the second; the binary encoding keeps the fraction.
  EXPECT_DOUBLE_EQ(as<NSDate>(value(read, "date"))->timeIntervalSinceReferenceDate(),
                   format == foundation::PropertyListFormat::Binary ? 86400.25 : 86400.0);

  auto* list = as<NSArray>(value(read, "list"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3u);
  EXPECT_EQ(as<NSString>(list->objectAtIndex(0))->utf8(), "one");
  EXPECT_EQ(as<NSNumber>(list->objectAtIndex(1))->longLongValue(), 2);
  auto* nested = as<NSDictionary>(list->objectAtIndex(2));
  ASSERT_TRUE(nested);
  EXPECT_FALSE(objc::as<NSMutableDictionary>(nested->self())) << "containers inside stay immutable";
  EXPECT_EQ(as<NSString>(nested->objectForKey("inner"_ns.get()))->utf8(), "deep");

  // The same file loaded through NSDictionary gives an immutable root with the same keys.
  auto immutable = load(NSDictionary::objcClass());
  ASSERT_TRUE(immutable);
  EXPECT_FALSE(objc::as<NSMutableDictionary>(immutable->self()));
  EXPECT_EQ(immutable->count(), 9u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListRoundTrip,
                         testing::Values(FormatCase{"Xml", foundation::PropertyListFormat::Xml},
                                         FormatCase{"Binary", foundation::PropertyListFormat::Binary}),
                         test_support::CaseName());

// boolValue reads true for <true/>, for the string "YES" and for the integer 2 alike, and an
// absent key gives nil.
TEST_F(PropertyListTest, ReadsAPreferencesFileAsTheSettingsAppWritesIt) {
  writeRaw(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>enable</key>
	<true/>
	<key>hide</key>
	<string>YES</string>
	<key>redirect1</key>
	<integer>2</integer>
</dict>
</plist>
)");
  auto prefs = load(NSMutableDictionary::objcClass());
  ASSERT_TRUE(prefs);
  for (const char* key : {"enable", "hide", "redirect1"}) {
    EXPECT_TRUE(objc::send<bool()>(value(prefs, key), "boolValue"_sel)) << key;
  }
  EXPECT_FALSE(value(prefs, "redirect2"));
}

// Each case only prepares the host file, or leaves it absent; the test then loads it.
struct MalformedCase : test_support::NamedCase {
  std::function<void(const std::filesystem::path&)> make;  // lays out the file
};

// The binary encoding of `root`, made through a scratch file in the device root.
std::string binaryOf(NSObject* root) {
  std::string error;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(foundation::writePropertyList(root, "/scratch.plist", foundation::PropertyListFormat::Binary, &error));
  // Reads the bytes through the host path, then removes the file so the scratch list leaves
  // nothing behind in the device root.
  auto file = device::resolve("/scratch.plist");
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(file);
  return bytes;
}

void writeTo(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A binary property list made by hand, for what no writer makes: `objects`
// are the objects' encodings, object 0 the root; offsets and references are
// one byte, so the whole list stays under 256 bytes.
std::string handMadeBinary(const std::vector<std::string>& objects) {
  // Each offset is recorded before its object is appended, so entry i of the table is object i's
  // byte position. For objects of 3, 5 and 1 bytes, they sit at 8, 11 and 16, and the table starts
  // at 17.
  std::string out = "bplist00";
  std::string table;
  for (const auto& object : objects) {
    table += static_cast<char>(out.size());
    out += object;
  }
  // Fills the eight bytes from the last one backwards, most significant first: 17 gives seven zero
  // bytes followed by 0x11.
  auto bigEndian64 = [](std::uint64_t value) {
    std::string bytes(8, '\0');
    for (int i = 7; i >= 0; --i, value >>= 8) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return bytes;
  };
  // The 32-byte trailer holds six zero bytes and the one-byte offset and reference sizes. Then
  // come the object count, root index 0 and the offset table's position, each as eight big-endian
  // bytes.
  std::string trailer = std::string(6, '\0') + "\x01\x01" + bigEndian64(objects.size()) + bigEndian64(0) +
                        bigEndian64(out.size());
  return out + table + trailer;
}

// {"hide": true} with the key as given (an encoded string object).
std::string hideTrueWithKey(const std::string& key) { return handMadeBinary({"\xD1\x01\x02"s, key, "\x09"s}); }

// {"hide": [[[...true...]]]}: `depth` arrays and dictionaries in all, the
// root dictionary counting as one.
std::string nestedXml(std::size_t depth) {
  // The depth includes the root dictionary, so depth - 1 arrays wrap the true: nestedXml(3) puts
  // <array><array><true/></array></array> under "hide".
  std::string opens;
  std::string closes;
  for (std::size_t i = 1; i < depth; ++i) {
    opens += "<array>";
    closes += "</array>";
  }
  return "<plist version=\"1.0\"><dict><key>hide</key>" + opens + "<true/>" + closes + "</dict></plist>";
}

// The same tree written by the binary writer.
std::string nestedBinary(std::size_t depth) {
  // Wraps the boolean in depth - 1 one-element arrays, innermost first, then puts them under
  // "hide", matching nestedXml's count.
  objc::Strong<NSObject> inner = NSNumber::numberWithBool(true);
  for (std::size_t i = 1; i < depth; ++i) inner = objc::make<NSArray>(std::vector<objc::Strong<NSObject>>{inner});
  auto root = objc::make<NSMutableDictionary>();
  root->setObjectForKey(inner.get(), "hide"_ns.get());
  return binaryOf(root.get());
}

class PropertyListMalformed : public PropertyListTest, public testing::WithParamInterface<MalformedCase> {};

// Both classes must refuse the file, rather than give a partial or empty dictionary.
TEST_P(PropertyListMalformed, GivesNone) {
  GetParam().make(env_.host(kPrefsPath));
  EXPECT_FALSE(load(NSDictionary::objcClass()));
  EXPECT_FALSE(load(NSMutableDictionary::objcClass()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PropertyListMalformed,
    testing::Values(
        MalformedCase{"missingFile", [](const std::filesystem::path&) {}},
        MalformedCase{"emptyFile", [](const std::filesystem::path& f) { writeTo(f, ""); }},
        MalformedCase{"garbage",
                      [](const std::filesystem::path& f) { writeTo(f, "enable = YES;\x01\x02"); }},
        MalformedCase{"unclosedXml",
                      [](const std::filesystem::path& f) {
                        // The XML stops before its closing tags, so the reader must refuse it
                        // rather than keep the keys seen so far.
                        writeTo(f, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>enable</key><true/>");
                      }},
        MalformedCase{"xmlArrayRoot",
                      [](const std::filesystem::path& f) {
                        // A well-formed list whose root is an array is refused, because a
                        // dictionary was asked for.
                        writeTo(f, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>");
                      }},
        MalformedCase{"binaryStringRoot",
                      [](const std::filesystem::path& f) { writeTo(f, binaryOf("x"_ns.get())); }},
        MalformedCase{"truncatedBinary",
                      [](const std::filesystem::path& f) {
                        // Half of a valid binary list: the header survives, but the offset table
                        // and trailer at the end are cut off.
                        std::string whole = binaryOf(sampleTree().get());
                        writeTo(f, whole.substr(0, whole.size() / 2));
                      }},
        MalformedCase{"binaryHeaderOnly",
                      [](const std::filesystem::path& f) { writeTo(f, "bplist00"); }},
        MalformedCase{"folder",
                      [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
        // Nothing else at the path is waited on or read whole.
        MalformedCase{"fifo",
                      [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        MalformedCase{"fiveGibibytesSparse",
                      [](const std::filesystem::path& f) {
                        // The extension adds only zero bytes, so the file reports 5 GiB while its
                        // start stays a valid list; only its size can make the load fail.
                        writeTo(f, "<plist version=\"1.0\"><dict><key>hide</key><true/></dict></plist>");
                        std::filesystem::resize_file(f, std::uintmax_t{5} << 30);
                      }},
        // What libplist cannot be given safely. A UTF-16 key holding U+0000
        // stopped the process at libplist's assertion; any key holding one
        // is cut short, so "hide\0x" would read as "hide".
        MalformedCase{"utf16KeyHoldingNul",
                      [](const std::filesystem::path& f) { writeTo(f, hideTrueWithKey("\x65\0h\0i\0d\0e\0\0"s)); }},
        MalformedCase{"asciiKeyHoldingNul",
                      [](const std::filesystem::path& f) { writeTo(f, hideTrueWithKey("\x56hide\0x"s)); }},
        MalformedCase{"xmlKeyHoldingNul",
                      [](const std::filesystem::path& f) {
                        // The s suffix keeps the embedded NUL in the std::string; a plain literal
                        // would end at the NUL.
                        writeTo(f, "<plist version=\"1.0\"><dict><key>hide\0x</key><true/></dict></plist>"s);
                      }},
        MalformedCase{"invalidUtf16",
                      [](const std::filesystem::path& f) {
                        writeTo(f, "\xFF\xFE<\0p\0\x00\xD8<\0"s);  // a lone high surrogate
                      }},
        // Each array holds the next one twice: libplist copied its way to
        // 2^n nodes (a 40-level list of 200 bytes took gigabytes).
        MalformedCase{"sharedContainersExpandingPastTheBudget",
                      [](const std::filesystem::path& f) {
                        // The loop adds 40 arrays at indices 2 to 41, the one at index i naming
                        // index i + 1 twice, and index 42 is the leaf. A full copy would hold 2^40
                        // leaves.
                        std::vector<std::string> objects{"\xD1\x01\x02"s, "\x54hide"s};
                        for (char next = 3; next < 43; ++next) objects.push_back("\xA2"s + next + next);
                        objects.push_back("\x09"s);
                        writeTo(f, handMadeBinary(objects));
                      }},
        MalformedCase{"arrayHoldingItself",
                      [](const std::filesystem::path& f) {
                        // An array that contains itself, so a copy that follows references would
                        // never end.
                        writeTo(f, handMadeBinary({"\xD1\x01\x02"s, "\x54hide"s, "\xA1\x02"s}));
                      }},
        // libplist's plist_free recursed once per level and overflowed the
        // stack (at some 30,000 levels on a 512 KiB stack); a NUL in a tag
        // or a key is found in the same pass over the XML.
        MalformedCase{"xmlNestedTooDeepUnclosed",
                      [](const std::filesystem::path& f) {
                        // 70,000 arrays opened and never closed, far past the 512-level cap.
                        std::string arrays;
                        for (int i = 0; i < 70000; ++i) arrays += "<array>";
                        writeTo(f, "<plist version=\"1.0\"><dict><key>hide</key>" + arrays);
                      }},
        MalformedCase{"xmlKeyHoldingNulInCharacterData",
                      [](const std::filesystem::path& f) {
                        // CDATA carries the NUL inside the key's character data rather than in a
                        // tag, so the scan must look at both.
                        writeTo(f, "<plist version=\"1.0\"><dict><key><![CDATA[hide\0x]]></key><true/></dict></plist>"s);
                      }}),
    test_support::CaseName());

// UTF-16 text of `ascii`, in either byte order.
std::string utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  // Valid only for ASCII input: each character becomes two bytes with a zero high byte, placed
  // first for big-endian.
  for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// The declaration names UTF-16; the readable cases pair it with UTF-16 bytes, and the UTF-8 mark
// case reuses the same text.
const std::string kHideTrueXml =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><dict><key>hide</key><true/></dict></plist>";

struct ReadableCase : test_support::NamedCase {
  std::function<std::string()> bytes;  // a list in which "hide" reads true
};

class PropertyListReadable : public PropertyListTest, public testing::WithParamInterface<ReadableCase> {};

// Lists the platform reads, in the encodings and shapes its writers make.
TEST_P(PropertyListReadable, ReadsTheKeys) {
  // Reads through the mutable class and requires "hide" to be a number that reads true.
  writeRaw(GetParam().bytes());
  auto prefs = load(NSMutableDictionary::objcClass());
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(as<NSNumber>(value(prefs, "hide"))->boolValue());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PropertyListReadable,
    testing::Values(
        ReadableCase{"xmlWithUtf8ByteOrderMark", [] { return "\xEF\xBB\xBF" + kHideTrueXml; }},
        ReadableCase{"xmlInUtf16LittleEndianWithMark", [] { return "\xFF\xFE" + utf16(kHideTrueXml, false); }},
        ReadableCase{"xmlInUtf16BigEndianWithMark", [] { return "\xFE\xFF" + utf16(kHideTrueXml, true); }},
        ReadableCase{"xmlInUtf16BigEndianWithoutMark", [] { return utf16(kHideTrueXml, true); }},
        // One array under two keys: libplist copies it, which costs little.
        ReadableCase{"binaryContainerReferredToTwice",
                     [] {
                       return handMadeBinary({"\xD3\x01\x02\x03\x04\x05\x05"s, "\x54hide"s, "\x51" "a"s,
                                              "\x51" "b"s, "\x09"s, "\xA2\x04\x04"s});
                     }},
        ReadableCase{"binaryStringValueHoldingNul",
                     [] {
                       // The value string holds a NUL; unlike a NUL in a key, this list is
                       // accepted.
                       return handMadeBinary({"\xD2\x01\x02\x03\x04"s, "\x54hide"s, "\x55other"s, "\x09"s,
                                              "\x53" "a\0b"s});
                     }},
        ReadableCase{"xmlStringValueHoldingNul",
                     [] {
                       return "<plist version=\"1.0\"><dict><key>hide</key><true/>"
                              "<key>other</key><string>a\0b</string></dict></plist>"s;
                     }},
        // Many containers side by side nest no deeper than two.
        ReadableCase{"xmlManyEmptyContainers",
                     [] {
                       // 65,536 empty sibling dictionaries inside one array: wide, not deep, so
                       // the nesting cap must count depth, not containers.
                       std::string dicts;
                       for (int i = 0; i < 65536; ++i) dicts += "<dict/>";
                       return "<plist version=\"1.0\"><dict><key>hide</key><true/><key>many</key><array>" + dicts +
                              "</array></dict></plist>";
                     }}),
    test_support::CaseName());

// A NUL inside a UTF-16 or XML string is kept, not cut short. (libplist
// ends a binary ASCII string at its first NUL, which changes no boolean
// reading: a NUL is never skipped and never reads true.)
TEST_F(PropertyListTest, StringsHoldingNulAreReadWhole) {
  writeRaw(handMadeBinary({"\xD1\x01\x02"s, "\x54hide"s, "\x64\0Y\0E\0S\0\0"s}));
  auto prefs = load(NSMutableDictionary::objcClass());
  ASSERT_TRUE(prefs);
  // The s-suffixed literal keeps the trailing NUL, so the comparison checks that it survived.
  EXPECT_EQ(as<NSString>(value(prefs, "hide"))->utf8(), "YES\0"s);

  writeRaw("<plist version=\"1.0\"><dict><key>hide</key><string>NO\0</string></dict></plist>"s);
  prefs = load(NSMutableDictionary::objcClass());
  ASSERT_TRUE(prefs);
  EXPECT_EQ(as<NSString>(value(prefs, "hide"))->utf8(), "NO\0"s);
}

// The hand-made lists above hold only their one fault: the same lists
// without it read.
TEST_F(PropertyListTest, HandMadeBinaryListsRead) {
  writeRaw(hideTrueWithKey("\x64\0h\0i\0d\0e"s));  // "hide" in UTF-16
  auto prefs = load(NSMutableDictionary::objcClass());
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(as<NSNumber>(value(prefs, "hide"))->boolValue());

  // Leaves and empty containers may be shared: copying them costs nothing.
  writeRaw(handMadeBinary({"\xD4\x01\x02\x03\x04\x05\x05\x06\x06"s, "\x56" "enable"s, "\x54hide"s, "\x55" "empty"s,
                           "\x55other"s, "\x09"s, "\xA0"s}));
  prefs = load(NSMutableDictionary::objcClass());
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(as<NSNumber>(value(prefs, "enable"))->boolValue());
  EXPECT_TRUE(as<NSNumber>(value(prefs, "hide"))->boolValue());
  EXPECT_EQ(as<NSArray>(value(prefs, "empty"))->count(), 0u);
  EXPECT_EQ(as<NSArray>(value(prefs, "other"))->count(), 0u);
}

// One nesting input, and whether the load should succeed.
struct NestingCase : test_support::NamedCase {
  std::function<std::string()> bytes;
  bool reads;
};

class PropertyListNesting : public PropertyListTest, public testing::WithParamInterface<NestingCase> {};

// Deeper nesting overflowed the stack: in libplist's binary parser, and in
// the conversion to objects for XML.
TEST_P(PropertyListNesting, ReadsUpTo512Levels) {
  writeRaw(GetParam().bytes());
  auto prefs = load(NSDictionary::objcClass());
  // 512 levels load and 513 do not, for XML and binary alike, with the root dictionary counted as
  // a level.
  EXPECT_EQ(static_cast<bool>(prefs), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(Table, PropertyListNesting,
                         testing::Values(NestingCase{"xml512", [] { return nestedXml(512); }, true},
                                         NestingCase{"xml513", [] { return nestedXml(513); }, false},
                                         NestingCase{"binary512", [] { return nestedBinary(512); }, true},
                                         NestingCase{"binary513", [] { return nestedBinary(513); }, false}),
                         test_support::CaseName());

TEST_F(PropertyListTest, WritingReplacesTheFileAtomically) {
  std::string error;
  auto first = objc::make<NSMutableDictionary>();
  first->setObjectForKey(NSNumber::numberWithBool(true).get(), "enable"_ns.get());
  // The first write supplies the bytes that a failed write must leave untouched.
  ASSERT_TRUE(foundation::writePropertyList(first.get(), kPrefsPath, foundation::PropertyListFormat::Xml, &error));
  std::string before = readRaw();

  // An object with no property-list form fails before anything is written.
  auto bad = objc::make<NSMutableDictionary>();
  bad->setObjectForKey(NSURL::URLWithString("http://x/"_ns.get()).get(), "url"_ns.get());
  EXPECT_FALSE(foundation::writePropertyList(bad.get(), kPrefsPath, foundation::PropertyListFormat::Xml, &error));
  // The message names the class with no property-list form.
  EXPECT_NE(error.find("NSURL"), std::string::npos) << error;
  EXPECT_EQ(readRaw(), before);
  // A nil root is refused, and a null error pointer is accepted.
  EXPECT_FALSE(foundation::writePropertyList(nullptr, kPrefsPath, foundation::PropertyListFormat::Xml, nullptr));

  error.clear();
  // A missing parent folder fails the write, and the message names the requested device path.
  EXPECT_FALSE(foundation::writePropertyList(first.get(), "/var/mobile/Missing/x.plist",
                                             foundation::PropertyListFormat::Binary, &error));
  EXPECT_NE(error.find("/var/mobile/Missing/x.plist"), std::string::npos) << error;

  auto second = objc::make<NSMutableDictionary>();
  second->setObjectForKey(NSNumber::numberWithBool(false).get(), "enable"_ns.get());
  ASSERT_TRUE(
      foundation::writePropertyList(second.get(), kPrefsPath, foundation::PropertyListFormat::Binary, &error));
  // The binary write replaces the XML file: the value now reads false.
  EXPECT_FALSE(as<NSNumber>(value(load(NSDictionary::objcClass()), "enable"))->boolValue());
  // Only the preferences file should remain in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env_.host("/var/mobile/Library/Preferences")),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left behind";
}

}  // namespace
