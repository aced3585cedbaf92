#pragma once
// The device's main thread: the thread that loaded the platform (the
// process's first thread), or the one a test names. User-interface objects
// check that they are used on it; a use from another thread is reported on
// standard error and as a "main-thread-violation" event naming the method
// ("UIView::setHidden"), and counted, so tests can assert there were none.
//
//   void UIView::setHidden(bool hidden) {
//     device::checkMainThread();   // names UIView::setHidden by itself
//     ...

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace device {

[[nodiscard]] bool isMainThread();
void setMainThreadToCurrent();
// Reports a violation when not on the main thread, naming the function that
// called it.
void checkMainThread(std::source_location where = std::source_location::current());
// "Class::method" of a function's full name ("void UIView::setHidden(bool)").
[[nodiscard]] std::string methodName(std::string_view functionName);
[[nodiscard]] std::size_t mainThreadViolations();

}  // namespace device
