#pragma once
// The device's screen: a 375 × 667 point display. Main thread only.

#include "platform/uikit/Geometry.h"

#include "platform/objc/Object.h"

class UIScreen : public NSObject {
  OBJC_CLASS(UIScreen);

  UIScreen() = default;

  static objc::Strong<UIScreen> mainScreen();
  CGRect bounds() const;
};
