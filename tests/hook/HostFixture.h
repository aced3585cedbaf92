#pragma once
// A device root of its own per test, the deliverables installed into it, a
// manual clock, and the host application launched in this process with the
// hook library loaded by the device's loader — as on a device.

#include "apps/host/HostApplication.h"
#include "apps/installer/Installer.h"
#include "platform/device/Clock.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace hooktest {

class HostFixture : public ::testing::Test {
 public:
  // Used from parameter tables too, so public.
  HostFixture();
  ~HostFixture() override;

  // Installs (unless done already) and launches the host.
  host::HostApplication& launch(const host::HostOptions& options = {});
  void install(const installer::InstallOptions& options);

  // The preferences file, as the Settings application writes it (binary),
  // holding exactly these values.
  void setPreferences(std::initializer_list<std::pair<const char*, objc::Strong<NSObject>>> values);
  void setPreference(const char* key, bool on);
  // The preferences file with these exact bytes.
  void writePreferencesFile(const std::string& bytes);
  void removePreferencesFile();

  // As a user saves: long-presses the clip viewer past the recognizer's
  // minimum duration and picks "Save GIF" on the sheet; false when no sheet
  // offered it.
  bool pressAndPickSaveGIF(RCGIFViewController* viewer);

  // The system log lines so far: their texts, or whole, with their levels.
  [[nodiscard]] std::vector<std::string> logLines() const { return events_.texts("log"); }
  [[nodiscard]] std::vector<device::Event> logEvents() const;
  [[nodiscard]] std::string hostPath(const std::string& devicePath) const;
  // Runs `probe` at the very moment the device shows KIND: TEXT, on the
  // thread that shows it, for as long as the subscription lives.
  [[nodiscard]] static device::Subscription whenShown(std::string kind, std::string text,
                                                      std::function<void()> probe);

  device::ManualClock clock_;
  device::EventRecorder events_;
  std::string root_;
  bool installed_ = false;
};

objc::Strong<NSObject> boolean(bool value);
objc::Strong<NSObject> integer(long long value);
objc::Strong<NSObject> text(const char* value);

}  // namespace hooktest
