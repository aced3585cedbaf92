#pragma once
// Points, sizes and rectangles in points, as UIKit measures them.
//
//   CGRect frame = CGRectMake(0, 0, 375, 667);
//   objc::send<void(CGRect)>(view, "setFrame:"_sel, frame);   // "v@:{CGRect=...}"
//
// The structs cross the runtime by value with the platform's own encodings.

#include "platform/objc/Encoding.h"

using CGFloat = double;

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
  friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  friend bool operator==(const CGRect&, const CGRect&) = default;
};

inline constexpr CGRect CGRectZero{};

constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRect{CGPoint{x, y}, CGSize{width, height}};
}

namespace objc {
KLIPO_OBJC_ENCODING(CGPoint, "{CGPoint=dd}");
KLIPO_OBJC_ENCODING(CGSize, "{CGSize=dd}");
KLIPO_OBJC_ENCODING(CGRect, "{CGRect={CGPoint=dd}{CGSize=dd}}");
}  // namespace objc
