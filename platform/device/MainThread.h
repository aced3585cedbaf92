#pragma once
// The device's main thread: the thread that loaded the platform (the
// process's first thread), or the one a test names. User-interface objects
// check that they are used on it; a use from another thread is reported on
// standard error and as a "main-thread-violation" event, and counted, so tests
// can assert there were none.

#include <cstddef>

namespace device {

[[nodiscard]] bool isMainThread();
void setMainThreadToCurrent();
// Reports a violation when not on the main thread; `what` names the use.
void checkMainThread(const char* what);
[[nodiscard]] std::size_t mainThreadViolations();

}  // namespace device
