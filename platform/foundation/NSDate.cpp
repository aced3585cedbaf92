/*
 * Registers NSDate, which stores seconds since the 2001 reference date, and builds its description
 * by shifting the value to Unix time and formatting it in UTC.
 */
#include "platform/foundation/NSDate.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

#include <cmath>
#include <ctime>

namespace {
constexpr double kReferenceDateUnixTime = 978307200.0;  // 2001-01-01 in seconds since 1970
}

Class NSDate::objcClass() {
  static Class cls =
      objc::ClassBuilder<NSDate, NSObject>("NSDate")
          .classMethod<&NSDate::dateWithTimeIntervalSinceReferenceDate>("dateWithTimeIntervalSinceReferenceDate:")
          .method<&NSDate::timeIntervalSinceReferenceDate>("timeIntervalSinceReferenceDate")
          .method<&NSDate::description>("description")
          .build();
  return cls;
}

objc::Strong<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(double seconds) {
  return objc::make<NSDate>(seconds);
}

objc::Strong<NSString> NSDate::description() const {
  // Floor, not truncation, matters only before 1970: -978307200.5 becomes Unix -0.5, floored to -1
  // and printed as 1969-12-31 23:59:59, where truncation would give 0.
  auto unix = static_cast<std::time_t>(std::floor(seconds_ + kReferenceDateUnixTime));
  std::tm utc{};
  gmtime_r(&unix, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
  return NSString::from(text);
}
