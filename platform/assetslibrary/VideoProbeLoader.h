#pragma once
// Loads the video probe's module (VideoProbeModule.h) once for the process:
// started on a thread of its own when an ALAssetsLibrary is made, and waited for
// (or made, when nothing started it) by the first import that probes a clip,
// on that import's thread. Loading the photo library never loads it.
//
//   assetslibrary::preloadVideoProbe();               // returns at once
//   if (auto failure = assetslibrary::probeWithModule(fd)) ...
//
// A module that cannot be loaded (or lacks its table) fails that import with
// "write failed" (ALAssetsLibraryWriteFailedError) and the dynamic linker's
// message; the next import tries again. A loaded module is never unloaded.
//
// Thread safety: every function may be called from any thread.

#include "platform/assetslibrary/ImportError.h"

#include <optional>
#include <string>

namespace assetslibrary {

// Starts loading the module on a worker unless it is loaded or loading.
void preloadVideoProbe();

// Whether the module is loaded, so that a probe runs at once.
[[nodiscard]] bool videoProbeLoaded();

// probeVideo (VideoProbe.h) through the module, loading it first if needed.
[[nodiscard]] std::optional<ImportError> probeWithModule(int fd);

// The module file that later loads open: a path, or empty for the one built
// beside the photo library. A module already loaded is forgotten, so the next
// probe loads again. Returns the setting before. For tests.
std::string setVideoProbeModulePath(std::string path);

}  // namespace assetslibrary
