/*
 * A grey colour, made of a white level and an opacity, exposed to the runtime with named
 * constructors, equality and a description. Each factory makes a new object, so two calls to
 * grayColor give colours that are equal but distinct. isEqual: compares both fields exactly.
 */
#include "platform/uikit/UIColor.h"

#include "platform/device/MainThread.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

#include <cstdio>

Class UIColor::objcClass() {
  static Class cls = objc::ClassBuilder<UIColor, NSObject>("UIColor")
                         .classMethod<&UIColor::colorWithWhite>("colorWithWhite:alpha:")
                         .classMethod<&UIColor::darkGrayColor>("darkGrayColor")
                         .classMethod<&UIColor::grayColor>("grayColor")
                         .method<&UIColor::isEqual>("isEqual:")
                         .method<&UIColor::description>("description")
                         .build();
  return cls;
}

objc::Strong<UIColor> UIColor::colorWithWhite(double white, double alpha) {
  device::checkMainThread();
  return objc::make<UIColor>(white, alpha);
}

objc::Strong<UIColor> UIColor::darkGrayColor() {
  device::checkMainThread();
  // One third: its description shows white as 0.333.
  return objc::make<UIColor>(1.0 / 3.0, 1.0);
}

objc::Strong<UIColor> UIColor::grayColor() {
  device::checkMainThread();
  return objc::make<UIColor>(0.5, 1.0);
}

bool UIColor::isEqual(id other) const {
  device::checkMainThread();
  const UIColor* color = objc::as<UIColor>(other);
  // A null from objc::as, for anything it does not take as a UIColor, makes the result false.
  return color && color->white_ == white_ && color->alpha_ == alpha_;
}

objc::Strong<NSString> UIColor::description() const {
  device::checkMainThread();
  char text[64];
  // %.3g keeps three significant digits and drops trailing zeros, so white 0.5 and alpha 1 print
  // as "UIColor(white 0.5 alpha 1)"; snprintf truncates anything past the 64 bytes.
  std::snprintf(text, sizeof text, "UIColor(white %.3g alpha %.3g)", white_, alpha_);
  return NSString::from(text);
}
