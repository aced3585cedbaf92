/*
 * Reads and replaces files on the device root through raw descriptors. openRegularFile is the
 * common gate, and readRegularFile builds on it to read exactly the size seen at open.
 * StagedFile::create tries an unnamed O_TMPFILE file first and falls back to a hidden name
 * carrying the pid and a counter. replace gives an unnamed file such a hidden name and then
 * renames it over the target. writeFileAtomically chains these steps: stage, copy the mode, write,
 * fsync, replace and sync the folder.
 */
#include "platform/device/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

namespace device {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHiddenPrefix = ".staged.";

// ".staged.PID.N": the process that staged it.
bool stagedByDeadProcess(std::string_view name) {
  if (!name.starts_with(kHiddenPrefix)) return false;
  name.remove_prefix(kHiddenPrefix.size());
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  // The pid must be followed by a dot, as in ".staged.123.0"; names such as ".staged.123" or
  // ".staged.x.0" are left alone.
  if (ec != std::errc() || end == name.data() || *end != '.' || pid <= 0) return false;
  // Signal 0 sends nothing and only probes. A live process of another user makes kill fail with
  // EPERM, not ESRCH, so its file is kept.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void removeLeftovers(const fs::path& folder) {
  std::error_code ec;
  // An unreadable folder just ends the sweep, and unlink results are ignored.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (stagedByDeadProcess(it->path().filename().native())) ::unlink(it->path().c_str());
  }
}

fs::path hiddenName(const fs::path& folder) {
  // The counter is static and atomic so threads of one process never draw the same name, while the
  // pid keeps processes apart. For example, pid 412 on its third call gives ".staged.412.2".
  static std::atomic<unsigned> counter{0};
  return folder / (std::string(kHiddenPrefix) + std::to_string(::getpid()) + "." +
                   std::to_string(counter.fetch_add(1)));
}

// The staged file's descriptor as a path that linkat can follow.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

UniqueFd openRegularFile(const fs::path& hostPath, int& error, std::size_t* size) {
  // O_NONBLOCK changes nothing for a regular file once it is open.
  UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    error = errno;
    return fd;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error = errno;
    return {};
  }
  // A FIFO or device that O_NONBLOCK let open without blocking is turned away here.
  if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
    return {};
  }
  // fstat on the open descriptor describes the file actually opened, not whatever the path names
  // later.
  if (size) *size = static_cast<std::size_t>(info.st_size);
  error = 0;
  return fd;
}

FileRead readRegularFile(const fs::path& hostPath, std::size_t limit) {
  FileRead read;
  std::size_t size = 0;
  UniqueFd fd = openRegularFile(hostPath, read.error, &size);
  if (!fd) return read;
  // The limit is checked before reserving, so an oversized file never allocates.
  if (size > limit) {
    read.error = EFBIG;
    return read;
  }
  if (!read.bytes.reserve(size)) {
    read.error = ENOMEM;
    return read;
  }
  // Reading stops at the size seen at open, so bytes appended after open are not read.
  while (read.bytes.size() < size) {
    auto spare = read.bytes.spare();
    ssize_t got = ::read(fd.get(), spare.data(), spare.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      read.error = errno;
      return read;
    }
    if (got == 0) {  // it shrank while being read: what was read is not the file
      read.error = EIO;
      return read;
    }
    read.bytes.grow(static_cast<std::size_t>(got));
  }
  return read;
}

StagedFile StagedFile::create(const fs::path& folder, int& error) {
  // O_TMPFILE opens the folder itself; the mode applies to the unnamed file it creates.
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (fd) return StagedFile(folder, std::move(fd), {});
  // EISDIR or EOPNOTSUPP: this file system makes no unnamed files.
  if (errno != EISDIR && errno != EOPNOTSUPP) {
    error = errno;
    return {};
  }
  // Only this fallback sweeps at create time; the O_TMPFILE path sweeps later, in
  // linkUnderHiddenName.
  removeLeftovers(folder);
  // O_EXCL fails with EEXIST on a taken name, which moves on to the next counter value. After 100
  // tries, error is EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path name = hiddenName(folder);
    UniqueFd named(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (named) return StagedFile(folder, std::move(named), std::move(name));
    if (errno != EEXIST) break;
  }
  error = errno;
  return {};
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  // Moving *this into a local first lets that local's destructor unlink any hidden name held
  // before. std::exchange empties other's name so its destructor removes nothing.
  StagedFile old(std::move(*this));
  folder_ = std::move(other.folder_);
  fd_ = std::move(other.fd_);
  hiddenName_ = std::exchange(other.hiddenName_, {});
  return *this;
}

