#include "tests/hook/HostFixture.h"

#include "platform/assetslibrary/ImportThreads.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/MainThread.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIAlertController.h"
#include "shared/Preferences.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace hooktest {

using namespace std::chrono_literals;

HostFixture::HostFixture() {
  char folder[] = "/tmp/klipo-host-XXXXXX";
  root_ = mkdtemp(folder);
  device::setRoot(root_);
}

HostFixture::~HostFixture() {
  // Every save started by a test has ended before the device goes away.
  EXPECT_TRUE(dispatch::waitForGlobalQueueIdle(30s));
  EXPECT_TRUE(assetslibrary::waitForImports(30s));
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(device::mainThreadViolations(), 0u);
  std::filesystem::remove_all(root_);
}

void HostFixture::install(const installer::InstallOptions& options) {
  std::string error;
  ASSERT_TRUE(installer::install(options, error)) << error;
  installed_ = true;
}

host::HostApplication& HostFixture::launch(const host::HostOptions& options) {
  if (!installed_) install({});
  return host::HostApplication::launch(options);
}

void HostFixture::setPreferences(std::initializer_list<std::pair<const char*, objc::Strong<NSObject>>> values) {
  auto prefs = objc::make<NSMutableDictionary>();
  for (const auto& [key, value] : values) prefs->setObjectForKey(value.get(), NSString::from(key).get());
  std::filesystem::create_directories(device::resolve(tessaly::kPreferencesPath).parent_path());
  std::string error;
  ASSERT_TRUE(foundation::writePropertyList(prefs.get(), tessaly::kPreferencesPath,
                                            foundation::PropertyListFormat::Binary, &error))
      << error;
}

void HostFixture::setPreference(const char* key, bool on) { setPreferences({{key, boolean(on)}}); }

void HostFixture::writePreferencesFile(const std::string& bytes) {
  auto path = device::resolve(tessaly::kPreferencesPath);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool HostFixture::pressAndPickSaveGIF(RCGIFViewController* viewer) {
  RunLoop::main().fastForwardBy(1.0);
  viewer->view()->touchDown({10, 10});
  RunLoop::main().fastForwardBy(0.7);
  viewer->view()->touchUp();
  RunLoop::main().fastForwardBy(1.0);
  auto* sheet = objc::as<UIAlertController>(viewer->presentedViewController().objcId());
  return sheet && sheet->pickAction("Save GIF");
}

std::vector<device::Event> HostFixture::logEvents() const {
  std::vector<device::Event> lines;
  for (auto& event : events_.events()) {
    if (event.kind == "log") lines.push_back(std::move(event));
  }
  return lines;
}

void HostFixture::removePreferencesFile() { std::filesystem::remove(device::resolve(tessaly::kPreferencesPath)); }

std::string HostFixture::hostPath(const std::string& devicePath) const { return device::resolve(devicePath).string(); }

device::Subscription HostFixture::whenShown(std::string kind, std::string text, std::function<void()> probe) {
  return device::subscribe([kind = std::move(kind), text = std::move(text), probe = std::move(probe)](const auto& e) {
    if (e.kind == kind && e.text == text) probe();
  });
}

objc::Strong<NSObject> boolean(bool value) { return NSNumber::numberWithBool(value); }
objc::Strong<NSObject> integer(long long value) { return NSNumber::numberWithLongLong(value); }
objc::Strong<NSObject> text(const char* value) { return NSString::from(value); }

}  // namespace hooktest
