#pragma once
// A device root in a fresh temporary folder, set as the device's root and
// removed with its owner, for every program of the project's checks: the
// device environment of the tests, the benchmarks, the fuzz targets.
//
//   test_support::ScratchDeviceRoot root("klipo-bench");   // device::setRoot(/tmp/klipo-bench-XXXXXX)
//   root.folder()                                          // its host folder
//
// A folder that cannot be made stops the program, saying why: nothing that
// follows could run without it.

#include "platform/device/DeviceRoot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

class ScratchDeviceRoot {
 public:
  explicit ScratchDeviceRoot(const char* prefix) {
    std::error_code ec;
    auto temporary = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : temporary) / prefix).string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror(("cannot make a device root " + pattern).c_str());
      std::abort();
    }
    folder_ = pattern;
    device::setRoot(folder_);
  }
  ~ScratchDeviceRoot() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScratchDeviceRoot(const ScratchDeviceRoot&) = delete;
  ScratchDeviceRoot& operator=(const ScratchDeviceRoot&) = delete;

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace test_support
