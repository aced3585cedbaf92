/*
 * Keeps the main thread's id in an atomic so any thread can compare against it, and counts and
 * reports uses from other threads. checkMainThread takes the caller's name from its default
 * CallSite argument.
 */
#include "platform/device/MainThread.h"

#include "platform/device/Events.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace device {

namespace {

std::atomic<std::thread::id>& mainId() {
  // The first call fixes the id, and the initialised constant below forces that call at load.
  static std::atomic<std::thread::id> id{std::this_thread::get_id()};
  return id;
}
std::atomic<std::size_t> violations{0};

// Runs when the library loads, on the process's first thread.
[[maybe_unused]] const bool initialised = (mainId(), true);

}  // namespace

bool isMainThread() { return mainId().load() == std::this_thread::get_id(); }

void setMainThreadToCurrent() { mainId().store(std::this_thread::get_id()); }

std::string methodName(std::string_view functionName) {
  // For example, "void UIView::setHidden(bool)" cut at '(' and after the last space gives
  // "UIView::setHidden".
  std::string_view name = functionName.substr(0, functionName.find('('));
  if (auto space = name.rfind(' '); space != std::string_view::npos) name.remove_prefix(space + 1);
  return std::string(name);
}

void checkMainThread(CallSite where) {
  if (isMainThread()) return;
  violations.fetch_add(1);
  std::string what = methodName(where.function_name());
  std::fprintf(stderr, "klipo: main-thread violation: %s used off the main thread\n", what.c_str());
  emit("main-thread-violation", what);
}

std::size_t mainThreadViolations() { return violations.load(); }

}  // namespace device
