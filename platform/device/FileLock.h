#pragma once
// A lock that one holder at a time has on a device path, across the processes
// that share the device root: the host's single instance, installing into the
// root, and the writers of a preferences domain.
//
//   std::string error;
//   auto lock = device::FileLock::acquire("/var/run/install.lock", error);
//   if (!lock) ... error says why
//   ... only one holder at a time gets here ...
//
// The lock is the kernel's (flock on a file of its own), so it goes with its
// holder even when the process is killed. Two holders inside one process
// exclude each other too; taking a lock that the same thread already holds
// waits forever.
// Thread safety: acquire may be called from any thread.

#include "platform/device/UniqueFd.h"

#include <functional>
#include <string>
#include <string_view>

namespace device {

class FileLock {
 public:
  // Waits until the lock is free and takes it. `waiting`, when given, runs
  // once before the wait if another holder has it. None, with a message in
  // `error`, when the lock file cannot be made or opened.
  [[nodiscard]] static FileLock acquire(std::string_view devicePath, std::string& error,
                                        const std::function<void()>& waiting = {});

  FileLock() = default;
  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;

  explicit operator bool() const { return static_cast<bool>(fd_); }

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;  // closing it lets the lock go
};

}  // namespace device
