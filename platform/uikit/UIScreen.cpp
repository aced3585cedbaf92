/*
 * A single screen object with fixed bounds, exposed to the runtime.
 */
#include "platform/uikit/UIScreen.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UIScreen::objcClass() {
  static Class cls = objc::ClassBuilder<UIScreen, NSObject>("UIScreen")
                         .classMethod<&UIScreen::mainScreen>("mainScreen")
                         .method<&UIScreen::bounds>("bounds")
                         .build();
  return cls;
}

objc::Strong<UIScreen> UIScreen::mainScreen() {
  device::checkMainThread();
  // Made once, on the first call, and shared afterwards.
  static const objc::Strong<UIScreen> screen = objc::make<UIScreen>();
  return screen;
}

CGRect UIScreen::bounds() const {
  device::checkMainThread();
  // The same rectangle on every call, 375 by 667 points at the origin; UIApplication's key window
  // takes its frame from it.
  return CGRectMake(0, 0, 375, 667);
}
