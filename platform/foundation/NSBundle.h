#pragma once
// The running application's bundle.
//
//   auto id = NSBundle::mainBundle()->bundleIdentifier();   // none for a bare executable
//
// The identifier is read from the device's process identity at each call.

#include "platform/objc/Object.h"

class NSString;

class NSBundle : public NSObject {
  OBJC_CLASS(NSBundle);

  NSBundle() = default;

  // The same object on every call.
  static objc::Strong<NSBundle> mainBundle();

  objc::Strong<NSString> bundleIdentifier() const;
};
