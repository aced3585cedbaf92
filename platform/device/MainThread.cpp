#include "platform/device/MainThread.h"

#include "platform/device/Events.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace device {

namespace {

std::atomic<std::thread::id>& mainId() {
  static std::atomic<std::thread::id> id{std::this_thread::get_id()};
  return id;
}
std::atomic<std::size_t> violations{0};

// Runs when the library loads, on the process's first thread.
[[maybe_unused]] const bool initialised = (mainId(), true);

}  // namespace

bool isMainThread() { return mainId().load() == std::this_thread::get_id(); }

void setMainThreadToCurrent() { mainId().store(std::this_thread::get_id()); }

void checkMainThread(const char* what) {
  if (isMainThread()) return;
  violations.fetch_add(1);
  std::fprintf(stderr, "klipo: main-thread violation: %s used off the main thread\n", what);
  emit("main-thread-violation", what);
}

std::size_t mainThreadViolations() { return violations.load(); }

}  // namespace device
