#pragma once
// A new random (version 4) UUID in the platform's text form, upper case:
// "5C2E11A0-3F4B-4C2D-9E8F-0123456789AB". From libuuid.
//
//   std::string id = device::newUuid();
// Thread safety: may be called from any thread.

#include <string>

namespace device {

[[nodiscard]] std::string newUuid();

}  // namespace device
