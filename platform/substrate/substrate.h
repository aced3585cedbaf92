#pragma once
// CydiaSubstrate's message hook, the one entry point the device's hook
// libraries call.
//
//   static IMP originalViewDidLoad;
//   MSHookMessageEx(objc_getClass("RCGIFViewController"), sel_registerName("viewDidLoad"),
//                   (IMP)&hookedViewDidLoad, &originalViewDidLoad);
//
// From then on the selector, sent to an instance of the class or of a
// subclass that does not override it, runs the replacement; instances of the
// class's superclasses are not affected. `result` (may be null) receives the
// implementation to call on to:
//   - when the class defines the method itself, the implementation it had;
//   - when the class only inherits it, the method is added to this class
//     alone, and `result` receives a function that runs the superclass's
//     implementation as it is at each call, so a later hook on the
//     superclass is seen too.
// `result` is written before the replacement is installed, so a call that
// races the installation always finds an implementation.
//
// A null class, selector or replacement, or a selector that no class in the
// hierarchy answers, logs one "MS:Warning: ..." line to the system log and
// changes nothing, `result` included. Hooks are never removed.
//
// Thread safety: hooks may be installed from any thread; installations are
// serialised.

#include <objc/runtime.h>

#ifdef __cplusplus
extern "C" {
#endif

void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* result);

#ifdef __cplusplus
}
#endif
