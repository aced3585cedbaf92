#pragma once
// Conversions between typed method functions and the runtime's IMP. The
// runtime stores every implementation as IMP; callers convert back to the
// exact type the method was defined with (the type encoding checks that).

#include <objc/runtime.h>

namespace objc {

using AnyFunction = void (*)();

template <class Fn>
IMP toImp(Fn fn) {
  return reinterpret_cast<IMP>(reinterpret_cast<AnyFunction>(fn));
}

template <class Fn>
Fn fromImp(IMP imp) {
  return reinterpret_cast<Fn>(reinterpret_cast<AnyFunction>(imp));
}

}  // namespace objc
