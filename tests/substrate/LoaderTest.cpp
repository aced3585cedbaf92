/*
 * Tests substrate::loadLibraries, which scans the hook library folder under the device root. For
 * each .dylib it reads the optional property list of the same name, and its Filter decides whether
 * the library loads; the result lists the names loaded, skipped and failed. Before each test the
 * fixture sets a fixed process bundle identifier and executable name and registers LoaderTestHost,
 * since the Bundles, Executables and Classes filters match against these. Property lists are
 * written as raw bytes, as XML text or converted to binary by libplist, so malformed input can be
 * fed too. Plug-ins report "plugin" events and loader errors "log" events.
 */
#include "platform/substrate/Loader.h"

#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/device/Process.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace objc::literals;
using namespace std::string_literals;

namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// The host class that the hook plug-in hooks and that Classes filters name.
class Host : public NSObject {
  OBJC_CLASS(Host);
  Host() = default;
  // Returns 7, and the hook plug-in's replacement adds 35 to the original, so 42 means hooked and
  // 7 means not.
  int answer() const { return 7; }
};

Class Host::objcClass() {
  // Registered as LoaderTestHost, the name that Classes filters give and the hook plug-in looks
  // up.
  static Class cls = objc::ClassBuilder<Host, NSObject>("LoaderTestHost").method<&Host::answer>("answer").build();
  return cls;
}

// Wraps body as the contents of the root dict of a full XML property list, header and DOCTYPE
// included.
std::string xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>" +
         body + "</dict></plist>\n";
}

// Parses the XML through libplist and re-emits it in binary form. The unique_ptr frees the parsed
// tree on return, and the byte buffer is freed after being copied into the string.
std::string binary(const std::string& body) {
  std::string text = xml(body);
  plist_t root = nullptr;
  plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
  std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string out(bytes, length);
  plist_to_bin_free(bytes);
  return out;
}

// Wraps body as the dictionary under the Filter key.
std::string filter(const std::string& body) { return "<key>Filter</key><dict>" + body + "</dict>"; }

// For example list("Bundles", {"a"}) gives "<key>Bundles</key><array><string>a</string></array>".
std::string list(const char* key, const Names& items) {
  std::string out = std::string("<key>") + key + "</key><array>";
  for (const auto& item : items) out += "<string>" + item + "</string>";
  return out + "</array>";
}

// Holds the fixture's bundle identifier among another, showing one matching entry suffices; the
// mismatch list holds only the other.
const std::string kBundleMatch = list("Bundles", {"com.other.app", "com.tessaly.client"});
const std::string kBundleMismatch = list("Bundles", {"com.other.app"});
const std::string kExecutableMatch = list("Executables", {"Tessaly"});
const std::string kExecutableMismatch = list("Executables", {"Preferences"});
// Switches the filter from every list having to match to any one matching.
const std::string kModeAny = "<key>Mode</key><string>Any</string>";

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bundle identifier and executable name that the Bundles and Executables filters are
    // matched against.
    device::setProcess({"com.tessaly.client", "Tessaly", "/var/mobile/Containers/Data/Application/LOADER"});
    // Registers the host class before loading, so the ClassPresent filter and the hook plug-in
    // both find it.
    Host::objcClass();
  }

  static fs::path libraries() { return device::resolve(substrate::kDynamicLibrariesPath); }

  static void copy(const char* from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
  }
  // Adds the .dylib suffix, which the loader scans for.
  static void install(const std::string& name, const char* plugin) { copy(plugin, libraries() / (name + ".dylib")); }
  // Lays each framework as Name.framework/Name in the device root, where the hook plug-in looks
  // for it relative to its own place.
  static void installFramework(const std::string& name, const char* file) {
    copy(file, device::resolve("/Library/Frameworks/" + name + ".framework/" + name));
  }
  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // Binary mode and a std::string keep NUL bytes and leading marks exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  [[nodiscard]] Names plugins() const { return env_.events().texts("plugin"); }
  [[nodiscard]] Names logLines() const { return env_.events().texts("log"); }

 private:
  test_support::DeviceEnvironment env_;
};

enum class Outcome { Loaded, Skipped, Failed };

struct FilterCase : test_support::NamedCase {
  std::optional<std::string> plist;  // none: no property list at all
  Outcome outcome;
};

class LoaderFilter : public LoaderTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LoaderFilter, DecidesWhetherTheLibraryLoads) {
  const FilterCase& c = GetParam();
  install("Probe", KLIPO_TEST_PROBE_PLUGIN);
  // With no plist given, no filter file exists at all.
  if (c.plist) write(libraries() / "Probe.plist", *c.plist);

  substrate::LoadSummary summary = substrate::loadLibraries();

