#pragma once
// The device environment with the deliverables installed into its root and
// the host application launched in this process with the hook library loaded
// by the device's loader — as on a device — and a user's saves in it.
//
//   TEST_F(Save, Saves) {
//     setPreference("enable", true);
//     startSave(server_.url("/clip.mp4"));    // launches the host on first use
//     ASSERT_TRUE(waitForOutcomes(1));
//   }

#include "apps/host/HostApplication.h"
#include "apps/installer/Installer.h"
#include "platform/device/Events.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/PreferencesFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_hook {

// The preferences file, as the hook tests lay it out.
using test_support::boolean;
using test_support::integer;
using test_support::removePreferencesFile;
using test_support::setPreference;
using test_support::setPreferences;
using test_support::text;
using test_support::writePreferencesFile;

class HostFixture : public ::testing::Test {
 public:
  // Installs (unless done already) and launches the host.
  host::HostApplication& launch(const host::HostOptions& options = {});
  // The host, launched with the default options on first use.
  host::HostApplication& app();
  void install(const installer::InstallOptions& options);

  // A clip viewer on `url` (on no clip when empty), its presentation over.
  objc::Strong<RCGIFViewController> openViewer(const std::string& url = {});
  // Touches the viewer for `seconds`, then lets the sheet's presentation end.
  void press(RCGIFViewController* viewer, double seconds);
  // As a user saves: opens a viewer on `url`, long-presses it past the
  // recognizer's minimum duration and picks "Save GIF" on the sheet (a
  // failure when no sheet offered it).
  objc::Strong<RCGIFViewController> startSave(const std::string& url);
  // How many saves the overlay has ended so far ("DONE!" or "ERROR. Try
  // Again."); runs the main loop until `count` have, false after 30 s.
  [[nodiscard]] std::size_t outcomesShown() const;
  bool waitForOutcomes(std::size_t count);
  // The overlay texts shown so far that are `text`.
  [[nodiscard]] std::size_t overlaysShown(const char* text) const;

  // The viewer's one long-press recognizer; none when it has none or several.
  [[nodiscard]] static UILongPressGestureRecognizer* recognizerOf(RCGIFViewController* viewer);
  [[nodiscard]] static objc::Strong<UIAlertController> sheetOf(RCGIFViewController* viewer);
  // Where a save writes the clip before the import: its device path, its host path.
  [[nodiscard]] static std::string temporaryClipPath();
  [[nodiscard]] std::filesystem::path temporaryClip() const;

  // The system log lines so far: their texts, or whole, with their levels.
  [[nodiscard]] std::vector<std::string> logLines() const { return env_.events().texts("log"); }
  [[nodiscard]] std::vector<device::Event> logEvents() const;
  // Runs `probe` at the very moment the device shows KIND: TEXT, on the
  // thread that shows it, for as long as the subscription lives.
  [[nodiscard]] static device::Subscription whenShown(std::string kind, std::string text,
                                                      std::function<void()> probe);

  test_support::DeviceEnvironment env_;
  bool installed_ = false;
  host::HostApplication* app_ = nullptr;
};

}  // namespace test_hook
