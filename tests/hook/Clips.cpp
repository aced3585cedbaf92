/*
 * Reads a file whole in binary, and builds the sample clip and padded copies of it. sampleClip
 * reads its file once into a function-local static. paddedClip appends a "free" box filled with
 * 'x'.
 */
#include "tests/hook/Clips.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace hooktest {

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

std::string paddedClip(std::size_t padding) {
  // The box size counts the 8-byte header and is written big-endian. For example, padding 4 gives
  // 12, so the box is 00 00 00 0C, then "free", then four 'x'.
  std::string box(8 + padding, 'x');
  auto size = static_cast<std::uint32_t>(box.size());
  box[0] = static_cast<char>(size >> 24);
  box[1] = static_cast<char>(size >> 16);
  box[2] = static_cast<char>(size >> 8);
  box[3] = static_cast<char>(size);
  box.replace(4, 4, "free");
  return sampleClip() + box;
}

}  // namespace hooktest
