#pragma once
// A preferences domain's values, kept in one file per domain:
// "/var/mobile/Library/Preferences/<domain>.plist", a binary property list
// whose root dictionary holds every key of the domain.
//
//   std::string error;
//   if (!preferences::storeValue("TessalyPrefs", "enable", on.get(), &error)) ... error names the file
//   auto value = preferences::storedValue("TessalyPrefs", "enable");   // none when absent
//
// Storing one key reads the whole file, changes that key and writes the whole
// file back atomically, so the other keys stay and a reader in another
// process sees the old file or the new one, never a part. Stores to one
// domain take turns, across processes, under a lock file beside the domain's
// file ("<domain>.plist.lock"), as the platform's preferences daemon
// serialises its writers: no store is lost to another made at the same time.
// A file that holds no dictionary (corrupt, empty, another root, not a
// regular file, too large) is replaced by one holding the new value, and one
// system-log line says so; a file that could
// not be read for a passing reason (memory, descriptors, input/output,
// permission) fails the store instead, so that its other keys are not lost.
// A missing preferences folder is made. When the file cannot be written, the
// old one stays whole.
// Thread safety: any thread; stores to one domain wait for each other.

#include "platform/objc/Object.h"

#include <optional>
#include <string>
#include <string_view>

namespace preferences {

inline constexpr const char* kPreferencesFolder = "/var/mobile/Library/Preferences";

// The device path of the domain's file.
[[nodiscard]] std::string domainPath(std::string_view domain);

// The value under `key`; none when the domain, its file or the key is absent
// or the file holds no dictionary.
[[nodiscard]] objc::Strong<NSObject> storedValue(std::string_view domain, std::string_view key);

// False, with a message naming the file and the reason in `error` (which may
// be null), when the value cannot be stored; the file is then unchanged.
bool storeValue(std::string_view domain, std::string_view key, NSObject* value, std::string* error);

// Stores `value` only when the domain holds nothing under `key`, deciding
// and storing under the domain's lock: true when it stored, false when a
// value was there already (left as it was), none (with `error`) on failure.
[[nodiscard]] std::optional<bool> storeValueUnlessSet(std::string_view domain, std::string_view key, NSObject* value,
                                                      std::string* error);

}  // namespace preferences
