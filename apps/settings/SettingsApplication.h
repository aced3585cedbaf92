#pragma once
// The Settings application, as a process on the simulated device.
//
//   auto& settings = settings::SettingsApplication::launch();
//   std::string error;
//   auto pane = settings.openPane("TessalyPrefs", error);   // none, and why, on failure
//   device::RunLoop::main().fastForwardBy(0.2);                      // the pane's timers fire
//   pane->sections();                                        // what it shows
//
// Launching starts UIKit and, where the system has it (from 6.0), the Social
// framework (social::startFramework), before any bundle loads.
//
// Opening a pane does what the Settings application does when the user taps
// an add-on's entry: it reads the entry (PreferenceBundle.h), loads the
// bundle, creates its principal class by name through the runtime (`alloc`,
// then `init`), loads the view (`view`, which makes the table), and sends
// `viewWillAppear:` YES, upon which the Preferences framework asks the pane
// for its rows and the table asks for each section's header. The pane stays
// open, held by the application, until another is opened or closePane().
//
// One launch per process. Main thread only; timers fire as the caller runs
// device::RunLoop::main().

#include "platform/preferences/PSListController.h"

#include <string>
#include <string_view>

namespace settings {

inline constexpr const char* kBundleIdentifier = "com.apple.Preferences";
inline constexpr const char* kExecutableName = "Preferences";
// A system application keeps its data in the mobile user's home.
inline constexpr const char* kDataContainer = "/var/mobile";

class SettingsApplication {
 public:
  static SettingsApplication& launch();

  // The entry's pane, open and shown; none, with a message in `error`, when
  // the entry, its bundle or its class cannot be found or the pane cannot be
  // made.
  objc::Strong<PSListController> openPane(std::string_view entryName, std::string& error);
  // The open pane, or none.
  [[nodiscard]] objc::Strong<PSListController> pane() const;
  // The open pane's entry text in the Settings list.
  [[nodiscard]] const std::string& paneLabel() const { return label_; }
  // Lets go of the open pane, as going back to the Settings list does.
  void closePane();

 private:
  SettingsApplication();

  objc::Strong<PSListController> pane_;
  std::string label_;
};

}  // namespace settings
