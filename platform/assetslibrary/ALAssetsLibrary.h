#pragma once
// The photo library: imports videos into the saved-photos album.
//
//   auto library = objc::make<ALAssetsLibrary>();
//   library->writeVideoAtPathToSavedPhotosAlbum(url, [](NSURL* asset, NSError* error) { ... });
//   library = nullptr;  // the import goes on without the library object
//
// writeVideoAtPathToSavedPhotosAlbum:completionBlock: opens the file behind
// the URL (a path, or a file: URL, naming a device path) before it returns,
// so the import copies the file as it stood at the call even if the name is
// replaced right afterwards. The rest runs on a thread of its own (never the
// main thread): the file is copied into the album without a name yet
// (Album.h); it must be a whole QuickTime or MPEG-4 video (VideoProbe.h);
// then the copy is named, an "asset" event names the new file's device path,
// and the completion is called once, on that thread, with
// the asset's URL
//   assets-library://asset/asset.MP4?id=<UUID>&ext=MP4
// and no error. On failure the completion gets no URL and an NSError of
// ALAssetsLibraryErrorDomain (ImportError.h), and the album is unchanged.
// The completion is held until it has been called, then let go on that thread.
//
// A test can see each answer before the completion does, and change it
// (setImportAnswerFunction): to answer as no album here does, with an asset
// URL and an error together, or to note the URL each import was handed.
//
// The video probe, with libavformat, is a module of its own: making a library
// object starts loading it on a worker, while the first import copies its
// clip, and then waits for it (VideoProbeLoader.h); a module that cannot be
// loaded fails the import with ALAssetsLibraryWriteFailedError.

#include "platform/assetslibrary/ImportError.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/Block.h"
#include "platform/objc/Object.h"

class ALAssetsLibrary : public NSObject {
  OBJC_CLASS(ALAssetsLibrary);

  using Completion = objc::Block<void(NSURL* assetURL, NSError* error)>;

  ALAssetsLibrary();

  void writeVideoAtPathToSavedPhotosAlbum(NSURL* videoPathURL, Completion completionBlock);
};

namespace assetslibrary {

// What an import's completion is called with.
struct ImportAnswer {
  objc::Strong<NSURL> assetURL;
  objc::Strong<NSError> error;
};

// Called on the import's thread with the URL the import was handed and the
// album's answer, which it may change; none (the default) leaves every answer
// as it is. Returns the one before.
using AnswerFunction = void (*)(NSURL* videoPathURL, ImportAnswer& answer);
AnswerFunction setImportAnswerFunction(AnswerFunction answer);

}  // namespace assetslibrary
