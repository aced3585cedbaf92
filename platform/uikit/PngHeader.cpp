/*
 * Walks a PNG's chunk list to find its image size without decoding pixels. After the signature,
 * the first chunk must be a 13-byte IHDR, and its width and height become the result. The result
 * is returned only when an IEND follows at least one IDAT. A chunk that runs past the end of the
 * bytes, or a walk that ends without IEND, refuses the file.
 */
#include "platform/uikit/PngHeader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace uikit {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kLargest = 0x7FFFFFFF;  // lengths and dimensions fit in 31 bits
constexpr std::size_t kChunkFrame = 12;          // length, type and checksum around the data
constexpr std::uint32_t kHeaderLength = 13;

std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

std::string_view chunkType(std::span<const std::uint8_t> bytes, std::size_t at) {
  return {reinterpret_cast<const char*>(bytes.data() + at + 4), 4};
}

}  // namespace

std::optional<CGSize> pngSize(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return std::nullopt;
  }
  std::optional<CGSize> size;
  bool hasData = false;
  // When fewer than 12 bytes remain the walk ends, and without an IEND the result is none.
  for (std::size_t at = kSignature.size(); at + kChunkFrame <= bytes.size();) {
    std::uint32_t length = bigEndian32(bytes, at);
    // Subtracting from the remaining space avoids overflowing at + length. The loop condition
    // keeps the subtraction from going below zero. Example: with 100 bytes, a chunk at 33 and
    // length 60, 100 - 33 - 12 = 55 < 60, so the file is refused.
    if (length > kLargest || bytes.size() - at - kChunkFrame < length) return std::nullopt;
    std::string_view type = chunkType(bytes, at);
    if (!size) {
      if (type != "IHDR" || length != kHeaderLength) return std::nullopt;
      // The width sits 8 bytes into the chunk, after the length and type fields, and the height
      // follows at 12.
      std::uint32_t width = bigEndian32(bytes, at + 8);
      std::uint32_t height = bigEndian32(bytes, at + 12);
      if (width == 0 || height == 0 || width > kLargest || height > kLargest) return std::nullopt;
      size = CGSizeMake(width, height);
    } else if (type == "IDAT") {
      hasData = true;
    } else if (type == "IEND") {
      return hasData ? size : std::nullopt;
    }
    // Unknown chunks and any later IHDR are stepped over by their length plus the 12-byte frame.
    at += kChunkFrame + length;
  }
  return std::nullopt;
}

}  // namespace uikit
