#pragma once
// The video probe (VideoProbe.h) is built into a module of its own,
// libklipo_videoprobe.so beside the photo library, because it brings
// libavformat and some hundred libraries that it needs: the photo library
// loads it when an import first needs it, not when the photo library itself
// is loaded (VideoProbeLoader.h). The module exports one table.

#include "platform/assetslibrary/ImportError.h"

#include <optional>

namespace assetslibrary {

using ProbeFunction = std::optional<ImportError> (*)(int fd);

struct VideoProbeModule {
  ProbeFunction probe;
};

inline constexpr const char* kVideoProbeModuleFile = "libklipo_videoprobe.so";
inline constexpr const char* kVideoProbeModuleSymbol = "klipo_video_probe_module";

}  // namespace assetslibrary
