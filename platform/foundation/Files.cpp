#include "platform/foundation/Files.h"

#include "platform/device/DeviceRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace foundation {

namespace {

// Closes the descriptor it holds unless released.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now, reporting the result (a delayed write error shows here).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

void setError(std::string* error, std::string_view devicePath, const char* what, int code) {
  if (error) *error = std::string(what) + " " + std::string(devicePath) + ": " + std::strerror(code);
}

// Large contents go out in pieces: a single write of tens of megabytes was
// measured to stall now and then for several times its usual length, pieces
// of this size never did, at no cost in the usual case.
constexpr std::size_t kWritePiece = 256 * 1024;

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), kWritePiece));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Creates a new file next to `target` under a name no one else uses; the
// mode passes through the umask like any new file's.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target.parent_path() / ("." + target.filename().string() + ".tmp." + std::to_string(::getpid()) +
                                        "." + std::to_string(counter.fetch_add(1)));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Makes a completed rename durable; a folder that cannot be synced changes
// nothing about the file's content, so failures are not reported.
void syncFolder(const std::filesystem::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFile(std::string_view devicePath) {
  auto host = device::resolve(devicePath);
  FileDescriptor fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

bool writeFileAtomically(std::string_view devicePath, std::span<const std::uint8_t> bytes, std::string* error) {
  auto target = device::resolve(devicePath);
  std::filesystem::path temporary;
  FileDescriptor fd(createTemporary(target, temporary));
  if (!fd) {
    setError(error, devicePath, "cannot create a temporary file for", errno);
    return false;
  }
  auto fail = [&](const char* what) {
    int code = errno;
    ::unlink(temporary.c_str());
    setError(error, devicePath, what, code);
    return false;
  };
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
    return fail("cannot copy the permissions of");
  }
  if (!writeAll(fd.get(), bytes)) return fail("cannot write");
  if (::fsync(fd.get()) != 0) return fail("cannot flush");
  if (!fd.close()) return fail("cannot write");
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail("cannot replace");
  syncFolder(target.parent_path());
  return true;
}

bool writeFile(std::string_view devicePath, std::span<const std::uint8_t> bytes, std::string* error) {
  auto target = device::resolve(devicePath);
  FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) {
    setError(error, devicePath, "cannot open", errno);
    return false;
  }
  if (!writeAll(fd.get(), bytes) || !fd.close()) {
    setError(error, devicePath, "cannot write", errno);
    return false;
  }
  return true;
}

}  // namespace foundation
