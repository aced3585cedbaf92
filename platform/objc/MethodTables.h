#pragma once
// Changes to the runtime's method tables. Every change in the process goes
// through one worker in MethodTables.cpp, which makes it under the
// method-table lock and then bumps the method-table generation, so the send
// caches (SendCache.h) never use an implementation looked up before it.
//
//   objc::addMethod(cls, sel, imp, "v@:@");             // class_addMethod's rules
//   IMP old = objc::replaceMethod(cls, sel, imp, types);  // class_replaceMethod's
//
// The runtime's own names go through the same worker: this library defines
// class_addMethod, class_replaceMethod, method_setImplementation and
// method_exchangeImplementations, and since every executable links it before
// the GNU runtime, those definitions are the ones the process's code (the
// hook library's included) binds to; they do the work with the runtime's own
// functions. A process in which the runtime's definitions came first would
// stop at start-up with a message saying so.
//
// Thread safety: any function, from any thread. Changes are serialised, and a
// method lookup made by a send (SendCache.h) never overlaps one. No class may
// define +initialize or +resolveInstanceMethod: (the runtime may run them
// inside a lookup or a change); none of the platform's does.

#include <objc/runtime.h>

namespace objc {

// Adds the method to `cls` unless `cls` itself already defines `sel` (an
// inherited one is overridden); true when it was added.
bool addMethod(Class cls, SEL sel, IMP imp, const char* types);

// Sets the implementation of the method `cls` itself defines for `sel` and
// returns the one it had; when `cls` only inherits the method or has none,
// adds it with `types` and returns none. The runtime's dispatch tables of
// `cls` and its subclasses are brought up to date either way.
IMP replaceMethod(Class cls, SEL sel, IMP imp, const char* types);

// method_setImplementation and method_exchangeImplementations, as the
// runtime does them.
IMP setImplementation(Method method, IMP imp);
void exchangeImplementations(Method a, Method b);

// The method `cls` itself defines for `sel`, not one it inherits; none if
// it defines none.
Method ownMethod(Class cls, SEL sel);

}  // namespace objc
