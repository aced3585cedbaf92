#pragma once
// Target–action, as controls, gesture recognizers, rows and timers send their
// actions through the runtime:
//
//   objc::sendAction(target.get(), action_, this);   // -[target action:sender] or -[target action]
//
// The action goes to the target with the sender as its one argument when the
// method takes an object ("v@:@"), or with none when it takes none ("v@:").
// A target that does not answer the action, or whose method takes anything
// else, stops the process with a message that says so, as on the device.

#include "platform/objc/Imp.h"
#include "platform/objc/Object.h"
#include "platform/objc/Send.h"

#include <objc/runtime.h>

namespace objc {

template <class Sender>
void sendAction(NSObject* target, SEL action, Sender* sender) {
  Method method = class_getInstanceMethod(target->objcClassOfInstance(), action);
  if (!method) fatal("-[%s %s]: unrecognized selector sent as an action", target->className(), sel_getName(action));
  // The types are checked here, so the method found is called as it is.
  const char* types = method_getTypeEncoding(method);
  IMP imp = method_getImplementation(method);
  if (sameTypes(types, "v@:")) {
    fromImp<void (*)(id, SEL)>(imp)(target->self(), action);
  } else if (sameTypes(types, "v@:@")) {
    fromImp<void (*)(id, SEL, id)>(imp)(target->self(), action, sender ? sender->self() : nil);
  } else {
    fatal("-[%s %s]: an action takes its sender or nothing, but the method has types \"%s\"", target->className(),
          sel_getName(action), types);
  }
}

}  // namespace objc
