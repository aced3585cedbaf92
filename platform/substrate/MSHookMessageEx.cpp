#include "platform/substrate/substrate.h"

#include "platform/device/Events.h"
#include "platform/substrate/Trampoline.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

// The GNU runtime answers messages from a dispatch table per class, built
// from the method lists at the class's first message. method_setImplementation
// writes only the owning class's table, and two things go wrong:
//   - before that table is built, the class shares one placeholder table with
//     every class not yet messaged, and the write lands there: all of them
//     would answer the selector with the hook. Looking the method up first
//     builds the table (and, as a first message does, runs +initialize).
//   - subclasses that inherit the method keep the old implementation in
//     their own tables. The runtime's own rebuild (what class_addMethod runs)
//     refreshes the class and its subclasses.
extern "C" void __objc_update_dispatch_table_for_class(Class cls);

namespace {

std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}

// The method `cls` itself defines for `sel`, not one it inherits.
Method ownMethod(Class cls, SEL sel) {
  unsigned int count = 0;
  std::unique_ptr<Method, decltype(&std::free)> methods(class_copyMethodList(cls, &count), &std::free);
  for (unsigned int i = 0; i < count; ++i) {
    if (sel_isEqual(method_getName(methods.get()[i]), sel)) return methods.get()[i];
  }
  return nullptr;
}

void buildDispatchTable(Class cls, SEL sel) { class_getMethodImplementation(cls, sel); }

void warn(const std::string& what) { device::logLine("MS:Warning: " + what); }

}  // namespace

extern "C" void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result) {
  if (!cls) return warn("MSHookMessageEx: nil class");
  if (!sel) return warn("MSHookMessageEx: nil selector");
  if (!replacement) return warn("MSHookMessageEx: nil replacement");

  std::lock_guard lock(hookMutex());
  if (Method own = ownMethod(cls, sel)) {
    if (result) *result = method_getImplementation(own);
    buildDispatchTable(cls, sel);
    method_setImplementation(own, replacement);
    __objc_update_dispatch_table_for_class(cls);
    return;
  }
  Method inherited = class_getInstanceMethod(cls, sel);
  if (!inherited) {
    return warn(std::string("message not found [") + class_getName(cls) + " " + sel_getName(sel) + "]");
  }
  if (result) {
    IMP callSuper = substrate::makeSuperTrampoline(class_getSuperclass(cls), sel);
    if (!callSuper) return;
    *result = callSuper;
  }
  class_addMethod(cls, sel, replacement, method_getTypeEncoding(inherited));
}
