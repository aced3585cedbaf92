/*
 * Registers NSString and implements its text operations directly on the stored UTF-8 bytes:
 * equality compares bytes, appending joins them, and length is counted from lead bytes.
 */
#include "platform/foundation/NSString.h"

#include "platform/objc/ClassBuilder.h"

#include <cctype>

Class NSString::objcClass() {
  static Class cls = objc::ClassBuilder<NSString, NSObject>("NSString")
                         .method<&NSString::isEqualToString>("isEqualToString:")
                         .method<&NSString::stringByAppendingString>("stringByAppendingString:")
                         .method<&NSString::boolValue>("boolValue")
                         .method<&NSString::description>("description")
                         .method<&NSString::length>("length")
                         .build();
  return cls;
}

objc::Strong<NSString> NSString::from(std::string_view utf8) { return objc::make<NSString>(std::string(utf8)); }

long NSString::length() const {
  long units = 0;
  for (unsigned char c : utf8_) {
    // Continuation bytes (10xxxxxx) are skipped, and a lead byte of 0xF0 or more counts two, so
    // "é😀" (2 + 4 bytes) has length 3.
    if ((c & 0xC0) != 0x80) units += (c >= 0xF0) ? 2 : 1;  // four-byte sequences are surrogate pairs
  }
  return units;
}

// A nil argument is never equal.
bool NSString::isEqualToString(NSString* other) const { return other && other->utf8_ == utf8_; }

objc::Strong<NSString> NSString::stringByAppendingString(NSString* other) const {
  // A nil argument appends nothing, but a new string is still returned.
  return objc::make<NSString>(utf8_ + (other ? other->utf8_ : std::string()));
}

// True when, after leading white space, an optional sign and any leading
// zeros, the text begins with Y, y, T, t or a digit from 1 to 9.
bool NSString::boolValue() const {
  std::size_t i = 0;
  while (i < utf8_.size() && std::isspace(static_cast<unsigned char>(utf8_[i]))) ++i;
  if (i < utf8_.size() && (utf8_[i] == '+' || utf8_[i] == '-')) ++i;
  while (i < utf8_.size() && utf8_[i] == '0') ++i;
  // Text of only blanks, a sign and zeros, such as " -000", gives false.
  if (i == utf8_.size()) return false;
  char c = utf8_[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Returns the receiver itself with a new strong reference, not a copy.
objc::Strong<NSString> NSString::description() const { return objc::retain(const_cast<NSString*>(this)); }
