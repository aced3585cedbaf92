#pragma once
// Decides whether an open file holds a video the album accepts: a QuickTime
// or MPEG-4 container, recognised by libavformat, with a video stream whose
// first packet can be read, and whole: every sample that its index names
// lies inside the file. The file is read with pread, so its offset is
// left alone and other readers of the same descriptor are not disturbed.
//
// Thread safety: may run on any thread, several at once.

#include "platform/assetslibrary/ImportError.h"

#include <optional>

namespace assetslibrary {

// None when the file is such a video; else invalid data (the file cannot be
// read) or incompatible data (it is not such a video, an empty file included).
[[nodiscard]] std::optional<ImportError> probeVideo(int fd);

}  // namespace assetslibrary
