#include "platform/device/Bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace device {

namespace {

// From this size on, contents get a mapping of their own.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
constexpr std::size_t kPage = 4096;

std::size_t roundToPages(std::size_t size) { return (size + kPage - 1) & ~(kPage - 1); }

// Each 4 KiB page of a fresh mapping costs a fault at its first touch (and,
// measured in a virtual machine, again when the kernel first reads it for a
// write to a file); a 2 MiB page pays once for 512. Only advice: without
// transparent huge pages nothing changes. The whole mapping is advised: part
// of it would split it in two, and mremap cannot grow a split mapping.
void adviseHugePages(std::uint8_t* data, std::size_t capacity) { ::madvise(data, capacity, MADV_HUGEPAGE); }

void* map(std::size_t capacity) {
  void* data = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return data == MAP_FAILED ? nullptr : data;
}

}  // namespace

Bytes::~Bytes() {
  if (mapped()) {
    ::munmap(data_, capacity_);
  } else {
    std::free(data_);
  }
}

bool Bytes::mapped() const { return capacity_ >= kMappedFrom; }

bool Bytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  if (capacity > std::numeric_limits<std::size_t>::max() - kPage) return false;
  if (capacity < kMappedFrom) {
    void* data = std::realloc(data_, capacity);
    if (!data) return false;
    data_ = static_cast<std::uint8_t*>(data);
    capacity_ = capacity;
    return true;
  }
  capacity = roundToPages(capacity);
  void* data = nullptr;
  if (mapped()) {
    data = ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (data == MAP_FAILED) return false;
  } else {
    // Leaving the heap: at most kMappedFrom bytes are copied, once.
    data = map(capacity);
    if (!data) return false;
    if (size_ > 0) std::memcpy(data, data_, size_);
    std::free(data_);
  }
  data_ = static_cast<std::uint8_t*>(data);
  capacity_ = capacity;
  adviseHugePages(data_, capacity_);
  return true;
}

bool Bytes::append(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  if (capacity_ - size_ < bytes.size()) {
    if (bytes.size() > std::numeric_limits<std::size_t>::max() - size_) return false;
    std::size_t needed = size_ + bytes.size();
    std::size_t wanted = capacity_ + capacity_ / 2;
    if (!reserve(std::max(needed, wanted)) && !reserve(needed)) return false;
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
  return true;
}

}  // namespace device
