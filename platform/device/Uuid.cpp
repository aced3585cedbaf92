/*
 * Returns a libuuid random UUID as upper-case text: 36 characters plus NUL.
 */
#include "platform/device/Uuid.h"

#include <uuid/uuid.h>

namespace device {

std::string newUuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

}  // namespace device
