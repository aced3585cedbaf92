// printf-style formatting with the platform's "%@" conversion.
#include "platform/foundation/Format.h"
#include "platform/foundation/NSString.h"

#include "platform/objc/Send.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace objc::literals;

std::string describe(id object) {
  if (!object) return "(null)";
  auto* base = reinterpret_cast<NSObject*>(object);
  // An NSString gives its own text directly, with no message send.
  if (auto* text = objc::as<NSString>(object)) return text->utf8();
  // Any other object that answers description is asked for it; a nil reply prints "(null)".
  if (base->respondsToSelector("description"_sel)) {
    auto text = objc::send<objc::Strong<NSString>()>(object, "description"_sel);
    return text ? text->utf8() : "(null)";
  }
  char fallback[128];
  std::snprintf(fallback, sizeof fallback, "<%s: %p>", base->className(), static_cast<void*>(base));
  return fallback;
}

namespace foundation {

// Formats with "%@" for objects; every other conversion is handed, one at a
// time, to vsnprintf with the argument type its length modifier names.
std::string formatV(const char* format, std::va_list args) {
  std::string out;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    // start marks the '%', so the whole specifier can be passed on to snprintf unchanged.
    const char* start = p++;
    // "%%" prints one percent sign and reads no argument.
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    bool starWidth = false, starPrecision = false;
    // A '*' width reads an int argument ahead of the value; the reading happens below, in argument
    // order.
    if (*p == '*') {
      starWidth = true;
      ++p;
    }
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        starPrecision = true;
        ++p;
      }
      while (*p >= '0' && *p <= '9') ++p;
    }
    std::string length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    // A format that ends inside a specifier gives the null conversion, which reaches default and
    // is copied as written before the loop ends.
    char conversion = *p ? *p++ : '\0';
    if (conversion == '@') {
      // Prints describe's text for the next argument, read as an object pointer.
      out += describe(va_arg(args, id));
      continue;
    }
    std::string spec(start, p);
    // Width is read before precision, and both before the value, matching the order of arguments
    // the caller passed.
    int width = starWidth ? va_arg(args, int) : 0;
    int precision = starPrecision ? va_arg(args, int) : 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    auto put = [&](auto value) {
      auto print = [&](char* buffer, std::size_t size) {
        // snprintf gets the star values in the order the spec expects, then the value itself.
        if (starWidth && starPrecision) return std::snprintf(buffer, size, spec.c_str(), width, precision, value);
        if (starWidth || starPrecision) {
          return std::snprintf(buffer, size, spec.c_str(), starWidth ? width : precision, value);
        }
        return std::snprintf(buffer, size, spec.c_str(), value);
      };
      // A first call with a null buffer and size 0 only measures: "%5d" with 42 needs 5.
      int needed = print(nullptr, 0);
      // An empty or failed conversion adds nothing.
      if (needed <= 0) return;
      // The extra byte holds snprintf's terminating null, which pop_back then drops.
      std::string piece(static_cast<std::size_t>(needed) + 1, '\0');
      print(piece.data(), piece.size());
      piece.pop_back();
      out += piece;
    };
    switch (conversion) {
      // %c is read as an int, since a char argument arrives promoted.
      case 'd': case 'i': case 'c':
        if (length == "l") put(va_arg(args, long));
        else if (length == "ll" || length == "q") put(va_arg(args, long long));
        else if (length == "z") put(va_arg(args, std::size_t));
        else put(va_arg(args, int));
        break;
      case 'u': case 'x': case 'X': case 'o':
        if (length == "l") put(va_arg(args, unsigned long));
        else if (length == "ll" || length == "q") put(va_arg(args, unsigned long long));
        else if (length == "z") put(va_arg(args, std::size_t));
        else put(va_arg(args, unsigned));
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        // Only L selects long double; any other length, including l as in %lf, reads a double.
        if (length == "L") put(va_arg(args, long double));
        else put(va_arg(args, double));
        break;
      case 's': put(va_arg(args, const char*)); break;
      case 'p': put(va_arg(args, void*)); break;
      // Any other character, as in %k, is copied as written without reading a value.
      default: out.append(spec); break;  // not a conversion: kept as written
    }
#pragma GCC diagnostic pop
  }
  return out;
}

std::string format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string out = formatV(format, args);
  va_end(args);
  return out;
}

}  // namespace foundation

// Formats into a std::string first, then moves it into the new NSString.
objc::Strong<NSString> NSString::stringWithFormat(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string out = foundation::formatV(format, args);
  va_end(args);
  return objc::make<NSString>(std::move(out));
}
