#pragma once
// A growable run of bytes for contents of any size: files read whole and
// downloaded bodies.
//
//   device::Bytes body;
//   if (!body.reserve(announcedLength)) ... the memory cannot be had
//   if (!body.append(piece)) ... likewise; what was there stays
//   write(fd, body.data(), body.size());
//
// Unlike a vector it never throws: a failure to get memory is a false result.
// Large contents live in their own mapping, which grows with mremap: the
// kernel moves the pages instead of copying them, so a body never needs twice
// its size while it grows. Small ones live on the heap.
// Thread safety: none of its own; one owner at a time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace device {

class Bytes {
 public:
  Bytes() = default;
  Bytes(Bytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  Bytes& operator=(Bytes&& other) noexcept {
    Bytes old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes();

  [[nodiscard]] const std::uint8_t* data() const { return data_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::span<const std::uint8_t> span() const { return {data_, size_}; }

  // Room for at least `capacity` bytes in all; false when it cannot be had.
  [[nodiscard]] bool reserve(std::size_t capacity);
  // Adds `bytes` at the end, growing by half again when full.
  [[nodiscard]] bool append(std::span<const std::uint8_t> bytes);
  // The free room after the contents, to be filled and then counted in with
  // grow(); reserve first.
  [[nodiscard]] std::span<std::uint8_t> spare() { return {data_ + size_, capacity_ - size_}; }
  void grow(std::size_t filled) { size_ += filled; }
  void clear() { size_ = 0; }

 private:
  [[nodiscard]] bool mapped() const;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace device
