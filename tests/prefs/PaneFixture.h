#pragma once
// The device environment with the settings bundle installed into its root,
// the Settings application launched in this process, and the pane opened as a
// user does.
//
//   TEST_F(Rows, Flip) {
//     auto& pane = open();
//     pane.flipSwitch(test_support::switchRow(pane, "hide").get());
//   }

#include "apps/installer/Installer.h"
#include "apps/settings/SettingsApplication.h"
#include "platform/foundation/NSString.h"
#include "platform/device/RunLoop.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace test_prefs {

class PaneFixture : public ::testing::Test {
 public:
  ~PaneFixture() override;

  void install(const installer::InstallOptions& options);
  // Launches Settings, opens the pane (installing first if not yet done)
  // and lets its rows arrive.
  PSListController& open();
  [[nodiscard]] objc::Strong<PSSpecifier> followRow() const;
  static unsigned char& adHeader();

  test_support::DeviceEnvironment env_;
  bool installed_ = false;
  settings::SettingsApplication* app_ = nullptr;
  objc::Strong<PSListController> pane_;
};

std::string textOf(const objc::Strong<NSObject>& value);

}  // namespace test_prefs
