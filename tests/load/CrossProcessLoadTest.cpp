// The two deliverables under load in two processes on one device: the
// Settings application (a process of its own) flips "hide" thousands of times
// while this process, the host with the hook library loaded, sets the user
// names thousands of times. The file is replaced whole, so every decision the
// hook library makes reads either the old file or the new one.
#include "tests/hook/HostFixture.h"

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "shared/PreferenceNames.h"
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <string>
#include <vector>

namespace test_hook {
namespace {

using namespace foundation::literals;
using namespace std::chrono_literals;

constexpr int kFlips = 2000;  // even: the switch ends as it started, off
constexpr std::size_t kMinSets = 2000;
constexpr std::size_t kMaxSets = 1'000'000;
constexpr auto kBound = 90s;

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
    auto root = foundation::readPropertyList(shared::kPreferencesPath);
    auto* prefs = objc::as<NSDictionary>(root.objcId());
    if (!prefs) return fail("the preferences file held no dictionary");
    auto hide = prefs->objectForKey(NSString::from(shared::kHideKey).get());
    auto* number = objc::as<NSNumber>(hide.objcId());
    if (!number || !number->isBoolean()) fail("the preferences file held no boolean \"hide\"");
  }

  void fail(std::string what) {
    if (invalid++ == 0) firstInvalid = std::move(what);
  }
};

class CrossProcessLoad : public HostFixture {};

TEST_F(CrossProcessLoad, EveryLabelAndEveryReadSeesAWholeFileWhileSettingsFlipsTheSwitch) {
  setPreference(shared::kHideKey, false);
  auto& app = launch();

  test_support::ChildProcess settingsApp(
      {KLIPO_SWITCH_FLIPPER, env_.root().string(), shared::kHideKey, std::to_string(kFlips)});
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
  // Past the bound it is stopped at once.
  auto flipped = std::chrono::steady_clock::now() >= deadline ? settingsApp.wait(0s) : settingsApp.wait();
  ASSERT_EQ(flipped.status, 0) << "the Settings process failed (" << flipped.err << ") or did not flip " << kFlips
                               << " times within the bound";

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
}  // namespace test_hook
