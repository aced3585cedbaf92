#pragma once
// The base of everything that takes part in handling events: views, view
// controllers and the application.

#include "platform/objc/Object.h"

class UIResponder : public NSObject {
  OBJC_CLASS(UIResponder);

 protected:
  UIResponder() = default;
};
