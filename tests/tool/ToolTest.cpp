// The device tool as a user runs it: each command a process of its own on a
// temporary device root, its exit status, what it prints and what it leaves
// in the root; several commands at once on one root, as a user's shells run
// them; and a save killed part-way.
#include "tests/support/ChildProcess.h"
#include "tests/support/Clips.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/PreferencesFile.h"

#include "apps/host/HostApplication.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/FileLock.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "shared/PreferenceNames.h"
#include "apps/loopback/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using test_support::paddedClip;
using test_support::readFile;
using test_support::sampleClip;
using test_support::ChildProcess;
using test_support::ChildRun;

// Overlapping occurrences count too, since each search starts one character after the last match:
// "aa" occurs twice in "aaa".
std::size_t count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// Each test gets its own device environment and loopback HTTP server; commands run the tool binary
// as a separate process aimed at that environment's root with --device.
class ToolTest : public testing::Test {
 protected:
  // Prepends the tool path and the --device option so each command acts on this test's root.
  std::vector<std::string> command(std::initializer_list<std::string> arguments) const {
    std::vector<std::string> argv{KLIPO_TOOL, "--device", env_.root().string()};
    argv.insert(argv.end(), arguments);
    return argv;
  }
  ChildRun run(std::initializer_list<std::string> arguments) const { return test_support::runChild(command(arguments)); }

  // The host path of the asset that a save's "saved:" line names.
  static fs::path savedAsset(const std::string& out) {
    std::smatch match;
    // The asset path is the parenthesised text up to the end of the "saved:" line; with no such
    // line the result is an empty path.
    if (!std::regex_search(out, match, std::regex("saved: \\S+ \\((.+)\\)\n"))) return {};
    return match[1].str();
  }
  [[nodiscard]] bool preference(const char* key) const {
    // A missing or unreadable file, a non-dictionary, a missing key or a non-number all read as
    // off.
    auto prefs = objc::cast<NSDictionary>(foundation::readPropertyList(shared::kPreferencesPath));
    auto value = prefs ? objc::cast<NSNumber>(prefs->objectForKey(NSString::from(key).get())) : nullptr;
    return value && value->boolValue();
  }
  [[nodiscard]] std::set<std::string> entries(std::string_view devicePath) const {
    std::set<std::string> names;
    std::error_code ec;
    // The error_code form makes a missing folder give an empty set instead of throwing.
    for (fs::directory_iterator it(env_.host(devicePath), ec), end; !ec && it != end; it.increment(ec)) {
      names.insert(it->path().filename().string());
    }
    return names;
  }
  // The host's Documents folder, as the installer registered it.
  [[nodiscard]] fs::path documents() const {
    // Takes the first entry of the container folder, in directory order; with no entry it gives an
    // empty path. This iterator has no error_code, so a missing folder throws.
    for (const auto& container : fs::directory_iterator(env_.host("/var/mobile/Containers/Data/Application"))) {
      return container.path() / "Documents";
    }
    return {};
  }

  // Declared before server_, so it is built first and torn down last.
  test_support::DeviceEnvironment env_;
  loopback::LoopbackHttpServer server_;
};

TEST_F(ToolTest, SaveImportsTheClipAndPrintsWhereItWent) {
  server_.serveBytes("/clip.mp4", sampleClip());
  auto saved = run({"save", server_.url("/clip.mp4")});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.err, "");
  // The root starts with no preferences file, so the save reports the enable setting it applies.
  EXPECT_NE(saved.out.find("settings: enable on\n"), std::string::npos) << "a device that never set it";
  EXPECT_NE(saved.out.find("overlay: DONE!\n"), std::string::npos) << saved.out;
  EXPECT_EQ(readFile(savedAsset(saved.out)), sampleClip());
}

TEST_F(ToolTest, AFailedSaveExitsNonZeroAndSaysWhyOnStandardError) {
  // A 404 brings no body, which the tool reports as no data; no asset may appear in DCIM.
  server_.serveStatus("/gone.mp4", 404);
  auto failed = run({"save", server_.url("/gone.mp4")});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "klipo: save failed: the download brought no data\n");
  EXPECT_EQ(failed.out.find("saved:"), std::string::npos) << failed.out;
  EXPECT_TRUE(entries("/var/mobile/Media/DCIM").empty());
}

