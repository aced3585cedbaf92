#pragma once
// A point in time, as seconds since 1 January 2001 00:00:00 UTC (the
// platform's reference date). Property lists hold dates this way.

#include "platform/objc/Object.h"

class NSString;

class NSDate : public NSObject {
  OBJC_CLASS(NSDate);

  explicit NSDate(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

  static objc::Strong<NSDate> dateWithTimeIntervalSinceReferenceDate(double seconds);

  [[nodiscard]] double timeIntervalSinceReferenceDate() const { return seconds_; }
  // "2001-01-01 00:00:00 +0000"
  objc::Strong<NSString> description() const;

 private:
  double seconds_;
};
