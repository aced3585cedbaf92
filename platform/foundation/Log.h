#pragma once
// The system log, as Foundation and CoreFoundation write to it.
//
//   NSLog("File Saved !");
//   CFLog(kCFLogLevelError, "[%s: %s:%d] %s: %@", "TessalyKlipo", "Tweak", 131, "ERROR", message);
//
// Both format printf-style, with "%@" for an object's description, and write
// the formatted text as one line of the device's system log, nothing added to
// the text. The line keeps its level (device::Event::level): CFLog's as given,
// NSLog's always warning, as on the platform.
// Thread safety: both may be called from any thread.

enum : int {
  kCFLogLevelEmergency = 0,
  kCFLogLevelAlert = 1,
  kCFLogLevelCritical = 2,
  kCFLogLevelError = 3,
  kCFLogLevelWarning = 4,
  kCFLogLevelNotice = 5,
  kCFLogLevelInfo = 6,
  kCFLogLevelDebug = 7,
};

void NSLog(const char* format, ...);
void CFLog(int level, const char* format, ...);
