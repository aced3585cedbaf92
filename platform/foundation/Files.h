#pragma once
// Whole-file reads and writes at device paths, shared by NSData and the
// property-list writer.
//
//   auto bytes = foundation::readFile("/var/mobile/Library/Preferences/x.plist");
//   std::string error;
//   if (!foundation::writeFileAtomically(path, bytes->span(), &error)) ... error says why
//
// writeFileAtomically writes a staged file in the destination's folder,
// flushes it to disk and renames it over the destination, so the path holds
// either the old content or the new, never a part, even when the process is
// killed (see platform/device/Files.h). On failure the destination is
// unchanged. An existing destination's permission bits carry over; a new file
// gets 0666 less the umask. Missing folders are not created.
// Thread safety: all functions may be called from any thread.

#include "platform/device/Bytes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace foundation {

// The whole content of a regular file; none when it is missing, unreadable,
// not a regular file (a FIFO is not waited on), or memory runs out.
[[nodiscard]] std::optional<device::Bytes> readFile(std::string_view devicePath);

// `error` may be null; on failure it receives a message naming the device path.
bool writeFileAtomically(std::string_view devicePath, std::span<const std::uint8_t> bytes, std::string* error);
// Writes in place: truncates and rewrites the file (created 0666 less the umask).
bool writeFile(std::string_view devicePath, std::span<const std::uint8_t> bytes, std::string* error);

}  // namespace foundation
