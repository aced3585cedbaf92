#pragma once
// The device's injection loader: at launch it opens, inside the starting
// application, each hook library that the device has installed and whose
// filter names that application.
//
//   device::setProcess({"com.tessaly.client", "Tessaly", container});
//   substrate::LoadSummary summary = substrate::loadLibraries();
//
// Libraries are the "*.dylib" files of /Library/MobileSubstrate/
// DynamicLibraries/ in the device root, taken in the order of their names.
// Each may have a property list of the same name (XML or binary) whose
// "Filter" dictionary holds any of
//   Bundles      bundle identifiers, matched against the process's;
//   Executables  executable names, matched against the process's;
//   Classes      class names, matched when the runtime has such a class;
// and "Mode". Every list present must match, unless Mode is "Any": then one
// is enough. No property list, no Filter, or a Filter without lists means
// every process.
//
// A matching library is opened with the dynamic linker (all symbols bound at
// once, made global), so its constructors run on the calling thread before
// loadLibraries returns; its required libraries are looked up the way it
// names them (a run path relative to its own place in the device root). It
// is never closed. Failures cost only that library, with one line in the
// system log:
//   MS:Error: cannot read filter DEVICE-PATH: REASON
//   MS:Error: cannot load DEVICE-PATH: REASON-OF-THE-DYNAMIC-LINKER
//
// Thread safety: call it once, at launch, on the main thread, after
// device::setProcess.

#include <string>
#include <vector>

namespace substrate {

inline constexpr const char* kDynamicLibrariesPath = "/Library/MobileSubstrate/DynamicLibraries";

// File names ("TessalyKlipo.dylib"), each list in load order.
struct LoadSummary {
  std::vector<std::string> loaded;
  std::vector<std::string> skipped;  // the filter leaves this process out
  std::vector<std::string> failed;   // unreadable filter, or the dynamic linker refused it
};

LoadSummary loadLibraries();

}  // namespace substrate
