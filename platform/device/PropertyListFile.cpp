/*
 * Turns file bytes into a libplist tree. readPropertyListFile reads through readRegularFile, maps
 * its errno onto absent, readError and a message, and passes the bytes on to parsePropertyList.
 * That function converts text encodings to plain UTF-8, checks the size and libplistHazard, and
 * only then calls plist_from_memory; binary lists skip the conversion.
 */
#include "platform/device/PropertyListFile.h"

#include "platform/device/Bytes.h"
#include "platform/device/Files.h"
#include "platform/device/PropertyListScan.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace device {

namespace {

bool isBinary(std::span<const std::uint8_t> bytes) {
  // Any "bplist" prefix counts as binary and skips byte-order handling.
  return bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0;
}

bool appendUtf8(Bytes& out, char32_t c) {
  std::uint8_t encoded[4];
  std::size_t length = 0;
  // For example, U+00E9 gives C3 A9, and U+1F600 takes the four-byte branch and gives F0 9F 98 80.
  if (c < 0x80) {
    encoded[length++] = static_cast<std::uint8_t>(c);
  } else if (c < 0x800) {
    encoded[length++] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
    encoded[length++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    encoded[length++] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
    encoded[length++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    encoded[length++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  } else {
    encoded[length++] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
    encoded[length++] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
    encoded[length++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    encoded[length++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  }
  return out.append({encoded, length});
}

// UTF-16 text as UTF-8; none for text that is not UTF-16 (an odd length, a
// lone surrogate) or when memory runs out.
std::optional<Bytes> utf8OfUtf16(std::span<const std::uint8_t> text, bool bigEndian, std::string& error) {
  if (text.size() % 2 != 0) {
    error = "UTF-16 text of an odd length";
    return std::nullopt;
  }
  Bytes out;
  // Three bytes per UTF-16 unit bounds the output, since a surrogate pair of two units becomes
  // four bytes.
  if (!out.reserve(text.size() / 2 * 3)) {
    error = std::strerror(ENOMEM);
    return std::nullopt;
  }
  auto unit = [&](std::size_t i) -> char32_t {
    return bigEndian ? (char32_t{text[2 * i]} << 8) | text[2 * i + 1] : (char32_t{text[2 * i + 1]} << 8) | text[2 * i];
  };
  std::size_t units = text.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    // A high surrogate followed by a low one combines. For example, D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      error = "a lone UTF-16 surrogate";
      return std::nullopt;
    }
    if (!appendUtf8(out, c)) {
      error = std::strerror(ENOMEM);
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

void PlistFree::operator()(void* node) const { plist_free(node); }

PlistNode parsePropertyList(std::span<const std::uint8_t> bytes, std::string& error) {
  std::optional<Bytes> converted;
  if (!isBinary(bytes)) {
    auto startsWith = [&](std::initializer_list<std::uint8_t> prefix) {
      return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
    };
    // A UTF-8 mark is only dropped. FE FF or FF FE picks big or little endian and is dropped
    // before conversion.
    if (startsWith({0xEF, 0xBB, 0xBF})) {
      bytes = bytes.subspan(3);
    } else if (startsWith({0xFE, 0xFF}) || startsWith({0xFF, 0xFE})) {
      converted = utf8OfUtf16(bytes.subspan(2), bytes[0] == 0xFE, error);
      if (!converted) return nullptr;
    } else if (startsWith({0x00, '<'}) || startsWith({'<', 0x00})) {
      converted = utf8OfUtf16(bytes, bytes[0] == 0x00, error);
      if (!converted) return nullptr;
    }
    if (converted) bytes = converted->span();
  }
  if (bytes.empty()) {
    error = "the file is empty";
    return nullptr;
  }
  // Converted UTF-16 is at most one and a half times its bytes, so text from a file within the
  // limit stays under this bound.
  if (bytes.size() > kMaxPropertyListFileSize * 2) {
    error = "too large for a property list";
    return nullptr;
  }
  if (const char* hazard = libplistHazard(bytes)) {
    error = hazard;
    return nullptr;
  }
  plist_t root = nullptr;
  // The 32-bit cast is covered by the size check above.
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &root);
  // libplist leaves root null when it cannot parse, and the empty node is still returned.
  if (!root) error = "not a property list";
  return PlistNode(root);
}

PropertyListFile readPropertyListFile(const std::filesystem::path& hostPath) {
  PropertyListFile file;
  FileRead read = readRegularFile(hostPath, kMaxPropertyListFileSize);
  if (read.error) {
    // Only ENOENT counts as absent; every other errno is kept in readError.
    file.absent = read.error == ENOENT;
    if (!file.absent) file.readError = read.error;
    file.error = read.error == EINVAL ? "not a regular file"
                 : read.error == EFBIG ? "larger than a property list may be"
                                       : std::strerror(read.error);
    return file;
  }
  file.root = parsePropertyList(read.bytes.span(), file.error);
  return file;
}

std::string plistString(void* node) {
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  // The length reported by libplist keeps embedded NULs, and null text gives an empty string.
  return text ? std::string(text, length) : std::string();
}

}  // namespace device
