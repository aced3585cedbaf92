#pragma once
// Property lists, XML and binary, to and from platform objects.
//
//   auto root = foundation::readPropertyList("/var/mobile/Library/Preferences/TessalyPrefs.plist");
//   std::string error;
//   foundation::writePropertyList(prefs.get(), path, foundation::PropertyListFormat::Binary, &error);
//
// Each kind of node has one class: dictionary NSDictionary (string keys),
// array NSArray, string NSString, boolean, integer and real NSNumber, data
// NSData, date NSDate. A keyed archive's UID reads as an integer. Containers
// read back immutable. The XML encoding keeps dates to the whole second.
// Thread safety: both functions may be called from any thread.

#include "platform/objc/Object.h"

#include <string>
#include <string_view>

namespace foundation {

enum class PropertyListFormat { Xml, Binary };

// The root object of the property-list file at a device path, read as
// device::readPropertyListFile reads it (binary, or XML in UTF-8 or UTF-16);
// none when the file is missing, unreadable, not a regular file, larger than
// a property list may be, empty or not a property list. Also none for a list
// that libplist cannot be given safely (a key holding a NUL character,
// nesting deeper than 512 arrays and dictionaries, shared objects that expand
// past a budget: see platform/device/PropertyListScan.h).
// `readError`, when given, receives the errno of a file that stands at the
// path but could not be read (0 when it was read, or is absent).
[[nodiscard]] objc::Strong<NSObject> readPropertyList(std::string_view devicePath, int* readError = nullptr);

// Writes `root` and everything in it atomically (see Files.h). False, with a
// message in `error` (which may be null), when an object has no property-list
// form or the file cannot be written; the file is then unchanged.
bool writePropertyList(NSObject* root, std::string_view devicePath, PropertyListFormat format, std::string* error);

}  // namespace foundation
