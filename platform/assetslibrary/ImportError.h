#pragma once
// Why an import into the saved-photos album failed: a code of the
// ALAssetsLibraryErrorDomain and a sentence for the error's description.

#include <string>

inline constexpr const char* ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";

enum ALAssetsLibraryErrorCode : long {
  ALAssetsLibraryWriteFailedError = -3300,
  ALAssetsLibraryWriteInvalidDataError = -3302,
  ALAssetsLibraryWriteIncompatibleDataError = -3303,
  ALAssetsLibraryWriteDiskSpaceError = -3305,
};

namespace assetslibrary {

struct ImportError {
  ALAssetsLibraryErrorCode code;
  std::string reason;
};

}  // namespace assetslibrary
