#pragma once
// Finding and loading a settings pane's code, as the Settings application
// does for each entry that an add-on lays into the device:
//
//   /Library/PreferenceLoader/Preferences/<entry>.plist
//       { entry = { bundle = "TessalyPrefs"; isController = true; label = "TessalyKlipo"; }; }
//   /Library/PreferenceBundles/<bundle>.bundle/Info.plist
//       { CFBundleExecutable = "TessalyPrefs"; NSPrincipalClass = "TQLRootListController"; }
//   /Library/PreferenceBundles/<bundle>.bundle/<CFBundleExecutable>
//
// The executable is loaded with the dynamic linker, symbols global, and stays
// loaded for the life of the process; a bundle registers its classes with the
// runtime as it loads (a library constructor), as an image's classes exist
// once it is loaded. Errors are values: none, with a message that names the
// file or class at fault.

#include <objc/runtime.h>

#include <optional>
#include <string>
#include <string_view>

namespace settings {

struct PaneEntry {
  std::string bundle;  // the bundle's name, without ".bundle"
  std::string label;   // the entry's text in the Settings list
};

[[nodiscard]] std::string entryPath(std::string_view entryName);
[[nodiscard]] std::string bundleFolder(std::string_view bundleName);

// The entry named `entryName`; it must name a bundle and be a controller entry.
[[nodiscard]] std::optional<PaneEntry> readEntry(std::string_view entryName, std::string& error);

// Loads the bundle's executable and gives its principal class; Nil, with a
// message, when the bundle, its Info.plist, its executable or the class is
// missing, or the executable does not load.
[[nodiscard]] Class loadPrincipalClass(std::string_view bundleName, std::string& error);

}  // namespace settings
