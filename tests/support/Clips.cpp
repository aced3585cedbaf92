/*
 * Builds the clips that tests save and import. `readFile` loads a whole file as bytes,
 * `sampleClip` reads the shipped sample once and caches it, and `paddedClip` appends an MP4 "free"
 * box to that sample.
 */
#include "tests/support/Clips.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace test_support {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string& sampleClip() {
  static const std::string bytes = readFile(KLIPO_SAMPLE_CLIP);
  return bytes;
}

std::string paddedClip(std::string_view padding) {
  // A box's size counts its 4-byte size field and 4-byte type as well as the payload. So 4096
  // bytes of padding gives 4104, written big-endian as 00 00 10 08.
  auto size = static_cast<std::uint32_t>(8 + padding.size());
  std::string box{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                  static_cast<char>(size)};
  return sampleClip() + box + "free" + std::string(padding);
}

std::string paddedClip(std::size_t bytes) { return paddedClip(std::string(bytes, 'x')); }

}  // namespace test_support