  const Names probe{"Probe.dylib"};
  // Exactly one of the three lists holds Probe.dylib, as the outcome says.
  EXPECT_EQ(summary.loaded, c.outcome == Outcome::Loaded ? probe : Names{});
  EXPECT_EQ(summary.skipped, c.outcome == Outcome::Skipped ? probe : Names{});
  EXPECT_EQ(summary.failed, c.outcome == Outcome::Failed ? probe : Names{});
  // A "plugin" event, named after the library, appears only when the library really loaded.
  EXPECT_EQ(plugins(), c.outcome == Outcome::Loaded ? probe : Names{});
  Names lines = logLines();
  if (c.outcome == Outcome::Failed) {
    ASSERT_EQ(lines.size(), 1U);
    // rfind with position 0 is a starts-with test; the reason after the path is not pinned.
    EXPECT_EQ(lines[0].rfind("MS:Error: cannot read filter /Library/MobileSubstrate/DynamicLibraries/Probe.plist: ", 0),
              0U)
        << lines[0];
  } else {
    EXPECT_EQ(lines, Names{});
  }
}

// EmptyFilter loading means an empty Filter constrains nothing; bundle matching is case-sensitive;
// one present class is enough; without Mode Any every given list must match. Malformed text, a
// non-dict root, a non-dict Filter and a non-array list each fail the library.
INSTANTIATE_TEST_SUITE_P(
    Loader, LoaderFilter,
    ::testing::Values(
        FilterCase{"NoPropertyList", std::nullopt, Outcome::Loaded},
        FilterCase{"NoFilter", xml("<key>Other</key><string>x</string>"), Outcome::Loaded},
        FilterCase{"EmptyFilter", xml(filter("")), Outcome::Loaded},
        FilterCase{"BundleMatches", xml(filter(kBundleMatch)), Outcome::Loaded},
        FilterCase{"BundleMatchesBinary", binary(filter(kBundleMatch)), Outcome::Loaded},
        FilterCase{"BundleDiffers", xml(filter(kBundleMismatch)), Outcome::Skipped},
        FilterCase{"BundleDiffersInCase", xml(filter(list("Bundles", {"com.Tessaly.client"}))), Outcome::Skipped},
        FilterCase{"ExecutableMatches", xml(filter(kExecutableMatch)), Outcome::Loaded},
        FilterCase{"ExecutableDiffers", xml(filter(kExecutableMismatch)), Outcome::Skipped},
        FilterCase{"ClassPresent", xml(filter(list("Classes", {"LoaderTestAbsent", "LoaderTestHost"}))),
                   Outcome::Loaded},
        FilterCase{"ClassMissing", xml(filter(list("Classes", {"LoaderTestAbsent"}))), Outcome::Skipped},
        FilterCase{"EveryListMustMatch", xml(filter(kBundleMatch + kExecutableMismatch)), Outcome::Skipped},
        FilterCase{"EveryListMatches", xml(filter(kBundleMatch + kExecutableMatch)), Outcome::Loaded},
        FilterCase{"ModeAnyWithOneMatch", xml(filter(kBundleMismatch + kExecutableMatch + kModeAny)),
                   Outcome::Loaded},
        FilterCase{"ModeAnyWithNoMatch", xml(filter(kBundleMismatch + kExecutableMismatch + kModeAny)),
                   Outcome::Skipped},
        FilterCase{"NotAPropertyList", std::string("Filter = { Bundles = ( x ) }"), Outcome::Failed},
        FilterCase{"RootNotADictionary", std::string("<plist version=\"1.0\"><array/></plist>"), Outcome::Failed},
        FilterCase{"FilterNotADictionary", xml("<key>Filter</key><string>x</string>"), Outcome::Failed},
        FilterCase{"BundlesNotAList", xml(filter("<key>Bundles</key><string>com.tessaly.client</string>")),
                   Outcome::Failed},
        // libplist stopped the process at an assertion reading this string;
        // it is read whole, and is not "Any".
        FilterCase{"ModeHoldingNul",
                   xml(filter(kBundleMismatch + kExecutableMatch + "<key>Mode</key><string>A\0ny</string>"s)),
                   Outcome::Skipped},
        // Cut short at the NUL, the key would read as "Mode".
        FilterCase{"KeyHoldingNul",
                   xml(filter(kBundleMismatch + kExecutableMatch + "<key>Mode\0x</key><string>Any</string>"s)),
                   Outcome::Failed},
        FilterCase{"BundleMatchesWithByteOrderMark", "\xEF\xBB\xBF" + xml(filter(kBundleMatch)), Outcome::Loaded}),
    test_support::CaseName());

