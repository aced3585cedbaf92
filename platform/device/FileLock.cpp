#include "platform/device/FileLock.h"

#include "platform/device/DeviceRoot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace device {

FileLock FileLock::acquire(std::string_view devicePath, std::string& error, const std::function<void()>& waiting) {
  auto path = resolve(devicePath);
  auto fail = [&](const std::string& why) {
    error = "cannot take the lock " + std::string(devicePath) + ": " + why;
    return FileLock();
  };
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return fail(ec.message());
  // Never blocks in open, whatever stands at the path; only a regular file
  // is taken as the lock. Read-only is enough for flock, and opens a lock
  // file that another user made and left unwritable.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return fail(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return FileLock(std::move(fd));
  if (errno != EWOULDBLOCK) return fail(std::strerror(errno));
  if (waiting) waiting();
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return fail(std::strerror(errno));
  }
  return FileLock(std::move(fd));
}

}  // namespace device
