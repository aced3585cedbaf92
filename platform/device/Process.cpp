/*
 * Holds one process identity behind a mutex. process() returns a copy, so a reader never sees an
 * identity half set.
 */
#include "platform/device/Process.h"

#include <mutex>

namespace device {

namespace {
std::mutex processMutex;
ProcessIdentity& current() {
  static ProcessIdentity identity{std::nullopt, "klipo", "/var/mobile"};
  return identity;
}
}  // namespace

void setProcess(ProcessIdentity identity) {
  std::lock_guard lock(processMutex);
  current() = std::move(identity);
}

ProcessIdentity process() {
  std::lock_guard lock(processMutex);
  return current();
}

}  // namespace device
