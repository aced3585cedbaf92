// `settings`: the add-on's pane in the Settings application, as a user sees
// it, and the user's taps: flipping a switch, the follow row, the share button
// and the answer to the compose sheet.
#include "apps/klipo/Commands.h"
#include "apps/settings/SettingsApplication.h"
#include "platform/ads/GADBannerView.h"
#include "platform/foundation/NSString.h"
#include "platform/device/RunLoop.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/social/SLComposeViewController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"

#include <cstdio>
#include <sstream>

using namespace std::chrono_literals;
using namespace foundation::literals;

namespace klipo {

namespace {

// A null value gives an empty string; any other goes through describe on its object id.
std::string text(const objc::Strong<NSObject>& value) { return value ? describe(value.objcId()) : ""; }

// Reads a row's property by string key, e.g. "key" for a switch's preference key or "label" for a
// button.
std::string property(PSSpecifier* row, const char* key) { return text(row->propertyForKey(NSString::from(key).get())); }

// Each line of a multi-line text gets its own "KIND: " prefix, so output stays one event per line.
void printLines(const char* kind, const std::string& textBlock) {
  std::istringstream lines(textBlock);
  for (std::string line; std::getline(lines, line);) std::printf("%s: %s\n", kind, line.c_str());
}

void printPane(PSListController* pane) {
  std::printf("title: %s\n", text(pane->title()).c_str());
  auto button = pane->navigationItem()->rightBarButtonItem();
  // Three outcomes: no right button, or a share button with or without an image.
  std::printf("right-button: %s\n", !button ? "none" : button->image() ? "share (image)" : "share (no image)");
  const auto& sections = pane->sections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    std::printf("section: %zu\n", i);
    auto header = pane->headerViewForSection(static_cast<long>(i));
    // Only headers that are ad banners are printed; any other header view is skipped.
    if (auto* banner = objc::as<GADBannerView>(header.objcId())) {
      CGRect frame = banner->frame();
      std::printf("header: ad banner %gx%g, unit %s\n", frame.size.width, frame.size.height,
                  text(banner->adUnitID()).c_str());
    }
    for (const auto& row : sections[i].rows) {
      auto name = text(row->name());
      // Rows that are neither switches nor buttons print nothing.
      if (row->cellType() == PSSwitchCell) {
        std::printf("switch: %s [%s] = %s\n", name.c_str(), property(row.get(), "key").c_str(),
                    pane->switchValue(row.get()) ? "on" : "off");
      } else if (row->cellType() == PSButtonCell) {
        std::printf("button: %s (%s)%s\n", name.c_str(), property(row.get(), "label").c_str(),
                    row->propertyForKey("iconImage"_ns.get()) ? " with icon" : "");
      }
    }
    if (!sections[i].footerText.empty()) printLines(sections[i].footerCentered() ? "footer (centred)" : "footer",
                                                    sections[i].footerText);
  }
}

// Scans sections in order and returns the first matching row, or null when none matches.
PSSpecifier* rowWhere(PSListController* pane, const std::function<bool(PSSpecifier*)>& match) {
  for (const auto& section : pane->sections()) {
    for (const auto& row : section.rows) {
      if (match(row.get())) return row.get();
    }
  }
  return nullptr;
}

bool flip(PSListController* pane, const std::string& key) {
  // Matches on the row's "key" property, so --flip names the preference key, not the label shown
  // on the row.
  auto* row = rowWhere(pane, [&](PSSpecifier* r) { return r->cellType() == PSSwitchCell && property(r, "key") == key; });
  if (!row) {
    std::fprintf(stderr, "klipo: the pane has no switch for the key %s\n", key.c_str());
    return false;
  }
  pane->flipSwitch(row);
  if (pane->lastWriteError()) {
    std::fprintf(stderr, "klipo: the switch was not stored: %s\n", pane->lastWriteError()->c_str());
    return false;
  }
  std::printf("settings: %s %s\n", key.c_str(), pane->switchValue(row) ? "on" : "off");
  return true;
}

bool tapFollow(PSListController* pane) {
  // Takes the first button row anywhere in the pane as the follow row.
  auto* row = rowWhere(pane, [](PSSpecifier* r) { return r->cellType() == PSButtonCell; });
  if (!row) {
    std::fprintf(stderr, "klipo: the pane has no follow row\n");
    return false;
  }
  return pane->tapRow(row);
}

bool tapShare(PSListController* pane, bool post) {
  auto button = pane->navigationItem()->rightBarButtonItem();
  if (!button) {
    std::fprintf(stderr, "klipo: the pane has no share button\n");
    return false;
  }
  button->tap();
  // Runs the queued work so whatever the tap presented is in place before it is checked.
  device::RunLoop::main().runUntilIdle();
  auto presented = pane->presentedViewController();
  auto* sheet = objc::as<SLComposeViewController>(presented.objcId());
  // No compose sheet still counts as success, printed as the service being unavailable.
  if (!sheet) {
    std::printf("compose: (the Twitter service is not available)\n");
    return true;
  }
  // A user answers once the sheet has finished appearing.
  device::RunLoop::main().runUntil([] { return device::RunLoop::main().pendingTimers() == 0; }, 5s);
  bool answered = post ? sheet->post() : sheet->cancel();
  // Waits up to two seconds for the sheet to go away; the result of the wait is not checked, only
  // the answer counts.
  device::RunLoop::main().runUntil([&] { return !pane->presentedViewController(); }, 2s);
  return answered;
}

}  // namespace

int runSettings(const Options& options) {
  if (!options.arguments.empty()) {
    std::fprintf(stderr, "klipo: settings takes no arguments\n");
    return 2;
  }
  bool sharing = std::find(options.taps.begin(), options.taps.end(), "share") != options.taps.end();
  // Share and an answer must come together: "--tap share" without --post or --cancel, or --post
  // without "--tap share", exits with status 2.
  if (sharing != options.post.has_value()) {
    std::fprintf(stderr, "klipo: --tap share goes with --post or --cancel (and they only with it)\n");
    return 2;
  }
  // Checked before prepareDevice, so a bad command line touches no device.
  for (const auto& tap : options.taps) {
    if (tap != "follow" && tap != "share") {
      std::fprintf(stderr, "klipo: --tap takes follow or share, not %s\n", tap.c_str());
      return 2;
    }
  }
  if (!prepareDevice(options)) return 1;
  auto& app = settings::SettingsApplication::launch();
  std::string error;
  auto pane = app.openPane("TessalyPrefs", error);
  if (!pane) {
    std::fprintf(stderr, "klipo: cannot open the pane: %s\n", error.c_str());
    return 1;
  }
  // The rows arrive a moment after the pane first asks for them.
  device::RunLoop::main().runUntil([&] { return pane->sections().size() > 1; }, 5s);

  bool ok = true;
  // flip runs before the && so every key is tried even after a failure; ok ends false if any flip
  // failed.
  for (const auto& key : options.flips) ok = flip(pane.get(), key) && ok;
  // Taps run in the given order after all flips, each even if an earlier one failed.
  for (const auto& tap : options.taps) ok = (tap == "follow" ? tapFollow(pane.get()) : tapShare(pane.get(), *options.post)) && ok;
  // Printed after the flips and taps, so switches show their new values.
  printPane(pane.get());
  device::RunLoop::main().runUntilIdle();  // the banners' ad requests answer
  app.closePane();
  return ok ? 0 : 1;
}

}  // namespace klipo
