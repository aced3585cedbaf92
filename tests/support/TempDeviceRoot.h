#pragma once
// A fresh, empty device root for one test, removed afterwards.
//
//   testsupport::TempDeviceRoot root;               // device::setRoot(<new folder>)
//   auto host = root.host("/var/mobile/x.plist");    // where that device path lies
//   root.makeFolder("/var/mobile/Documents");

#include <filesystem>
#include <string_view>

namespace testsupport {

class TempDeviceRoot {
 public:
  TempDeviceRoot();
  ~TempDeviceRoot();
  TempDeviceRoot(const TempDeviceRoot&) = delete;
  TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  [[nodiscard]] std::filesystem::path host(std::string_view devicePath) const;
  // Creates the folder and its parents; gives its host path.
  std::filesystem::path makeFolder(std::string_view devicePath) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace testsupport
