#include "platform/foundation/Log.h"

#include "platform/device/Events.h"
#include "platform/foundation/Format.h"

#include <cstdarg>

void NSLog(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string line = foundation::formatV(format, args);
  va_end(args);
  device::logLine(line);
}

void CFLog(int /*level*/, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string line = foundation::formatV(format, args);
  va_end(args);
  device::logLine(line);
}
