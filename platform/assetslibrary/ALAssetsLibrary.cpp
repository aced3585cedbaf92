/*
 * Imports a video file into the saved-photos album on a thread of its own and reports the result
 * through a completion block. The source file is opened on the caller's thread, and then
 * importClip checks the clip with the video probe and stages and names the copy through the Album
 * functions. The outcome becomes either an asset URL or an NSError. A process-wide answer
 * function, swapped atomically, can see or change each answer before the completion gets it.
 */
#include "platform/assetslibrary/ALAssetsLibrary.h"

#include "platform/assetslibrary/Album.h"
#include "platform/assetslibrary/ImportThreads.h"
#include "platform/assetslibrary/VideoProbeLoader.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"
#include "platform/device/Files.h"
#include "platform/device/Uuid.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/ClassBuilder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Loading of the video probe module starts here, early, so that later imports can check a clip
// before they copy it.
ALAssetsLibrary::ALAssetsLibrary() { assetslibrary::preloadVideoProbe(); }

namespace {

using assetslibrary::ImportError;
using Source = std::variant<device::UniqueFd, ImportError>;

// The pointer is atomic because imports read it on their own threads while a test may swap it from
// another.
std::atomic<assetslibrary::AnswerFunction> answerFunction{nullptr};

ImportError invalidData(std::string reason) { return {ALAssetsLibraryWriteInvalidDataError, std::move(reason)}; }

// The open file behind the URL. An open file stays the same file when its
// name is replaced, which keeps overlapping saves to one path apart.
Source openSource(NSURL* url) {
  if (!url) return invalidData("no URL");
  // A URL with no scheme is taken as a plain path, and any scheme other than file is refused.
  if (!url->parts().scheme.empty() && !url->isFileURL()) {
    return invalidData("not a file URL: " + url->text());
  }
  auto path = url->path();
  if (!path || path->utf8().empty()) return invalidData("no path in " + url->text());
  int error = 0;
  device::UniqueFd fd = device::openRegularFile(device::resolve(path->utf8()), error);
  // EINVAL is reported as "not a file", and any other errno is reported with its system message.
  if (!fd) return invalidData(path->utf8() + ": " + (error == EINVAL ? "not a file" : std::strerror(error)));
  return fd;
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
  // ALAssetsLibraryWriteFailedError, and any code not listed above, falls through to this
  // description.
  return "Write failed: " + error.reason;
}

std::variant<std::string, ImportError> importClip(const Source& source) {
  // A failure to open the source skips probing and copying and becomes the import's outcome as it
  // is.
  if (const auto* error = std::get_if<ImportError>(&source)) return *error;
  int fd = std::get<device::UniqueFd>(source).get();
  // Once the probe is loaded, a clip is checked before it is copied. The
  // first import of a process copies first, while the worker that making the
  // library object started loads the probe, and checks the copy it will name.
  bool checked = assetslibrary::videoProbeLoaded();
  if (checked) {
    if (auto failure = assetslibrary::probeWithModule(fd)) return *failure;
  }
  auto staged = assetslibrary::stageAsset(fd);
  if (auto* failure = std::get_if<ImportError>(&staged)) return *failure;
  auto& copy = std::get<device::StagedFile>(staged);
  if (!checked) {
    if (auto failure = assetslibrary::probeWithModule(copy.fd())) return *failure;
  }
  // addToAlbum flushes the checked copy and then links it under the next free number.
  return assetslibrary::addToAlbum(std::move(copy));
}

}  // namespace

void ALAssetsLibrary::writeVideoAtPathToSavedPhotosAlbum(NSURL* videoPathURL, Completion completionBlock) {
  // openSource runs in the capture list, on the caller's thread and before the work is queued, so
  // the file is pinned before this call returns; the URL is retained for the answer function.
  assetslibrary::runOnImportThread([url = objc::retain(videoPathURL), source = openSource(videoPathURL),
                                    completion = std::move(completionBlock)]() mutable {
    auto outcome = importClip(source);
    assetslibrary::ImportAnswer answer;
    if (const auto* devicePath = std::get_if<std::string>(&outcome)) {
      device::emit("asset", *devicePath);
      answer.assetURL = NSURL::URLWithString(
          NSString::from("assets-library://asset/asset.MP4?id=" + device::newUuid() + "&ext=MP4").get());
    } else {
      const auto& failure = std::get<ImportError>(outcome);
      answer.error = NSError::errorWithDomain(ALAssetsLibraryErrorDomain, failure.code, errorDescription(failure));
    }
    // The function is loaded once, so a concurrent setImportAnswerFunction cannot change it
    // between the test and the call.
    if (auto change = answerFunction.load()) change(url.get(), answer);
    if (completion) completion(answer.assetURL.get(), answer.error.get());
    // Clearing the block releases it here, on the import thread, right after its single call.
    completion = nullptr;
  });
}

namespace assetslibrary {

// exchange swaps the function atomically and hands back the one before, so a test can restore it.
AnswerFunction setImportAnswerFunction(AnswerFunction answer) { return answerFunction.exchange(answer); }

}  // namespace assetslibrary