StagedFile::~StagedFile() {
  // Only a file still under a hidden name is unlinked. An unnamed file goes when its descriptor
  // closes, and a renamed one has its name cleared.
  if (!hiddenName_.empty()) ::unlink(hiddenName_.c_str());
}

int StagedFile::linkUnderHiddenName() {
  // The file is already named, either by create's fallback or by an earlier call.
  if (!hiddenName_.empty()) return 0;
  if (!fd_) return EBADF;
  // A kill between this link and the rename that follows leaves a whole
  // file under this name; staging in the folder later removes it.
  removeLeftovers(folder_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path name = hiddenName(folder_);
    // Following /proc/self/fd/N with AT_SYMLINK_FOLLOW links the unnamed file itself, so /proc
    // must be mounted.
    if (::linkat(AT_FDCWD, procPath(fd_.get()).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      hiddenName_ = std::move(name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int StagedFile::link(const fs::path& target) {
  // The target is added as a second hard link; the hidden name stays until destruction unlinks it.
  if (!hiddenName_.empty()) return ::link(hiddenName_.c_str(), target.c_str()) == 0 ? 0 : errno;
  if (!fd_) return EBADF;
  int rc = ::linkat(AT_FDCWD, procPath(fd_.get()).c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
  return rc == 0 ? 0 : errno;
}

int StagedFile::replace(const fs::path& target) {
  if (int error = linkUnderHiddenName()) return error;
  // rename replaces the target in one step. On failure the hidden name is kept for the destructor
  // to remove.
  if (::rename(hiddenName_.c_str(), target.c_str()) != 0) return errno;
  // Cleared so the destructor does not unlink a name the rename has already moved away.
  hiddenName_.clear();
  return 0;
}

int writeAll(int fd, std::span<const std::uint8_t> bytes, WriteFunction write) {
  while (!bytes.empty()) {
    // For example, 600 KiB goes out as 256, 256 and 88 KiB when each write takes all it is
    // offered. A short write only advances the span.
    ssize_t written = write(fd, bytes.data(), std::min(bytes.size(), kWritePiece));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;  // no progress, and none to come
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

void syncFolder(const fs::path& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Fsyncing the folder's own descriptor records the new directory entry; errors are dropped.
  if (dir) ::fsync(dir.get());
}

bool writeFileAtomically(const fs::path& hostPath, std::span<const std::uint8_t> bytes, std::string& error,
                         const std::string& shownPath) {
  auto fail = [&](const char* what, int code) {
    error = std::string(what) + " " + shownPath + ": " + std::strerror(code);
    return false;
  };
  fs::path folder = hostPath.parent_path();
  int code = 0;
  StagedFile staged = StagedFile::create(folder, code);
  if (!staged) return fail("cannot create a temporary file for", code);
  struct stat existing {};
  // Only an existing target lends its mode. The mask 07777 keeps the permission, setuid, setgid
  // and sticky bits but not the file type, and a new target keeps 0666 less the umask.
  if (::stat(hostPath.c_str(), &existing) == 0 && ::fchmod(staged.fd(), existing.st_mode & 07777) != 0) {
    return fail("cannot copy the permissions of", errno);
  }
  if ((code = writeAll(staged.fd(), bytes))) return fail("cannot write", code);
  // The flush precedes replace, so the name never points at content not yet on disk.
  if (::fsync(staged.fd()) != 0) return fail("cannot flush", errno);
  if ((code = staged.replace(hostPath))) return fail("cannot replace", code);
  syncFolder(folder);
  return true;
}

}  // namespace device
