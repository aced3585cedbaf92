/*
 * Registers NSNumber and converts its stored variant between bool, long long and double on each
 * read. A float is widened to double when boxed and narrowed back by floatValue, so the float
 * comes back unchanged, but a double boxed directly may lose precision there. description prints
 * the stored kind as it is: 1 or 0, decimal digits, or seventeen significant digits.
 */
#include "platform/foundation/NSNumber.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

#include <cstdio>

Class NSNumber::objcClass() {
  static Class cls = objc::ClassBuilder<NSNumber, NSObject>("NSNumber")
                         .method<&NSNumber::boolValue>("boolValue")
                         .method<&NSNumber::longLongValue>("longLongValue")
                         .method<&NSNumber::doubleValue>("doubleValue")
                         .method<&NSNumber::floatValue>("floatValue")
                         .method<&NSNumber::description>("description")
                         .classMethod<&NSNumber::numberWithBool>("numberWithBool:")
                         .classMethod<&NSNumber::numberWithLongLong>("numberWithLongLong:")
                         .classMethod<&NSNumber::numberWithDouble>("numberWithDouble:")
                         .classMethod<&NSNumber::numberWithFloat>("numberWithFloat:")
                         .build();
  return cls;
}

objc::Strong<NSNumber> NSNumber::numberWithBool(bool value) { return objc::make<NSNumber>(Value(value)); }
objc::Strong<NSNumber> NSNumber::numberWithLongLong(long long value) { return objc::make<NSNumber>(Value(value)); }
objc::Strong<NSNumber> NSNumber::numberWithDouble(double value) { return objc::make<NSNumber>(Value(value)); }
objc::Strong<NSNumber> NSNumber::numberWithFloat(float value) {
  return objc::make<NSNumber>(Value(static_cast<double>(value)));
}

// Zero is false, anything else true (so 0.5 is true).
bool NSNumber::boolValue() const {
  return std::visit([](auto v) { return v != 0; }, value_);
}

long long NSNumber::longLongValue() const {
  // Doubles are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2; true gives 1.
  return std::visit([](auto v) { return static_cast<long long>(v); }, value_);
}

double NSNumber::doubleValue() const {
  return std::visit([](auto v) { return static_cast<double>(v); }, value_);
}

// Goes through doubleValue, so a long long is converted first to double, then to float.
float NSNumber::floatValue() const { return static_cast<float>(doubleValue()); }

objc::Strong<NSString> NSNumber::description() const {
  if (const bool* b = std::get_if<bool>(&value_)) return NSString::from(*b ? "1" : "0");
  if (const long long* n = std::get_if<long long>(&value_)) return NSString::from(std::to_string(*n));
  char text[64];
  // %.17g keeps enough digits for the double to read back as the same value, so 0.1 prints as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", std::get<double>(value_));
  return NSString::from(text);
}
