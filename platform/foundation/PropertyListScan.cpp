#include "platform/foundation/PropertyListScan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace foundation {

namespace {

constexpr std::size_t kHeaderSize = 8;  // "bplist00"
constexpr std::size_t kTrailerSize = 32;

constexpr const char* kNulText = "text holds a NUL character";
constexpr const char* kTooDeep = "arrays and dictionaries nest too deep";
constexpr const char* kTooMany = "too many arrays and dictionaries";
constexpr const char* kShared = "an array or dictionary is referred to from two places";

// A big-endian unsigned integer of `size` bytes, read as libplist reads one:
// wider than eight bytes, only the last eight count.
std::uint64_t bigEndian(const std::uint8_t* p, std::size_t size) {
  if (size > 8) {
    p += size - 8;
    size = 8;
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = (value << 8) | p[i];
  return value;
}

// The binary encoding as libplist walks it: objects are found only through
// the offset table, from the root object down. Wherever libplist would stop
// at a bound, this walk reads up to the end of the bytes instead, so it sees
// at least everything libplist could read.
class BinaryList {
 public:
  explicit BinaryList(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    const std::uint8_t* trailer = bytes.data() + bytes.size() - kTrailerSize;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    std::uint64_t objects = bigEndian(trailer + 8, 8);
    root_ = bigEndian(trailer + 16, 8);
    table_ = bigEndian(trailer + 24, 8);
    std::uint64_t tableEnd = bytes.size() - kTrailerSize;
    if (offsetSize_ != 0 && refSize_ != 0 && table_ <= tableEnd) {
      objects_ = std::min(objects, (tableEnd - table_) / offsetSize_);
    }
  }

  const char* hazard() const {
    if (root_ >= objects_) return nullptr;
    std::vector<bool> reached(objects_, false);  // containers already walked into
    struct Frame {
      Object container;
      std::uint64_t next;
    };
    std::vector<Frame> path;
    auto enter = [&](std::uint64_t index) -> const char* {
      auto object = objectAt(index);
      if (!object) return nullptr;
      if (object->holdsNul) return kNulText;
      if (object->children == 0) return nullptr;  // a leaf, or an empty container: nothing to copy
      if (reached[index]) return kShared;
      reached[index] = true;
      if (path.size() == kMaxPropertyListDepth) return kTooDeep;
      path.push_back({*object, 0});
      return nullptr;
    };
    if (const char* found = enter(root_)) return found;
    while (!path.empty()) {
      Frame& top = path.back();
      if (top.next == top.container.children) {
        path.pop_back();
        continue;
      }
      std::uint64_t at = top.container.at + top.next++ * refSize_;
      if (at > bytes_.size() || refSize_ > bytes_.size() - at) continue;
      std::uint64_t child = bigEndian(bytes_.data() + at, refSize_);
      if (child >= objects_) continue;
      if (const char* found = enter(child)) return found;
    }
    return nullptr;
  }

 private:
  struct Object {
    std::uint64_t children = 0;  // references that follow `at`, for a container
    std::uint64_t at = 0;
    bool holdsNul = false;
  };

  // None for an object that libplist could not read at all.
  std::optional<Object> objectAt(std::uint64_t index) const {
    const std::uint64_t end = bytes_.size();
    std::uint64_t offset = bigEndian(bytes_.data() + table_ + index * offsetSize_, offsetSize_);
    if (offset >= end) return std::nullopt;
    std::uint8_t kind = bytes_[offset] >> 4;
    std::uint64_t count = bytes_[offset] & 0xF;
    std::uint64_t at = offset + 1;
    bool sized = kind == 0x4 || kind == 0x5 || kind == 0x6 || kind == 0xA || kind == 0xC || kind == 0xD;
    if (sized && count == 0xF) {  // the count follows as an integer object
      if (at >= end || (bytes_[at] >> 4) != 0x1) return std::nullopt;
      std::uint64_t width = std::uint64_t{1} << (bytes_[at] & 0xF);
      ++at;
      if (width > end - at) return std::nullopt;
      count = bigEndian(bytes_.data() + at, width);
      at += width;
    }
    Object object;
    object.at = at;
    if (kind == 0x5 || kind == 0x6) {
      std::uint64_t unit = kind == 0x5 ? 1 : 2;
      if (count > (end - at) / unit) return std::nullopt;
      const std::uint8_t* text = bytes_.data() + at;
      for (std::uint64_t i = 0; i < count && !object.holdsNul; ++i) {
        object.holdsNul = unit == 1 ? text[i] == 0 : (text[2 * i] == 0 && text[2 * i + 1] == 0);
      }
    } else if (kind == 0xA || kind == 0xC || kind == 0xD) {
      object.children = kind == 0xD ? 2 * count : count;  // a dictionary's keys, then its values
      if (count > (end - at) / refSize_ / (kind == 0xD ? 2 : 1)) return std::nullopt;
    }
    return object;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offsetSize_ = 0;
  std::size_t refSize_ = 0;
  std::uint64_t objects_ = 0;  // offset-table entries inside the bytes
  std::uint64_t root_ = 0;
  std::uint64_t table_ = 0;
};

std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) {
    ++count;
  }
  return count;
}

}  // namespace

const char* libplistHazard(std::span<const std::uint8_t> bytes) {
  bool binary = bytes.size() >= kHeaderSize && std::memcmp(bytes.data(), "bplist00", kHeaderSize) == 0;
  if (binary) return bytes.size() < kHeaderSize + kTrailerSize ? nullptr : BinaryList(bytes).hazard();

  std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (xml.find('\0') != std::string_view::npos) return kNulText;
  if (occurrences(xml, "<array") + occurrences(xml, "<dict") > kMaxXmlContainers) return kTooMany;
  return nullptr;
}

}  // namespace foundation