TEST_F(ToolTest, NamesShowsWhatTheLabelsDisplay) {
  auto shown = run({"names", "u/someone"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(count(shown.out, "label: u/someone\n"), 2u) << shown.out;

  // Setting "hide" changes the text of both labels, which is why each expectation counts two
  // lines.
  test_support::setPreferences({{"hide", NSNumber::numberWithBool(true)}});
  shown = run({"names", "u/someone"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(count(shown.out, "label: Hello World\n"), 2u) << shown.out;

  // Exit status 2 marks misused arguments, apart from status 1 for a failed operation.
  auto misused = run({"names", "a", "b"});
  EXPECT_EQ(misused.status, 2);
  EXPECT_EQ(misused.err, "klipo: names takes at most one TEXT\n");
}

// Installing again lays nothing that is already there: running hosts keep
// their files, and the conditions file is not rewritten.
TEST_F(ToolTest, InstallLaysTheDeliverablesOnceAndKeepsWhatIsThere) {
  auto first = run({"install"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "installed: " + env_.root().string() + "\n");
  // Inode and modification nanoseconds together show whether a file was replaced or rewritten: a
  // new file changes the inode, a rewrite in place changes the time.
  auto inode = [&](std::string_view devicePath) {
    struct stat info {};
    EXPECT_EQ(::stat(env_.host(devicePath).c_str(), &info), 0) << devicePath;
    return std::pair(info.st_ino, info.st_mtim.tv_nsec);
  };
  const char* files[] = {"/Library/MobileSubstrate/DynamicLibraries/TessalyKlipo.dylib",
                         "/Library/Frameworks/CydiaSubstrate.framework/CydiaSubstrate",
                         "/Library/PreferenceBundles/TessalyPrefs.bundle/TessalyPrefs", "/device.plist"};
  std::vector<std::pair<ino_t, long>> before;
  for (const char* file : files) before.push_back(inode(file));

  auto again = run({"install"});
  ASSERT_EQ(again.status, 0) << again.err;
  for (std::size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(inode(files[i]), before[i]) << files[i];
}

TEST_F(ToolTest, ADeviceFolderThatCannotBeUsedIsAnError) {
  std::ofstream(env_.root() / "a-file") << "not a folder";
  // An empty folder name and a path to a regular file must both be refused with a message naming
  // --device.
  for (std::string folder : {std::string(), (env_.root() / "a-file").string()}) {
    auto refused = test_support::runChild({KLIPO_TOOL, "--device", folder, "install"});
    EXPECT_EQ(refused.status, 1) << folder;
    EXPECT_EQ(refused.err.rfind("klipo: --device ", 0), 0u) << refused.err;
  }
}

// The save reads "enable" as the hook library does; where the user set it,
// the save leaves the file alone.
TEST_F(ToolTest, SaveNeverOverridesTheUsersSwitch) {
  server_.serveBytes("/clip.mp4", sampleClip());
  // With enable false the save must stop before downloading: the request count stays zero and the
  // file keeps its bytes.
  test_support::setPreferences({{"enable", NSNumber::numberWithBool(false)}, {"hide", NSNumber::numberWithBool(true)}});
  std::string before = readFile(env_.host(shared::kPreferencesPath));
  auto refused = run({"save", server_.url("/clip.mp4")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("klipo settings --flip enable"), std::string::npos) << refused.err;
  EXPECT_EQ(readFile(env_.host(shared::kPreferencesPath)), before);
  EXPECT_EQ(server_.requestCount("/clip.mp4"), 0u);

  // A string "YES" for enable counts as set by the user, so the save prints no settings line and
  // leaves the file as it was.
  test_support::setPreferences({{"enable", NSString::from("YES")}});
  before = readFile(env_.host(shared::kPreferencesPath));
  auto saved = run({"save", server_.url("/clip.mp4")});
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out.find("settings:"), std::string::npos) << saved.out;
  EXPECT_EQ(readFile(env_.host(shared::kPreferencesPath)), before);
}

// ── Several commands at once on one device root ───────────────────────────

TEST_F(ToolTest, CommandsStartedTogetherAllInstallAndRun) {
  std::vector<std::unique_ptr<ChildProcess>> names;
  // All sixteen processes start before any is waited on, so their installs and reads overlap on
  // one root.
  for (int i = 0; i < 16; ++i) {
    names.push_back(std::make_unique<ChildProcess>(command({"names", "u/reader" + std::to_string(i)})));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto shown = names[i]->wait();
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(count(shown.out, "label: u/reader" + std::to_string(i) + "\n"), 2u) << shown.out;
  }
}

TEST_F(ToolTest, SwitchesFlippedTogetherAreAllStored) {
  const char* keys[] = {"enable", "hide", "redirect1", "redirect2"};
  ASSERT_EQ(run({"install"}).status, 0);
  // Each round flips all four keys at once; they read as off after install, so the rounds expect
  // on, off, on, and a lost write leaves a key behind.
  for (bool on : {true, false, true}) {
    std::vector<std::unique_ptr<ChildProcess>> flips;
    for (const char* key : keys) flips.push_back(std::make_unique<ChildProcess>(command({"settings", "--flip", key})));
    for (auto& flip : flips) EXPECT_EQ(flip->wait().status, 0);
    for (const char* key : keys) EXPECT_EQ(preference(key), on) << key;
  }
}

// A device runs one host: a second host process waits for the first, says
// so once, and then imports its own clip.
TEST_F(ToolTest, HostProcessesOnOneDeviceTakeTurns) {
  ASSERT_EQ(run({"install"}).status, 0);
  std::string error;
  // This process holds the host lock, so each save must block waiting for it.
  auto runningHost = device::FileLock::acquire(host::kHostLockPath, error);
  ASSERT_TRUE(runningHost) << error;

  std::vector<std::string> clips;
  std::vector<std::unique_ptr<ChildProcess>> saves;
  for (int i = 0; i < 4; ++i) {
    // Each save is given a distinct clip, so a save that imported another's clip shows in the
    // content check.
    clips.push_back(paddedClip(100 * (i + 1)));
    std::string path = "/clip" + std::to_string(i) + ".mp4";
    server_.serveBytes(path, clips.back());
    saves.push_back(std::make_unique<ChildProcess>(command({"save", server_.url(path)})));
  }
  for (auto& save : saves) ASSERT_TRUE(save->waitForError("waiting for it to end", 60s));
  // Assigning an empty handle releases the lock and lets the waiting saves go on.
  runningHost = {};

  for (std::size_t i = 0; i < saves.size(); ++i) {
    auto saved = saves[i]->wait();
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Exactly one line on standard error: the waiting notice is printed once.
    EXPECT_EQ(count(saved.err, "\n"), 1u) << saved.err;
    EXPECT_EQ(readFile(savedAsset(saved.out)), clips[i]) << "save " << i << " imported another clip";
  }
}

// A save killed while it writes the temporary clip (by the file-size
// limit's signal) leaves nothing behind, and the next save leaves only
// whole files.
TEST_F(ToolTest, ASaveKilledMidWriteLeavesOnlyWholeFiles) {
  ASSERT_EQ(run({"install"}).status, 0);
  // A 2 MiB clip against a 1 MiB file-size limit, so SIGXFSZ cuts off the write of the temporary
  // clip part-way.
  const std::string large = paddedClip(2 << 20);
  server_.serveBytes("/large.mp4", large);
  auto killed = ChildProcess(command({"save", server_.url("/large.mp4")}), rlim_t{1} << 20).wait();
  ASSERT_EQ(killed.signal, SIGXFSZ) << killed.err;
  // The killed save must leave the Documents folder empty, with no partial temporary clip.
  EXPECT_TRUE(entries(device::devicePathOf(documents())).empty());

  server_.serveBytes("/clip.mp4", sampleClip());
  auto saved = run({"save", server_.url("/clip.mp4")});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // After a whole save only the temporary clip remains there, and the library holds a single
  // imported asset.
  EXPECT_EQ(entries(device::devicePathOf(documents())), std::set<std::string>{"tempVideo.mp4"});
  EXPECT_EQ(readFile(documents() / "tempVideo.mp4"), sampleClip());
  EXPECT_EQ(entries("/var/mobile/Media/DCIM"), std::set<std::string>{"100APPLE"});
  EXPECT_EQ(entries("/var/mobile/Media/DCIM/100APPLE"), std::set<std::string>{"IMG_0001.MP4"});
}

}  // namespace
