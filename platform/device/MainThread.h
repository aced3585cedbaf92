#pragma once
// The device's main thread: the thread that loaded the platform (the
// process's first thread), or the one a test names. User-interface objects
// check that they are used on it; a use from another thread is reported on
// standard error and as a "main-thread-violation" event naming the method
// ("UIView::setHidden"), and counted, so tests can assert there were none.
//
//   void UIView::setHidden(bool hidden) {
//     device::checkMainThread();   // names UIView::setHidden by itself (setHidden where
//                                  // the compiler gives no std::source_location)
//     ...

#include <cstddef>
#include <string>
#include <string_view>
#include <version>

#ifdef __cpp_lib_source_location
#include <source_location>
#endif

namespace device {

// Where a check was called from. std::source_location where the standard
// library has it; otherwise (clang 14 with this libstdc++, which builds the
// fuzz targets) the compiler's name of the calling function.
#ifdef __cpp_lib_source_location
using CallSite = std::source_location;
#else
class CallSite {
 public:
  static constexpr CallSite current(const char* function = __builtin_FUNCTION()) { return CallSite(function); }
  [[nodiscard]] constexpr const char* function_name() const { return function_; }

 private:
  constexpr explicit CallSite(const char* function) : function_(function) {}
  const char* function_;
};
#endif

[[nodiscard]] bool isMainThread();
void setMainThreadToCurrent();
// Reports a violation when not on the main thread, naming the function that
// called it.
void checkMainThread(CallSite where = CallSite::current());
// "Class::method" of a function's full name ("void UIView::setHidden(bool)").
[[nodiscard]] std::string methodName(std::string_view functionName);
[[nodiscard]] std::size_t mainThreadViolations();

}  // namespace device
