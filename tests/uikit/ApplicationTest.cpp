#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "platform/device/Conditions.h"
#include "platform/device/DeviceRoot.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

using namespace objc::literals;

namespace {

struct SystemCase {
  const char* name;
  const char* systemVersion;
  bool hasAlertController;
};

class StartupTest : public ::testing::TestWithParam<SystemCase> {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("klipo-uikit-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    device::setRoot(root_);
    device::Conditions conditions;
    conditions.systemVersion = GetParam().systemVersion;
    std::string error;
    ASSERT_TRUE(device::saveConditions(conditions, error)) << error;
    device::reloadConditions();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
};

TEST_P(StartupTest, RegistersTheAlertClassesOnlyWhereTheSystemHasThem) {
  EXPECT_FALSE(objc_getClass("UIAlertController"));
  uikit::startApplication();
  EXPECT_EQ(objc_getClass("UIAlertController") != Nil, GetParam().hasAlertController);
  EXPECT_EQ(objc_getClass("UIAlertAction") != Nil, GetParam().hasAlertController);
}

INSTANTIATE_TEST_SUITE_P(Systems, StartupTest,
                         ::testing::Values(SystemCase{"iOS9", "9.2", true}, SystemCase{"iOS8", "8.0", true},
                                           SystemCase{"iOS7", "7.1", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(UIApplication, HasAFullScreenKeyWindowThatShowsItsRootController) {
  auto application = objc::send<objc::Strong<UIApplication>()>(UIApplication::objcClass(), "sharedApplication"_sel);
  EXPECT_EQ(application, UIApplication::sharedApplication());
  auto window = application->keyWindow();
  EXPECT_EQ(window->frame(), CGRectMake(0, 0, 375, 667));

  auto root = objc::make<UIViewController>();
  window->setRootViewController(root.get());
  EXPECT_EQ(objc::send<objc::Strong<UIViewController>()>(window, "rootViewController"_sel), root);
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews().front(), root->view());

  auto next = objc::make<UIViewController>();
  window->setRootViewController(next.get());
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews().front(), next->view());
}

}  // namespace
