#include "tests/prefs/PaneFixture.h"

#include "platform/device/DeviceRoot.h"
#include "platform/device/MainThread.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace panetest {

PaneFixture::PaneFixture() {
  char folder[] = "/tmp/klipo-pane-XXXXXX";
  root_ = mkdtemp(folder);
  device::setRoot(root_);
}

PaneFixture::~PaneFixture() {
  if (app_) app_->closePane();
  pane_ = nullptr;
  RunLoop::main().fastForwardBy(30.0);
  EXPECT_EQ(device::mainThreadViolations(), 0u);
  std::filesystem::remove_all(root_);
}

void PaneFixture::setConditions(const std::function<void(device::Conditions&)>& change) {
  std::string error;
  auto conditions = device::loadConditions(error);
  ASSERT_TRUE(conditions) << error;
  change(*conditions);
  ASSERT_TRUE(device::saveConditions(*conditions, error)) << error;
  device::reloadConditions();
}

void PaneFixture::install(const installer::InstallOptions& options) {
  std::string error;
  ASSERT_TRUE(installer::install(options, error)) << error;
  installed_ = true;
}

PSListController& PaneFixture::open() {
  if (!installed_) install({});
  std::string error;
  if (!app_) app_ = &settings::SettingsApplication::launch();
  pane_ = app_->openPane("TessalyPrefs", error);
  EXPECT_TRUE(pane_) << error;
  RunLoop::main().fastForwardBy(0.2);
  return *pane_;
}

objc::Strong<PSSpecifier> PaneFixture::rowWithKey(const char* key) const {
  for (const auto& section : pane_->sections()) {
    for (const auto& row : section.rows) {
      if (textOf(row->propertyForKey(NSString::from("key").get())) == key) return row;
    }
  }
  return nullptr;
}

objc::Strong<PSSpecifier> PaneFixture::followRow() const {
  for (const auto& section : pane_->sections()) {
    for (const auto& row : section.rows) {
      if (row->cellType() == PSButtonCell) return row;
    }
  }
  return nullptr;
}

unsigned char& PaneFixture::adHeader() {
  auto* flag = static_cast<unsigned char*>(dlsym(RTLD_DEFAULT, "AdHeader"));
  if (!flag) objc::fatal("the settings bundle exports no AdHeader");
  return *flag;
}

std::string textOf(const objc::Strong<NSObject>& value) {
  auto* text = objc::as<NSString>(value.objcId());
  return text ? text->utf8() : std::string();
}

}  // namespace panetest
