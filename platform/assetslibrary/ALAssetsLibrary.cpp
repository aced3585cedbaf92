#include "platform/assetslibrary/ALAssetsLibrary.h"

#include "platform/assetslibrary/Album.h"
#include "platform/assetslibrary/ImportThreads.h"
#include "platform/assetslibrary/UniqueFd.h"
#include "platform/assetslibrary/VideoProbeLoader.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/ClassBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <variant>

Class ALAssetsLibrary::objcClass() {
  static Class cls = objc::ClassBuilder<ALAssetsLibrary, NSObject>("ALAssetsLibrary")
                         .method<&ALAssetsLibrary::writeVideoAtPathToSavedPhotosAlbum>(
                             "writeVideoAtPathToSavedPhotosAlbum:completionBlock:")
                         .build();
  return cls;
}

ALAssetsLibrary::ALAssetsLibrary() { assetslibrary::preloadVideoProbe(); }

namespace {

using assetslibrary::ImportError;
using Source = std::variant<assetslibrary::UniqueFd, ImportError>;

ImportError invalidData(std::string reason) { return {ALAssetsLibraryWriteInvalidDataError, std::move(reason)}; }

// The open file behind the URL. An open file stays the same file when its
// name is replaced, which keeps overlapping saves to one path apart.
Source openSource(NSURL* url) {
  if (!url) return invalidData("no URL");
  if (!url->parts().scheme.empty() && !url->isFileURL()) {
    return invalidData("not a file URL: " + url->text());
  }
  auto path = url->path();
  if (!path || path->utf8().empty()) return invalidData("no path in " + url->text());
  auto hostPath = device::resolve(path->utf8());
  assetslibrary::UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return invalidData(path->utf8() + ": " + std::strerror(errno));
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) return invalidData(path->utf8() + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return invalidData(path->utf8() + ": not a file");
  return fd;
}

std::string randomUuid() {
  std::random_device random;
  unsigned char bytes[16];
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    text += hex;
  }
  return text;
}

std::string errorDescription(const ImportError& error) {
  switch (error.code) {
    case ALAssetsLibraryWriteInvalidDataError:
      return "Invalid data: " + error.reason;
    case ALAssetsLibraryWriteIncompatibleDataError:
      return "Incompatible data: " + error.reason;
    case ALAssetsLibraryWriteDiskSpaceError:
      return "Not enough space: " + error.reason;
    case ALAssetsLibraryWriteFailedError:
      break;
  }
  return "Write failed: " + error.reason;
}

std::variant<std::string, ImportError> importClip(const Source& source) {
  if (const auto* error = std::get_if<ImportError>(&source)) return *error;
  int fd = std::get<assetslibrary::UniqueFd>(source).get();
  if (auto failure = assetslibrary::probeWithModule(fd)) return *failure;
  return assetslibrary::addToAlbum(fd);
}

}  // namespace

void ALAssetsLibrary::writeVideoAtPathToSavedPhotosAlbum(NSURL* videoPathURL, Completion completionBlock) {
  assetslibrary::runOnImportThread(
      [source = openSource(videoPathURL), completion = std::move(completionBlock)]() mutable {
        auto outcome = importClip(source);
        objc::Strong<NSURL> assetURL;
        objc::Strong<NSError> error;
        if (const auto* devicePath = std::get_if<std::string>(&outcome)) {
          device::emit("asset", *devicePath);
          assetURL = NSURL::URLWithString(
              NSString::from("assets-library://asset/asset.MP4?id=" + randomUuid() + "&ext=MP4").get());
        } else {
          const auto& failure = std::get<ImportError>(outcome);
          error = NSError::errorWithDomain(ALAssetsLibraryErrorDomain, failure.code, errorDescription(failure));
        }
        if (completion) completion(assetURL.get(), error.get());
        completion = nullptr;
      });
}
