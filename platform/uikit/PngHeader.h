#pragma once
// Reads a PNG file's image size without decoding its pixels.
//
//   auto size = uikit::pngSize(bytes);   // {width, height} in pixels, or none
//
// The bytes count as a PNG when they begin with the PNG signature and an IHDR
// chunk of a non-empty image, and their chunks follow whole, with at least
// one IDAT, up to an IEND chunk: a file cut short anywhere is refused.
// Checksums are not verified.

#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace uikit {

[[nodiscard]] std::optional<CGSize> pngSize(std::span<const std::uint8_t> bytes);

}  // namespace uikit
