/*
 * Creates a uniquely named folder in the system temporary directory, makes it the device root, and
 * removes it with everything in it on destruction; host and makeFolder map device paths through
 * the current device root.
 */
#include "tests/support/TempDeviceRoot.h"

#include "platform/device/DeviceRoot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

TempDeviceRoot::TempDeviceRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "klipo-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("TempDeviceRoot: mkdtemp");
    std::abort();
  }
  folder_ = pattern;
  device::setRoot(folder_);
}

TempDeviceRoot::~TempDeviceRoot() {
  std::error_code ec;
  // The error_code form keeps removal failures from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ec);
}

std::filesystem::path TempDeviceRoot::host(std::string_view devicePath) const { return device::resolve(devicePath); }

std::filesystem::path TempDeviceRoot::makeFolder(std::string_view devicePath) const {
  auto path = host(devicePath);
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace testsupport
