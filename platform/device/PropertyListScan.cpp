#include "platform/device/PropertyListScan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace device {

namespace {

constexpr std::size_t kHeaderSize = 8;  // "bplist00"
constexpr std::size_t kTrailerSize = 32;

constexpr const char* kNulKey = "a dictionary key holds a NUL character";
constexpr const char* kTooDeep = "arrays and dictionaries nest too deep";
constexpr const char* kTooMany = "too many objects";
constexpr const char* kTooLarge = "shared objects expand to too many nodes";
constexpr const char* kCycle = "an array or dictionary holds itself";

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

// What a node expands to once libplist has copied it at every reference.
struct Expansion {
  std::uint64_t nodes = 0;
  std::uint64_t bytes = 0;

  void add(const Expansion& other) {
    nodes = std::min(nodes + other.nodes, kMaxExpandedNodes + 1);
    bytes = std::min(bytes + other.bytes, kMaxExpandedBytes + 1);
  }
  [[nodiscard]] bool overBudget() const { return nodes > kMaxExpandedNodes || bytes > kMaxExpandedBytes; }
};

// The binary encoding as libplist walks it: objects are found only through
// the offset table, from the root object down. Wherever libplist would stop
// at a bound, this walk reads up to the end of the bytes instead, so it sees
// at least everything libplist could read. Each object is walked into once;
// what it expands to is kept for its other references.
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
    // More objects than the budget lets a list expand to: no real list has
    // them, and walking them would take memory by the table's size.
    if (objects_ > kMaxExpandedNodes) return kTooMany;
    enum class State : std::uint8_t { Unseen, Open, Done };
    std::vector<State> states(objects_, State::Unseen);
    std::vector<Expansion> expansions(objects_);
    struct Frame {
      std::uint64_t index;
      Object container;
      std::uint64_t next;
      Expansion expansion;
    };
    std::vector<Frame> path;
    Expansion total;
    // Counts the object at `index` into `into`, or opens it for walking.
    auto enter = [&](std::uint64_t index, bool asKey, Expansion& into) -> const char* {
      auto object = objectAt(index);
      if (!object) return nullptr;
      if (asKey && holdsNul(*object)) return kNulKey;
      switch (states[index]) {
        case State::Done:
          into.add(expansions[index]);
          return into.overBudget() ? kTooLarge : nullptr;
        case State::Open:
          return kCycle;
        case State::Unseen:
          break;
      }
      Expansion own{1, object->payload};
      if (object->children == 0) {
        states[index] = State::Done;
        expansions[index] = own;
        into.add(own);
        return into.overBudget() ? kTooLarge : nullptr;
      }
      if (path.size() == kMaxPropertyListDepth) return kTooDeep;
      states[index] = State::Open;
      path.push_back({index, *object, 0, own});
      return nullptr;
    };
    if (const char* found = enter(root_, false, total)) return found;
    while (!path.empty()) {
      Frame& top = path.back();
      if (top.next == top.container.children) {
        Frame done = top;
        path.pop_back();
        states[done.index] = State::Done;
        expansions[done.index] = done.expansion;
        Expansion& parent = path.empty() ? total : path.back().expansion;
        parent.add(done.expansion);
        if (parent.overBudget()) return kTooLarge;
        continue;
      }
      std::uint64_t slot = top.next++;
      bool asKey = top.container.isDictionary && slot < top.container.children / 2;
      std::uint64_t at = top.container.at + slot * refSize_;
      if (at > bytes_.size() || refSize_ > bytes_.size() - at) continue;
      std::uint64_t child = bigEndian(bytes_.data() + at, refSize_);
      if (child >= objects_) continue;
      if (const char* found = enter(child, asKey, top.expansion)) return found;
    }
    return nullptr;
  }

 private:
  struct Object {
    std::uint64_t children = 0;  // references that follow `at`, for a container
    std::uint64_t at = 0;
    std::uint64_t payload = 0;   // bytes of text or data it holds, as libplist keeps them
    std::uint64_t textUnits = 0;  // characters of a string (1 or 2 bytes each)
    std::uint8_t unit = 0;        // 1 for an ASCII string, 2 for UTF-16, 0 for no string
    bool isDictionary = false;
  };

  bool holdsNul(const Object& object) const {
    const std::uint8_t* text = bytes_.data() + object.at;
    for (std::uint64_t i = 0; i < object.textUnits; ++i) {
      if (object.unit == 1 ? text[i] == 0 : (text[2 * i] == 0 && text[2 * i + 1] == 0)) return true;
    }
    return false;
  }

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
    if (kind == 0x4) {
      if (count > end - at) return std::nullopt;
      object.payload = count;
    } else if (kind == 0x5 || kind == 0x6) {
      object.unit = kind == 0x5 ? 1 : 2;
      if (count > (end - at) / object.unit) return std::nullopt;
      object.textUnits = count;
      object.payload = count * 3;  // UTF-16 becomes up to three bytes of UTF-8 per unit
    } else if (kind == 0xA || kind == 0xC || kind == 0xD) {
      object.isDictionary = kind == 0xD;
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

// One pass over the XML: how deep its arrays and dictionaries nest (a
// self-closing one counts too), and whether a NUL stands inside a tag or a
// <key> element. Comments, processing instructions and character data are
// passed over whole.
const char* xmlHazard(std::string_view xml) {
  std::size_t depth = 0;
  bool inKey = false;
  auto skipTo = [&](std::size_t from, std::string_view end) {
    std::size_t at = xml.find(end, from);
    return at == std::string_view::npos ? xml.size() : at + end.size();
  };
  for (std::size_t at = 0; at < xml.size();) {
    char c = xml[at];
    if (c == '\0') {
      if (inKey) return kNulKey;
      ++at;
      continue;
    }
    if (c != '<') {
      ++at;
      continue;
    }
    std::string_view rest = xml.substr(at);
    if (rest.starts_with("<!--")) {
      at = skipTo(at + 4, "-->");
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      std::size_t end = skipTo(at + 9, "]]>");
      if (inKey && xml.substr(at, end - at).find('\0') != std::string_view::npos) return kNulKey;
      at = end;
      continue;
    }
    std::size_t close = xml.find('>', at);
    std::string_view tag = xml.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at + 1);
    if (tag.find('\0') != std::string_view::npos) return kNulKey;  // a NUL inside a tag
    bool closing = tag.starts_with("</");
    bool selfClosing = tag.ends_with("/>");
    std::string_view name = tag.substr(closing ? 2 : 1);
    if (name.starts_with("array") || name.starts_with("dict")) {
      if (closing) {
        if (depth > 0) --depth;
      } else if (++depth > kMaxPropertyListDepth) {
        return kTooDeep;
      } else if (selfClosing) {
        --depth;
      }
    } else if (name.starts_with("key")) {
      inKey = !closing && !selfClosing;
    }
    at = close == std::string_view::npos ? xml.size() : close + 1;
  }
  return nullptr;
}

}  // namespace

const char* libplistHazard(std::span<const std::uint8_t> bytes) {
  bool binary = bytes.size() >= kHeaderSize && std::memcmp(bytes.data(), "bplist00", kHeaderSize) == 0;
  if (binary) return bytes.size() < kHeaderSize + kTrailerSize ? nullptr : BinaryList(bytes).hazard();

  return xmlHazard({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace device
