// Switch values kept in a preferences domain's file by the base's
// setPreferenceValue:specifier: and readPreferenceValue:, reached as the
// framework reaches them: through the runtime, with the row's operations.

#include "platform/preferences/PSListController.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/objc/Send.h"
#include "platform/preferences/PreferenceDomain.h"

#include "tests/preferences/TestPane.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

using test_preferences::domainSwitch;
using test_preferences::kDomainPath;

// The domain file's folder. The fixture makes it for every test, and one test removes it to check
// that a store makes it again.
const char* const kFolder = "/var/mobile/Library/Preferences";

// Each test gets a fresh device root, a plain list controller and an "enable" switch in the test
// domain. Members are built in declaration order, so env_ exists before the pane and the row.
class PreferenceValuesTest : public testing::Test {
 protected:
  PreferenceValuesTest() { env_.makeFolder(kFolder); }

  // Raw bytes at the host path of the domain file, used to check the binary header and
  // byte-for-byte sameness; a missing file gives an empty string.
  std::string fileBytes() const {
    std::ifstream in(env_.host(kDomainPath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Truncates the file and writes arbitrary bytes without the property-list writer, to plant
  // corrupt contents.
  void writeFileBytes(const std::string& bytes) const {
    std::ofstream(env_.host(kDomainPath), std::ios::binary | std::ios::trunc) << bytes;
  }
  // Seeds the domain through the library's writer in the chosen format; a failed write stops the
  // test and shows the writer's error text.
  void writeDomain(std::map<std::string, objc::Strong<NSObject>> values, foundation::PropertyListFormat format) const {
    auto dictionary = objc::make<NSDictionary>(std::move(values));
    std::string error;
    ASSERT_TRUE(foundation::writePropertyList(dictionary.get(), kDomainPath, format, &error)) << error;
  }
  // The domain's file as a reader in another process sees it.
  objc::Strong<NSDictionary> domain() const {
    return objc::cast<NSDictionary>(foundation::readPropertyList(kDomainPath));
  }
  // Turns one key's value into text. Booleans become "true" or "false", so a stored boolean is
  // told apart from the number 1. Anything else, including a missing key or a null dictionary,
  // goes through describe().
  static std::string stored(const objc::Strong<NSDictionary>& values, const char* key) {
    auto value = values ? values->objectForKey(NSString::from(key).get()) : nullptr;
    auto* number = value ? objc::as<NSNumber>(value->self()) : nullptr;
    if (number && number->isBoolean()) return number->boolValue() ? "true" : "false";
    return describe(value.objcId());
  }
  // read and set call the pane's getter and setter by selector, as the framework calls a row's
  // operations.
  objc::Strong<NSObject> read(PSSpecifier* row) const {
    return objc::send<objc::Strong<NSObject>(PSSpecifier*)>(pane_, "readPreferenceValue:"_sel, row);
  }
  void set(NSObject* value, PSSpecifier* row) const {
    objc::send<void(id, PSSpecifier*)>(pane_, "setPreferenceValue:specifier:"_sel, objc::toId(value), row);
  }

  test_support::DeviceEnvironment env_;
  objc::Strong<PSListController> pane_ = objc::make<PSListController>();
  // Declared after pane_, which it takes as its target, so the pane already exists when the row is
  // built.
  objc::Strong<PSSpecifier> enable_ = domainSwitch(pane_.get(), "Enable", "enable");
};

TEST_F(PreferenceValuesTest, FlippingStoresABooleanInTheDomainsBinaryFile) {
  EXPECT_FALSE(pane_->switchValue(enable_.get()));
  ASSERT_TRUE(pane_->flipSwitch(enable_.get()));
  // The file must begin with the binary property-list header, so the store writes binary even when
  // nothing was there before.
  EXPECT_EQ(fileBytes().substr(0, 8), "bplist00");
  auto values = domain();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->count(), 1u);
  EXPECT_EQ(stored(values, "enable"), "true");
  EXPECT_TRUE(pane_->switchValue(enable_.get()));

  ASSERT_TRUE(pane_->flipSwitch(enable_.get()));
  EXPECT_EQ(stored(domain(), "enable"), "false");  // kept as false, not removed
  EXPECT_FALSE(pane_->switchValue(enable_.get()));
  EXPECT_FALSE(pane_->lastWriteError());
  // A clean store writes nothing to the log.
  EXPECT_TRUE(env_.events().texts("log").empty());
}

TEST_F(PreferenceValuesTest, StoringOneKeyKeepsEveryOtherKey) {
  // Seeded as XML: after one flip the file must hold all four keys and must have been rewritten as
  // binary.
  writeDomain({{"hide", NSNumber::numberWithBool(true)},
               {"note", NSString::from("kept")},
               {"count", NSNumber::numberWithLongLong(3)}},
              foundation::PropertyListFormat::Xml);
  auto hide = domainSwitch(pane_.get(), "Hide", "hide");
  EXPECT_TRUE(pane_->switchValue(hide.get()));

  ASSERT_TRUE(pane_->flipSwitch(enable_.get()));
  auto values = domain();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->count(), 4u);
  EXPECT_EQ(stored(values, "enable"), "true");
  EXPECT_EQ(stored(values, "hide"), "true");
  EXPECT_EQ(stored(values, "note"), "kept");
  EXPECT_EQ(stored(values, "count"), "3");
  EXPECT_EQ(fileBytes().substr(0, 8), "bplist00");
}

// A file that could not be read for a passing reason (here: no descriptor
// left for it) fails the store; replacing it would lose its other keys.
TEST_F(PreferenceValuesTest, AFileThatCouldNotBeReadIsNotReplaced) {
  writeDomain({{"hide", NSNumber::numberWithBool(true)}, {"note", NSString::from("kept")}},
              foundation::PropertyListFormat::Binary);
  std::string before = fileBytes();
  // The store runs in a child, so the lowered descriptor limit cannot affect the test process. The
  // exit status carries the result: 0 means the store failed with a "cannot read" error.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The store's lock takes the lowest free descriptor; the file's read
    // needs one more, past the limit.
    int lowest = ::open("/dev/null", O_RDONLY);
    ::close(lowest);
    // Example: if the lowest free descriptor is 5, the limit becomes 6. Descriptor 5 is then open
    // to the lock, but opening the file for reading fails.
    rlimit limit{static_cast<rlim_t>(lowest) + 1, static_cast<rlim_t>(lowest) + 1};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    std::string error;
    bool stored = preferences::storeValue("TestPrefs", "enable", NSNumber::numberWithBool(true).get(), &error);
    ::_exit(!stored && error.find("cannot read") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store went ahead without the old file";
  // The file is byte-for-byte unchanged, so a failed read never leads to a rewrite.
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(PreferenceValuesTest, TheValueIsStoredAsItsBooleanReading) {
  // Text "YES" and the number 2 must be stored as true; text "0" and nil as false. The file holds
  // the boolean, never the raw string or number.
  const std::pair<objc::Strong<NSObject>, const char*> cases[] = {
      {NSString::from("YES"), "true"},
      {NSString::from("0"), "false"},
      {NSNumber::numberWithLongLong(2), "true"},
      {nullptr, "false"},
  };
  // The cases run in turn on one key, so each store must overwrite the one before it.
  for (const auto& [value, expected] : cases) {
    set(value.get(), enable_.get());
    EXPECT_EQ(stored(domain(), "enable"), expected) << describe(value.objcId());
  }
}

TEST_F(PreferenceValuesTest, ReadingGivesTheStoredValueElseTheRowsDefault) {
  EXPECT_FALSE(read(enable_.get()));  // no file, no default: the switch shows off

  // A "default" property supplies the value while the domain has no entry for the key.
  auto fallback = NSNumber::numberWithBool(true);
  enable_->setProperty(fallback.get(), "default"_ns.get());
  EXPECT_EQ(read(enable_.get()), objc::Strong<NSObject>(fallback));
  EXPECT_TRUE(pane_->switchValue(enable_.get()));

  writeDomain({{"hide", NSNumber::numberWithBool(true)}}, foundation::PropertyListFormat::Binary);
  EXPECT_TRUE(pane_->switchValue(enable_.get()));  // key absent: still the default
  writeDomain({{"enable", NSNumber::numberWithBool(false)}}, foundation::PropertyListFormat::Binary);
  EXPECT_FALSE(pane_->switchValue(enable_.get()));  // a stored value wins over the default
}

// One corrupt-file case: a name for the test and the raw bytes to plant.
struct CorruptFile : test_support::NamedCase {
  const char* bytes;
};

class CorruptFileTest : public PreferenceValuesTest, public testing::WithParamInterface<CorruptFile> {};

// A corrupt file reads as off. It is replaced by a dictionary holding only the new value, with
// exactly one log line naming the path. The second flip finds a good file and adds no line.
TEST_P(CorruptFileTest, IsReplacedByOneHoldingTheNewValueAndOneLineSaysSo) {
  writeFileBytes(GetParam().bytes);
  EXPECT_FALSE(pane_->switchValue(enable_.get()));
  ASSERT_TRUE(pane_->flipSwitch(enable_.get()));

  auto values = domain();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->count(), 1u);
  EXPECT_EQ(stored(values, "enable"), "true");
  EXPECT_FALSE(pane_->lastWriteError());
  auto lines = env_.events().texts("log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(kDomainPath), std::string::npos) << lines[0];

  ASSERT_TRUE(pane_->flipSwitch(enable_.get()));
  EXPECT_EQ(env_.events().texts("log").size(), 1u);  // a good file is not reported
}

INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptFileTest,
    testing::Values(CorruptFile{"NotAPropertyList", "this is not a property list"}, CorruptFile{"Empty", ""},
                    CorruptFile{"ArrayRoot",
                                "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>"},
                    CorruptFile{"CutShort", "bplist00\xd1\x01\x02"}),
    test_support::CaseName());

// True when this process can create files in `folder` despite its mode, as
// the superuser can.
bool canWriteInto(const std::filesystem::path& folder) {
  // Creates a probe file exclusively. Success means the folder's mode does not stop this process;
  // the probe is removed at once.
  auto probe = folder / ".probe";
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// A read-only folder stops the store from creating its replacement. The old file must stay
// byte-identical, and the failure must be reported and logged with the system's reason.
TEST_F(PreferenceValuesTest, AnUnwritableFolderLeavesTheOldFileWholeAndIsReported) {
  writeDomain({{"hide", NSNumber::numberWithBool(true)}}, foundation::PropertyListFormat::Binary);
  std::string before = fileBytes();
  auto folder = env_.host(kFolder);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  // Restore gives back write permission when the scope ends, even when an assertion returns early.
  struct Restore {
    std::filesystem::path folder;
    ~Restore() { ::chmod(folder.c_str(), 0755); }
  } restore{folder};
  // A process that writes anyway cannot show the failure, so the test is skipped.
  if (canWriteInto(folder)) GTEST_SKIP() << "this process writes into a read-only folder (superuser)";

  // The flip's result is not asserted; the failure is read from lastWriteError() and the log.
  pane_->flipSwitch(enable_.get());
  EXPECT_EQ(fileBytes(), before);
  ASSERT_TRUE(pane_->lastWriteError());
  EXPECT_NE(pane_->lastWriteError()->find(kDomainPath), std::string::npos);
  auto lines = env_.events().texts("log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(kDomainPath), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Permission denied"), std::string::npos) << lines[0];
  EXPECT_FALSE(pane_->switchValue(enable_.get()));

  ::chmod(folder.c_str(), 0755);
  // Once permission is back, a flip must succeed and keep the "hide" key written earlier.
  ASSERT_TRUE(pane_->flipSwitch(enable_.get()));
  EXPECT_FALSE(pane_->lastWriteError());
  EXPECT_EQ(stored(domain(), "hide"), "true");
}

TEST_F(PreferenceValuesTest, AFileThatCannotBeReplacedIsReportedAndLeftAsItWas) {
  // A directory at the file's path makes the final replace fail.
  std::filesystem::create_directory(env_.host(kDomainPath));  // a folder where the file belongs
  pane_->flipSwitch(enable_.get());
  ASSERT_TRUE(pane_->lastWriteError());
  EXPECT_TRUE(std::filesystem::is_directory(env_.host(kDomainPath)));
  auto lines = env_.events().texts("log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(kDomainPath), std::string::npos) << lines[0];
  // Lists the folder to show that the failed store left only the domain path and its lock file.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(env_.host(kFolder))) {
    names.insert(entry.path().filename().string());
  }
  // No temporary file is left; the writers' lock file stays beside the domain's.
  EXPECT_EQ(names, (std::set<std::string>{"TestPrefs.plist", "TestPrefs.plist.lock"}));
}

TEST_F(PreferenceValuesTest, ARowThatNamesNoKeyOrDomainIsReported) {
  // The row has a key but no "defaults" property, so the store has no domain to write.
  auto noDomain =
      PSSpecifier::preferenceSpecifierNamed("Loose"_ns.get(), pane_->self(), "setPreferenceValue:specifier:"_sel,
                                            "readPreferenceValue:"_sel, Nil, PSSwitchCell, Nil);
  noDomain->setProperty("enable"_ns.get(), "key"_ns.get());
  pane_->flipSwitch(noDomain.get());
  EXPECT_TRUE(pane_->lastWriteError());
  EXPECT_EQ(env_.events().texts("log").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(env_.host(kDomainPath)));
  EXPECT_FALSE(read(noDomain.get()));
}

TEST_F(PreferenceValuesTest, AMissingPreferencesFolderIsMade) {
  // Removing the whole /var tree takes the preferences folder with it; the store must make the
  // path again.
  std::filesystem::remove_all(env_.host("/var"));
  ASSERT_TRUE(pane_->flipSwitch(enable_.get()));
  EXPECT_EQ(stored(domain(), "enable"), "true");
  // domainPath maps a domain name to its file in the preferences folder.
  EXPECT_EQ(preferences::domainPath(test_preferences::kDomain), kDomainPath);
}

}  // namespace
