#pragma once
// Files on the device as every process of it reads and replaces them: reads
// that answer at once whatever stands at the path, and writes that leave only
// whole files behind, even when the writing process is killed.
//
//   auto read = device::readRegularFile(hostPath, 8 << 20);
//   if (read.error) ... strerror(read.error); EFBIG when larger than the limit
//   std::string error;
//   if (!device::writeFileAtomically(hostPath, bytes, error)) ... error says why
//
// A staged file is written without a name in its folder (O_TMPFILE) and
// linked in only once it is complete and flushed, so a process killed while
// writing leaves nothing behind. Where the file system cannot make unnamed
// files, it is written under a hidden name that carries the writer's process
// id, and staging the next file in that folder removes what a dead process
// left there.
// Thread safety: all functions may be called from any thread, and from
// several processes on one device root.

#include "platform/device/Bytes.h"
#include "platform/device/UniqueFd.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

namespace device {

// Opens a file for reading without ever blocking in open (a FIFO, a device),
// and only if it is a regular file: EINVAL for anything else. `size`, when
// given, receives the file's size.
[[nodiscard]] UniqueFd openRegularFile(const std::filesystem::path& hostPath, int& error,
                                       std::size_t* size = nullptr);

struct FileRead {
  Bytes bytes;
  int error = 0;  // errno; EFBIG past the limit, ENOMEM when memory ran out
};

// The whole content of a regular file of at most `limit` bytes, as large as
// it was when opened (atomic writers replace files whole rather than growing
// them); EIO when it shrank while being read.
[[nodiscard]] FileRead readRegularFile(const std::filesystem::path& hostPath, std::size_t limit);

// A new file in a folder that has no name until it is linked in.
class StagedFile {
 public:
  // Stages a file in `folder`, open for reading and writing, mode 0666 less
  // the umask; on failure the returned file is empty and `error` holds errno.
  [[nodiscard]] static StagedFile create(const std::filesystem::path& folder, int& error);

  StagedFile() = default;
  StagedFile(StagedFile&& other) noexcept
      : folder_(std::move(other.folder_)), fd_(std::move(other.fd_)), hiddenName_(std::exchange(other.hiddenName_, {})) {}
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  explicit operator bool() const { return static_cast<bool>(fd_); }
  [[nodiscard]] int fd() const { return fd_.get(); }

  // Gives the file the name `target`, in its folder or another one on the
  // same file system; EEXIST when the name is taken. errno or 0. Write and
  // flush the content first: the descriptor stays open until the staged
  // file goes.
  int link(const std::filesystem::path& target);
  // Gives the file the name `target`, replacing whatever stands there;
  // errno or 0.
  int replace(const std::filesystem::path& target);

 private:
  StagedFile(std::filesystem::path folder, UniqueFd fd, std::filesystem::path hiddenName)
      : folder_(std::move(folder)), fd_(std::move(fd)), hiddenName_(std::move(hiddenName)) {}
  // A name no other file or process uses, for the moment before a rename.
  int linkUnderHiddenName();

  std::filesystem::path folder_;
  UniqueFd fd_;
  std::filesystem::path hiddenName_;  // set while the file stands under a hidden name
};

// How bytes reach a file: ::write, or a stand-in for a full or failing disk.
using WriteFunction = ssize_t (*)(int fd, const void* bytes, std::size_t count);

// Large contents go out in pieces of this size: a single write of tens of
// megabytes was measured to stall now and then for several times its usual
// length, pieces of this size never did, and copies in pieces of this size
// run a quarter faster than in 64 KiB ones.
inline constexpr std::size_t kWritePiece = 256 * 1024;

// Writes all of `bytes`, in pieces of at most kWritePiece; errno or 0.
int writeAll(int fd, std::span<const std::uint8_t> bytes, WriteFunction write = &::write);

// Makes a completed rename or link durable; failures change nothing about the
// file's content, so they are not reported.
void syncFolder(const std::filesystem::path& folder);

// Writes `bytes` to a staged file in the target's folder, flushes it and
// renames it over the target: the path holds the old content or the new,
// never a part, and on failure the target is unchanged. An existing target's
// permission bits carry over. False with a message naming `shownPath`.
bool writeFileAtomically(const std::filesystem::path& hostPath, std::span<const std::uint8_t> bytes,
                         std::string& error, const std::string& shownPath);

}  // namespace device
