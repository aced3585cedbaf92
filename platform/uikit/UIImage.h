#pragma once
// An image loaded from a PNG file at a device path.
//
//   auto share = UIImage::imageWithContentsOfFile("/Library/PreferenceBundles/TessalyPrefs.bundle/share.png"_ns.get());
//   if (share) share->size()   // in points: one point per pixel
//
// imageWithContentsOfFile: stands for alloc/initWithContentsOfFile: and
// gives none when the file is missing or unreadable, or is not a whole PNG
// (see PngHeader.h). Pixels are not decoded: the image knows its file and its
// size.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/Geometry.h"

#include "platform/objc/Object.h"

#include <string>

class NSString;

class UIImage : public NSObject {
  OBJC_CLASS(UIImage);

  UIImage(std::string path, CGSize size) : path_(std::move(path)), size_(size) {}

  static objc::Strong<UIImage> imageWithContentsOfFile(NSString* devicePath);

  CGSize size() const;
  // The device path it was loaded from.
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
  CGSize size_;
};