// Opening a FIFO for reading would wait for a writer forever.
TEST_F(LoaderTest, AFilterThatIsNotAFileIsReportedAtOnce) {
  install("Probe", KLIPO_TEST_PROBE_PLUGIN);
  // Puts a FIFO where the filter file would be; the loader must reject it as not a regular file
  // and fail the library.
  ASSERT_EQ(::mkfifo((libraries() / "Probe.plist").c_str(), 0644), 0);

  substrate::LoadSummary summary = substrate::loadLibraries();

  EXPECT_EQ(summary.failed, Names{"Probe.dylib"});
  EXPECT_EQ(logLines(),
            Names{"MS:Error: cannot read filter /Library/MobileSubstrate/DynamicLibraries/Probe.plist: not a regular file"});
}

TEST_F(LoaderTest, LoadsEachLibraryInNameOrderAndNothingElse) {
  install("Beta", KLIPO_TEST_PROBE_PLUGIN);
  install("Alpha", KLIPO_TEST_PROBE_PLUGIN);
  // A property list without its .dylib is not loaded, and the text file is ignored.
  write(libraries() / "Gamma.plist", xml(""));
  write(libraries() / "notes.txt", "not a library");
  // A folder named like a library appears in none of the three lists.
  fs::create_directories(libraries() / "Folder.dylib");

  substrate::LoadSummary summary = substrate::loadLibraries();

  // Alpha comes first although Beta was installed first, so order comes from the names.
  EXPECT_EQ(summary.loaded, (Names{"Alpha.dylib", "Beta.dylib"}));
  EXPECT_EQ(plugins(), (Names{"Alpha.dylib", "Beta.dylib"}));
  EXPECT_EQ(summary.skipped, Names{});
  EXPECT_EQ(summary.failed, Names{});
}

TEST_F(LoaderTest, DeviceWithoutHookLibrariesLoadsNothing) {
  substrate::LoadSummary summary = substrate::loadLibraries();
  EXPECT_EQ(summary.loaded, Names{});
  EXPECT_EQ(plugins(), Names{});
  EXPECT_EQ(logLines(), Names{});
}

TEST_F(LoaderTest, HookLibraryFindsItsFrameworksInTheDeviceRootAndHooksTheHost) {
  installFramework("CydiaSubstrate", KLIPO_TEST_SUBSTRATE);
  installFramework("Opener", KLIPO_TEST_OPENER);
  install("TessalyTest", KLIPO_TEST_HOOK_PLUGIN);
  // The filter matches the fixture's bundle identifier, so the hook plug-in loads.
  write(libraries() / "TessalyTest.plist", xml(filter(kBundleMatch)));
  auto host = objc::make<Host>();

  substrate::LoadSummary summary = substrate::loadLibraries();

  EXPECT_EQ(summary.loaded, Names{"TessalyTest.dylib"});
  EXPECT_EQ(plugins(), Names{"hook"});
  // 7 from the host plus 35 from the hook gives 42.
  EXPECT_EQ(objc::send<int()>(host, "answer"_sel), 42);
  EXPECT_EQ(logLines(), Names{});
}

// The parameter names the one framework left out.
class LoaderMissingFramework : public LoaderTest, public ::testing::WithParamInterface<const char*> {};

// The library that cannot load costs only itself: the host runs unhooked and
// the next library still loads.
TEST_P(LoaderMissingFramework, LogsTheDynamicLinkersReasonAndCarriesOn) {
  const std::string missing = GetParam();
  if (missing != "CydiaSubstrate") installFramework("CydiaSubstrate", KLIPO_TEST_SUBSTRATE);
  if (missing != "Opener") installFramework("Opener", KLIPO_TEST_OPENER);
  // Alpha sorts before Beta, so Beta's load shows the loader carries on after a failure.
  install("Alpha", KLIPO_TEST_HOOK_PLUGIN);
  install("Beta", KLIPO_TEST_PROBE_PLUGIN);
  auto host = objc::make<Host>();

  substrate::LoadSummary summary = substrate::loadLibraries();

  EXPECT_EQ(summary.failed, Names{"Alpha.dylib"});
  EXPECT_EQ(summary.loaded, Names{"Beta.dylib"});
  EXPECT_EQ(plugins(), Names{"Beta.dylib"});
  // 7 means the host method stayed unhooked.
  EXPECT_EQ(objc::send<int()>(host, "answer"_sel), 7);
  Names lines = logLines();
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].rfind("MS:Error: cannot load /Library/MobileSubstrate/DynamicLibraries/Alpha.dylib: ", 0), 0U)
      << lines[0];
  // The dynamic linker's reason must name the framework that was left out.
  EXPECT_NE(lines[0].find(missing + ": cannot open shared object file"), std::string::npos) << lines[0];
}

// Each case is named after the framework it leaves out.
INSTANTIATE_TEST_SUITE_P(Loader, LoaderMissingFramework, ::testing::Values("Opener", "CydiaSubstrate"),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
