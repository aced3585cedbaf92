#pragma once
// The saved-photos album: one file per imported video, numbered in the order
// the imports finished, as the platform numbers them: four digits per folder
// (IMG_0001.MP4 to IMG_9999.MP4) under kDcimFolder, in folders 100APPLE to
// 999APPLE, the next folder once one reaches 9999.
//
//   auto added = assetslibrary::addToAlbum(fd);       // copies the open file
//   for (auto& path : assetslibrary::albumAssets()) ...
//
// Adding copies the file in chunks to a staged file that has no name yet
// (see platform/device/Files.h), flushes it, then links it under the next
// free number; a number already taken (by an import that finished first,
// even in another process) moves on to the next. So an IMG_ name only ever
// stands for a complete copy, and a failed or killed copy leaves the album as
// it was. Only names of exactly that form count: others in the album's
// folders are left alone and never shift the numbering.
//
// Thread safety: every function may be called from any thread, several at once.

#include "platform/assetslibrary/ImportError.h"
#include "platform/device/Files.h"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace assetslibrary {

inline constexpr std::string_view kDcimFolder = "/var/mobile/Media/DCIM";
// The first of the album's folders.
inline constexpr std::string_view kAlbumFolder = "/var/mobile/Media/DCIM/100APPLE";

// Copies everything the open file holds into the album. The asset's device
// path, or why nothing was added: disk space (the disk filled up), write
// failed (any other failure to write, a full album), invalid data (the file
// could not be read).
[[nodiscard]] std::variant<std::string, ImportError> addToAlbum(int sourceFd);

// The same in two steps, so that an import can check the copy before it is
// named: a whole copy that has no name yet, open for reading; then flushed
// and named.
[[nodiscard]] std::variant<device::StagedFile, ImportError> stageAsset(int sourceFd);
[[nodiscard]] std::variant<std::string, ImportError> addToAlbum(device::StagedFile staged);

// The album's assets as device paths, in folder and number order.
[[nodiscard]] std::vector<std::string> albumAssets();

// The function the album writes copied bytes with; ::write unless a test
// replaced it (to stand for a full or failing disk). Returns the one before.
using WriteFunction = device::WriteFunction;
WriteFunction setAlbumWriteFunction(WriteFunction write);

}  // namespace assetslibrary
