/*
 * NSLog and CFLog each gather their variable arguments and pass them, with a level, to one shared
 * helper, which formats the text through formatV and writes it as a single system-log line.
 */
#include "platform/foundation/Log.h"

#include "platform/device/Events.h"
#include "platform/foundation/Format.h"

#include <cstdarg>

static_assert(kCFLogLevelWarning == device::kWarningLevel, "NSLog writes at the system log's ordinary level");

namespace {

void logFormatted(int level, const char* format, std::va_list args) {
  device::logLine(foundation::formatV(format, args), level);
}

}  // namespace

void NSLog(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  logFormatted(kCFLogLevelWarning, format, args);
  va_end(args);
}

void CFLog(int level, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  logFormatted(level, format, args);
  va_end(args);
}
