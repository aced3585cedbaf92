#pragma once
// A colour, as a shade of grey and an opacity (all the platform's named
// colours that the system uses are greys).
//
//   auto grey = UIColor::grayColor();                 // white 0.5, alpha 1
//   grey->isEqual(UIColor::colorWithWhite(0.5, 1)->self())   // true
//   describe(grey->self())                            // "UIColor(white 0.5 alpha 1)"
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/objc/Object.h"

class NSString;

class UIColor : public NSObject {
  OBJC_CLASS(UIColor);

  UIColor(double white, double alpha) : white_(white), alpha_(alpha) {}

  static objc::Strong<UIColor> colorWithWhite(double white, double alpha);
  static objc::Strong<UIColor> darkGrayColor();  // white 1/3
  static objc::Strong<UIColor> grayColor();      // white 1/2

  [[nodiscard]] double white() const { return white_; }
  [[nodiscard]] double alpha() const { return alpha_; }
  // Another UIColor with the same white and alpha.
  bool isEqual(id other) const;
  objc::Strong<NSString> description() const;

 private:
  double white_;
  double alpha_;
};
