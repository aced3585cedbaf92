/*
 * Keeps the host folder that stands for the device root behind a mutex, and maps device paths to
 * host paths and back by their text alone. The file system is not consulted except to make a host
 * path absolute.
 */
#include "platform/device/DeviceRoot.h"

#include <mutex>
#include <vector>

namespace device {

namespace {

std::mutex rootMutex;
std::filesystem::path& rootFolder() {
  static std::filesystem::path folder = "/tmp/klipo-device";
  return folder;
}

}  // namespace

void setRoot(const std::filesystem::path& hostFolder) {
  std::lock_guard lock(rootMutex);
  std::error_code ec;
  auto folder = std::filesystem::absolute(hostFolder, ec);
  // When absolute() fails, the given path is kept as it is, still normalised.
  rootFolder() = (ec ? hostFolder : folder).lexically_normal();
}

std::filesystem::path root() {
  std::lock_guard lock(rootMutex);
  return rootFolder();
}

std::filesystem::path resolve(std::string_view devicePath) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Using <= means the text after the last slash is taken too. For example, "/a/../../b" gives the
  // parts [b], because a ".." on an empty list is dropped.
  while (start <= devicePath.size()) {
    std::size_t end = devicePath.find('/', start);
    if (end == std::string_view::npos) end = devicePath.size();
    std::string_view part = devicePath.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::filesystem::path host = root();
  for (auto part : parts) host /= std::filesystem::path(std::string(part));
  return host;
}

std::string devicePathOf(const std::filesystem::path& hostPath) {
  auto base = root();
  std::error_code ec;
  auto absolute = std::filesystem::absolute(hostPath, ec);
  if (ec) return {};
  auto relative = absolute.lexically_normal().lexically_relative(base);
  // A host path outside the root yields a relative path that starts with "..", or an empty one;
  // both give an empty result.
  if (relative.empty() || *relative.begin() == "..") return {};
  std::string text = "/" + relative.generic_string();
  return text == "/." ? "/" : text;
}

}  // namespace device
