/*
 * Registers NSBundle and hands out its single shared instance; the bundle identifier is looked up
 * again from the device's process identity on every call.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/device/Process.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

Class NSBundle::objcClass() {
  static Class cls = objc::ClassBuilder<NSBundle, NSObject>("NSBundle")
                         .classMethod<&NSBundle::mainBundle>("mainBundle")
                         .method<&NSBundle::bundleIdentifier>("bundleIdentifier")
                         .build();
  return cls;
}

objc::Strong<NSBundle> NSBundle::mainBundle() {
  static const objc::Strong<NSBundle> bundle = objc::make<NSBundle>();
  return bundle;
}

objc::Strong<NSString> NSBundle::bundleIdentifier() const {
  auto identifier = device::process().bundleIdentifier;
  // A process with no identifier gives nil, not an empty string.
  return identifier ? NSString::from(*identifier) : nullptr;
}
