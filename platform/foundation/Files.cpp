/*
 * Resolves device paths to host paths and leaves reading and atomic writing to device/Files, only
 * routing the error message. writeFile opens, writes and closes the file itself, so each failing
 * step gets its own message.
 */
#include "platform/foundation/Files.h"

#include "platform/device/DeviceRoot.h"
#include "platform/device/Files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace foundation {

std::optional<device::Bytes> readFile(std::string_view devicePath) {
  // No size limit is passed, so a regular file is read whole. Any error gives none.
  auto read = device::readRegularFile(device::resolve(devicePath), std::numeric_limits<std::size_t>::max());
  if (read.error) return std::nullopt;
  return std::move(read.bytes);
}

bool writeFileAtomically(std::string_view devicePath, std::span<const std::uint8_t> bytes, std::string* error) {
  std::string message;
  if (device::writeFileAtomically(device::resolve(devicePath), bytes, message, std::string(devicePath))) return true;
  if (error) *error = std::move(message);
  return false;
}

bool writeFile(std::string_view devicePath, std::span<const std::uint8_t> bytes, std::string* error) {
  auto target = device::resolve(devicePath);
  auto fail = [&](const char* what, int code) {
    if (error) *error = std::string(what) + " " + std::string(devicePath) + ": " + std::strerror(code);
    return false;
  };
  // O_NONBLOCK makes opening a FIFO that has no reader fail with an error instead of blocking.
  device::UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd) return fail("cannot open", errno);
  if (int code = device::writeAll(fd.get(), bytes)) return fail("cannot write", code);
  // A delayed write error shows only at close, so it is reported as a write failure.
  if (int code = fd.close()) return fail("cannot write", code);
  return true;
}

}  // namespace foundation
