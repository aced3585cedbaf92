#pragma once
// The one way property lists are read on this device: the preferences
// files, the loader's filters and the device's own conditions file.
//
//   auto file = device::readPropertyListFile(device::resolve(path));
//   if (!file.root) ... file.absent, or file.error says why
//   std::string text = device::plistString(node);
//
// The bytes may be binary, or XML in UTF-8 (with or without a byte-order
// mark) or UTF-16 (either byte order, with a byte-order mark or starting
// with "<"); libplist is handed plain UTF-8 XML. A file is read only when it
// is a regular file of at most kMaxPropertyListFileSize bytes, and libplist
// is given only what it can parse safely (see PropertyListScan.h).
// Thread safety: all functions may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace device {

// Far beyond any real preferences file, filter or conditions file.
inline constexpr std::size_t kMaxPropertyListFileSize = std::size_t{8} << 20;

struct PlistFree {
  void operator()(void* node) const;
};
// A libplist node tree (plist_t), freed with its owner.
using PlistNode = std::unique_ptr<void, PlistFree>;

// The root node of the bytes; none, with the reason in `error`, when they
// are not a property list libplist may be given.
[[nodiscard]] PlistNode parsePropertyList(std::span<const std::uint8_t> bytes, std::string& error);

struct PropertyListFile {
  PlistNode root;       // none when the file is absent or cannot be read as a property list
  bool absent = false;  // nothing stands at the path
  int readError = 0;    // errno when what stands there could not be read (EINVAL: not a regular file, EFBIG: too large)
  std::string error;    // why there is no root, when something stands there
};

[[nodiscard]] PropertyListFile readPropertyListFile(const std::filesystem::path& hostPath);

// The text of a string or key node, NUL characters included.
[[nodiscard]] std::string plistString(void* node);

}  // namespace device
