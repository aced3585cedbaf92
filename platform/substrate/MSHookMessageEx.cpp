/*
 * Implements the message hook under one process-wide lock. If the class defines the method itself,
 * the hook swaps in the replacement. If the class only inherits it, the hook adds the replacement
 * to this class, and the original handed back is a trampoline into the superclass.
 */
#include "platform/substrate/substrate.h"

#include "platform/device/Events.h"
#include "platform/objc/MethodTables.h"
#include "platform/substrate/Trampoline.h"

#include <mutex>
#include <string>

// Every change goes through platform/objc's method-table worker
// (MethodTables.h), which also keeps the runtime's dispatch tables right and
// lets the send caches know.

namespace {

std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}

void warn(const std::string& what) { device::logLine("MS:Warning: " + what); }

}  // namespace

extern "C" void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result) {
  if (!cls) return warn("MSHookMessageEx: nil class");
  if (!sel) return warn("MSHookMessageEx: nil selector");
  if (!replacement) return warn("MSHookMessageEx: nil replacement");

  std::lock_guard lock(hookMutex());
  // For a method the class defines itself, the old implementation is written to `result` before
  // the swap.
  if (Method own = objc::ownMethod(cls, sel)) {
    if (result) *result = method_getImplementation(own);
    objc::replaceMethod(cls, sel, replacement, method_getTypeEncoding(own));
    return;
  }
  Method inherited = class_getInstanceMethod(cls, sel);
  if (!inherited) {
    return warn(std::string("message not found [") + class_getName(cls) + " " + sel_getName(sel) + "]");
  }
  if (result) {
    // The trampoline looks the method up through the superclass at every call, so the hook never
    // receives its own replacement as the original.
    IMP callSuper = substrate::makeSuperTrampoline(class_getSuperclass(cls), sel);
    // When no trampoline can be made, nothing is installed and `result` is left untouched;
    // makeSuperTrampoline has already logged the failure.
    if (!callSuper) return;
    *result = callSuper;
  }
  objc::addMethod(cls, sel, replacement, method_getTypeEncoding(inherited));
}
