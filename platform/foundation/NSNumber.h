/*
 * Declares NSNumber around a three-way variant that remembers which kind was boxed, so isBoolean
 * can tell a boxed bool from the whole numbers 0 and 1, while the typed getters convert from any
 * kind.
 */
#pragma once
// A boxed boolean, whole number or floating-point number.

#include "platform/objc/Object.h"

#include <variant>

class NSString;

class NSNumber : public NSObject {
  OBJC_CLASS(NSNumber);

  using Value = std::variant<bool, long long, double>;
  explicit NSNumber(Value value) : value_(value) {}

  static objc::Strong<NSNumber> numberWithBool(bool value);
  static objc::Strong<NSNumber> numberWithLongLong(long long value);
  static objc::Strong<NSNumber> numberWithDouble(double value);
  static objc::Strong<NSNumber> numberWithFloat(float value);

  [[nodiscard]] const Value& value() const { return value_; }
  [[nodiscard]] bool isBoolean() const { return std::holds_alternative<bool>(value_); }
  bool boolValue() const;
  long long longLongValue() const;
  double doubleValue() const;
  float floatValue() const;
  objc::Strong<NSString> description() const;

 private:
  Value value_;
};

namespace foundation {
// Boxes a bool, so isBoolean is true on the result.
inline objc::Strong<NSNumber> number(bool value) { return NSNumber::numberWithBool(value); }
}  // namespace foundation
