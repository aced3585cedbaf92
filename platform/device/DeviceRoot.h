#pragma once
// The device root: a host folder that stands for the device's file system.
//
//   device::setRoot("/tmp/dev");
//   device::resolve("/var/mobile/Library/Preferences/x.plist")
//       -> "/tmp/dev/var/mobile/Library/Preferences/x.plist"
//
// Every device path resolves inside the root. Paths are normalised by their
// text: "." parts go, ".." stops at the root, so no device path names a file
// outside it. A relative path is taken from "/", the working folder of an
// application on the device.

#include <filesystem>
#include <string>
#include <string_view>

namespace device {

void setRoot(const std::filesystem::path& hostFolder);
[[nodiscard]] std::filesystem::path root();
[[nodiscard]] std::filesystem::path resolve(std::string_view devicePath);
// The device path of a host path inside the root, e.g. "/var/mobile/x" (empty
// when the host path lies outside the root).
[[nodiscard]] std::string devicePathOf(const std::filesystem::path& hostPath);

}  // namespace device
