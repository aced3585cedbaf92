#pragma once
// Immutable text, held as UTF-8.
//
//   using namespace foundation::literals;
//   auto title = "Save GIF"_ns;                       // objc::Strong<NSString>
//   auto path = NSString::stringWithFormat("%@/%@", dir.get(), name.get());

#include "platform/objc/Object.h"

#include <string>
#include <string_view>

class NSString : public NSObject {
  OBJC_CLASS(NSString);

  explicit NSString(std::string utf8) : utf8_(std::move(utf8)) {}

  static objc::Strong<NSString> from(std::string_view utf8);
  // printf-style formatting; "%@" takes an object and prints its description.
  static objc::Strong<NSString> stringWithFormat(const char* format, ...);

  [[nodiscard]] const std::string& utf8() const { return utf8_; }
  [[nodiscard]] const char* UTF8String() const { return utf8_.c_str(); }
  [[nodiscard]] long length() const;  // in UTF-16 units, as the platform counts

  bool isEqualToString(NSString* other) const;
  objc::Strong<NSString> stringByAppendingString(NSString* other) const;
  bool boolValue() const;
  objc::Strong<NSString> description() const;

 private:
  std::string utf8_;
};

namespace foundation::literals {
inline objc::Strong<NSString> operator""_ns(const char* text, std::size_t length) {
  return NSString::from(std::string_view(text, length));
}
}  // namespace foundation::literals

// The object's description: an NSString's own text, else the object's
// `description` when it answers one, else "<ClassName: 0x...>"; "(null)" for none.
std::string describe(id object);
