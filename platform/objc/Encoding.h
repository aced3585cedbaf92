#pragma once
// Objective-C type encodings derived from C++ types at compile time.
//
//   objc::methodEncoding<void, UIView*>()  ->  "v@:@"
//
// Conventions the encodings enforce (checked with static_assert where the
// bridge registers or sends a method):
//   - object arguments are borrowed raw pointers (T*, id);
//   - object results are returned owned, as objc::Strong<T>;
//   - closures are std::function, encoded as blocks with their signature
//     ("@?<v@?@>"), so two blocks of different shapes never match.
// A type without an encoding does not compile; a framework gives its own
// structs one by specialising objc::Encoding.

#include <objc/runtime.h>

#include <cstddef>
#include <functional>
#include <type_traits>

class NSObject;

namespace objc {

template <class T>
class Strong;

template <std::size_t N>
struct FixedString {
  char chars[N]{};
  constexpr FixedString() = default;
  constexpr FixedString(const char (&text)[N]) {  // NOLINT: implicit on purpose
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  [[nodiscard]] constexpr const char* c_str() const { return chars; }
  [[nodiscard]] static constexpr std::size_t length() { return N - 1; }
};

template <std::size_t A, std::size_t B>
constexpr FixedString<A + B - 1> operator+(const FixedString<A>& a, const FixedString<B>& b) {
  FixedString<A + B - 1> out;
  for (std::size_t i = 0; i < A - 1; ++i) out.chars[i] = a.chars[i];
  for (std::size_t i = 0; i < B; ++i) out.chars[A - 1 + i] = b.chars[i];
  return out;
}

template <class T>
inline constexpr bool isObjectPointer =
    std::is_pointer_v<T> &&
    (std::is_base_of_v<NSObject, std::remove_cv_t<std::remove_pointer_t<T>>> ||
     std::is_same_v<std::remove_cv_t<T>, id>);

template <class T>
struct IsStrong : std::false_type {};
template <class T>
struct IsStrong<Strong<T>> : std::true_type {};

template <class T, class = void>
struct Encoding;  // no encoding: the type cannot cross the runtime

#define KLIPO_OBJC_ENCODING(type, text) \
  template <>                           \
  struct Encoding<type> {               \
    static constexpr FixedString value{text}; \
  }

KLIPO_OBJC_ENCODING(void, "v");
KLIPO_OBJC_ENCODING(bool, "B");
KLIPO_OBJC_ENCODING(char, "c");
KLIPO_OBJC_ENCODING(signed char, "c");
KLIPO_OBJC_ENCODING(unsigned char, "C");
KLIPO_OBJC_ENCODING(short, "s");
KLIPO_OBJC_ENCODING(unsigned short, "S");
KLIPO_OBJC_ENCODING(int, "i");
KLIPO_OBJC_ENCODING(unsigned int, "I");
KLIPO_OBJC_ENCODING(long, "q");
KLIPO_OBJC_ENCODING(unsigned long, "Q");
KLIPO_OBJC_ENCODING(long long, "q");
KLIPO_OBJC_ENCODING(unsigned long long, "Q");
KLIPO_OBJC_ENCODING(float, "f");
KLIPO_OBJC_ENCODING(double, "d");
KLIPO_OBJC_ENCODING(const char*, "*");
KLIPO_OBJC_ENCODING(SEL, ":");
KLIPO_OBJC_ENCODING(Class, "#");

template <class T>
struct Encoding<T, std::enable_if_t<isObjectPointer<T>>> {
  static constexpr FixedString value{"@"};
};

template <class T>
struct Encoding<Strong<T>> {
  static constexpr FixedString value{"@"};
};

template <class... Parts>
constexpr auto concat(const Parts&... parts) {
  if constexpr (sizeof...(Parts) == 0) {
    return FixedString{""};
  } else {
    return (... + parts);
  }
}

template <class R, class... A>
struct Encoding<std::function<R(A...)>> {
  static constexpr auto value = FixedString{"@?<"} + Encoding<R>::value + FixedString{"@?"} +
                                concat(FixedString{""}, Encoding<A>::value...) + FixedString{">"};
};

template <class R>
inline constexpr bool isValidResult = !isObjectPointer<R>;
template <class A>
inline constexpr bool isValidArgument = !IsStrong<std::remove_cvref_t<A>>::value;

// The full method encoding: result, receiver, selector, arguments.
template <class R, class... A>
constexpr auto methodEncoding() {
  static_assert(isValidResult<R>, "object results are returned as objc::Strong<T>");
  static_assert((isValidArgument<A> && ...), "object arguments are passed as raw pointers");
  return Encoding<R>::value + FixedString{"@:"} + concat(FixedString{""}, Encoding<A>::value...);
}

template <class R, class... A>
struct MethodTypes {
  static constexpr auto value = methodEncoding<R, A...>();
};

}  // namespace objc
