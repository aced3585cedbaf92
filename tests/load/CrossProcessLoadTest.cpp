// The two deliverables under load in two processes on one device: the
// Settings application (a process of its own) flips "hide" thousands of times
// while this process, the host with the hook library loaded, sets the user
// names thousands of times. The file is replaced whole, so every decision the
// hook library makes reads either the old file or the new one.
#include "tests/hook/HostFixture.h"

#include "platform/foundation/PropertyList.h"
#include "shared/Preferences.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace hooktest {
namespace {

using namespace foundation::literals;
using namespace std::chrono_literals;

constexpr int kFlips = 2000;  // even: the switch ends as it started, off
constexpr std::size_t kMinSets = 2000;
constexpr std::size_t kMaxSets = 1'000'000;
constexpr auto kBound = 90s;

// A program run as a child process; reaped with waitpid, killed if the test
// lets go of it while it still runs.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~ChildProcess() {
    if (running()) {
      kill(pid_, SIGKILL);
      wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  bool running() {
    if (!started() || status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
  }
  // The exit status once it has ended (waiting for it); -1 when it did not
  // exit normally or never started.
  int wait() {
    if (!started()) return -1;
    if (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, 0) != pid_) return -1;
      status_ = status;
    }
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }
  void stop() {
    if (running()) kill(pid_, SIGKILL);
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// What the labels showed and what the file held over the whole run.
struct Tally {
  std::size_t sets = 0;
  std::size_t hidden = 0;  // label reads that showed "Hello World"
  std::size_t invalid = 0;
  std::string firstInvalid;

  void label(const objc::Strong<NSString>& shown, const std::string& hostText, const char* which) {
    std::string text = shown ? shown->utf8() : "(none)";
    if (text == "Hello World") {
      ++hidden;
    } else if (text != hostText) {
      fail(std::string(which) + " showed \"" + text + "\" after the host set \"" + hostText + "\"");
    }
  }

  // The file as the hook library sees it: a dictionary holding a boolean
  // "hide", never a half-written or missing file.
  void file() {
    auto root = foundation::readPropertyList(tessaly::kPreferencesPath);
    auto* prefs = objc::as<NSDictionary>(root.objcId());
    if (!prefs) return fail("the preferences file held no dictionary");
    auto hide = prefs->objectForKey(NSString::from(tessaly::kHideKey).get());
    auto* number = objc::as<NSNumber>(hide.objcId());
    if (!number || !number->isBoolean()) fail("the preferences file held no boolean \"hide\"");
  }

  void fail(std::string what) {
    if (invalid++ == 0) firstInvalid = std::move(what);
  }
};

class CrossProcessLoad : public HostFixture {};

TEST_F(CrossProcessLoad, EveryLabelAndEveryReadSeesAWholeFileWhileSettingsFlipsTheSwitch) {
  setPreference(tessaly::kHideKey, false);
  auto& app = launch();

  ChildProcess settingsApp({KLIPO_SWITCH_FLIPPER, root_, tessaly::kHideKey, std::to_string(kFlips)});
  ASSERT_TRUE(settingsApp.started());
  Tally tally;
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  for (bool flipping = true; (flipping || tally.sets < kMinSets) && tally.sets < kMaxSets &&
                             std::chrono::steady_clock::now() < deadline;
       ++tally.sets) {
    flipping = flipping && settingsApp.running();
    std::string hostText = "u/reader_" + std::to_string(tally.sets);
    app.setUserNames(NSString::from(hostText).get());
    tally.label(app.authorLabel()->text(), hostText, "the reply author label");
    tally.label(app.sectionHeader()->label()->text(), hostText, "the section header");
    tally.file();
  }
  if (std::chrono::steady_clock::now() >= deadline) settingsApp.stop();
  ASSERT_EQ(settingsApp.wait(), 0) << "the Settings process failed (its standard error says why) or did not flip "
                                   << kFlips << " times within the bound";

  EXPECT_EQ(tally.invalid, 0u) << "first: " << tally.firstInvalid;
  EXPECT_GE(tally.sets, kMinSets);
  // "hide" is on only between two flips: a hidden name shows the run overlapped.
  EXPECT_GT(tally.hidden, 0u);

  // Every flip was stored: an even number leaves "hide" off.
  app.setUserNames("u/after"_ns.get());
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "u/after");
  EXPECT_EQ(app.sectionHeader()->label()->text()->utf8(), "u/after");
}

}  // namespace
}  // namespace hooktest
