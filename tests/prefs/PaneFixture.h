#pragma once
// The settings bundle installed into a device root of its own, the Settings
// application launched in this process, and the pane opened as a user does.

#include "apps/installer/Installer.h"
#include "apps/settings/SettingsApplication.h"
#include "platform/device/Clock.h"
#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/RunLoop.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace panetest {

class PaneFixture : public ::testing::Test {
 public:
  PaneFixture();
  ~PaneFixture() override;

  // Changes the device's conditions before anything has been launched.
  void setConditions(const std::function<void(device::Conditions&)>& change);
  void install(const installer::InstallOptions& options);
  // Launches Settings, opens the pane (installing first if not yet done)
  // and lets its rows arrive.
  PSListController& open();
  [[nodiscard]] objc::Strong<PSSpecifier> rowWithKey(const char* key) const;
  [[nodiscard]] objc::Strong<PSSpecifier> followRow() const;
  static unsigned char& adHeader();

  device::ManualClock clock_;
  device::EventRecorder events_;
  std::string root_;
  bool installed_ = false;
  settings::SettingsApplication* app_ = nullptr;
  objc::Strong<PSListController> pane_;
};

std::string textOf(const objc::Strong<NSObject>& value);

}  // namespace panetest
