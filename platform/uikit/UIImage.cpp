/*
 * Gives an image the size read from a PNG file at a device path, and exposes that size to the
 * runtime. imageWithContentsOfFile: reads the whole file, has pngSize read the size from the
 * bytes, and keeps only the path and that size.
 */
#include "platform/uikit/UIImage.h"

#include "platform/uikit/PngHeader.h"

#include "platform/device/MainThread.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

Class UIImage::objcClass() {
  static Class cls = objc::ClassBuilder<UIImage, NSObject>("UIImage")
                         .classMethod<&UIImage::imageWithContentsOfFile>("imageWithContentsOfFile:")
                         .method<&UIImage::size>("size")
                         .build();
  return cls;
}

objc::Strong<UIImage> UIImage::imageWithContentsOfFile(NSString* devicePath) {
  device::checkMainThread();
  // A null path, an unreadable file or bytes that pngSize rejects each give a null image rather
  // than an empty one.
  if (!devicePath) return nullptr;
  auto bytes = foundation::readFile(devicePath->utf8());
  if (!bytes) return nullptr;
  auto size = uikit::pngSize(bytes->span());
  if (!size) return nullptr;
  return objc::make<UIImage>(devicePath->utf8(), *size);
}

CGSize UIImage::size() const {
  device::checkMainThread();
  return size_;
}
