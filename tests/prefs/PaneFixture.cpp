/*
 * Installs the settings bundle, launches Settings and opens the TessalyPrefs pane for each test,
 * then closes it on teardown. open() installs with default options unless install() ran first,
 * reuses an already launched application, and runs the clock 0.2 s so the deferred rows arrive.
 */
#include "tests/prefs/PaneFixture.h"

#include "tests/support/PaneRows.h"

#include <dlfcn.h>

namespace test_prefs {

PaneFixture::~PaneFixture() {
  if (app_) app_->closePane();
  pane_ = nullptr;
  // Lets the pane's timer and the closing transitions run out before the
  // environment's own check.
  env_.fastForwardBy(30.0);
}

void PaneFixture::install(const installer::InstallOptions& options) {
  std::string error;
  // On failure the assertion returns from install alone, so installed_ stays false and a later
  // open() tries a default install.
  ASSERT_TRUE(installer::install(options, error)) << error;
  installed_ = true;
}

PSListController& PaneFixture::open() {
  if (!installed_) install({});
  std::string error;
  if (!app_) app_ = &settings::SettingsApplication::launch();
  pane_ = app_->openPane("TessalyPrefs", error);
  EXPECT_TRUE(pane_) << error;
  env_.fastForwardBy(0.2);
  return *pane_;
}

objc::Strong<PSSpecifier> PaneFixture::followRow() const {
  return test_support::rowWhere(*pane_, [](const PSSpecifier& row) { return row.cellType() == PSButtonCell; });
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

}  // namespace test_prefs
