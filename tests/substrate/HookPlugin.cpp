// A hook library built as the real one is: it requires CydiaSubstrate and
// Opener, found relative to its own place in the device root, and hooks a
// host class from its constructor.

#include "platform/device/Events.h"
#include "platform/objc/Imp.h"
#include "platform/substrate/substrate.h"

#include <objc/runtime.h>

namespace {

IMP originalAnswer = nullptr;

int hookedAnswer(id self, SEL sel) { return objc::fromImp<int (*)(id, SEL)>(originalAnswer)(self, sel) + 35; }

__attribute__((constructor)) void installHooks() {
  device::emit("plugin", "hook");
  if (Class host = objc_getClass("LoaderTestHost")) {
    MSHookMessageEx(host, sel_registerName("answer"), objc::toImp(&hookedAnswer), &originalAnswer);
  }
}

}  // namespace
