#pragma once
// Typed message sends through the GNU runtime.
//
//   using namespace objc::literals;
//   objc::send<void()>(controller, "viewDidLoad"_sel);
//   auto view = objc::send<objc::Strong<UIView>()>(controller, "view"_sel);
//
// The caller states the signature it expects. The send looks the method up on
// the receiver's class and compares the method's type encoding with the one
// derived from that signature: a selector the receiver does not answer, or a
// signature that does not match, stops the process with a message naming
// both, never a call through a mistyped pointer. A nil receiver answers zero
// (a default-constructed result), as on the platform.

#include "platform/objc/Encoding.h"
#include "platform/objc/Imp.h"
#include "platform/objc/Object.h"

#include <objc/message.h>
#include <objc/runtime.h>

namespace objc {

template <FixedString Name>
SEL selector() {
  static const SEL sel = sel_registerName(Name.c_str());
  return sel;
}

namespace literals {
template <FixedString Name>
SEL operator""_sel() {
  return selector<Name>();
}
}  // namespace literals

inline id toId(id object) { return object; }
inline id toId(const NSObject* object) { return object ? object->self() : nullptr; }
inline id toId(Class cls) { return reinterpret_cast<id>(cls); }
template <class T>
id toId(const Strong<T>& object) {
  return object.objcId();
}

// The implementation that answers `sel` on `receiver`, checked against the
// expected type encoding; fatal when there is none or the types differ.
IMP checkedLookup(id receiver, SEL sel, const char* expectedTypes);
IMP checkedSuperLookup(Class superclass, SEL sel, const char* expectedTypes);
bool sameTypes(const char* methodTypes, const char* expectedTypes);

template <class Sig>
struct Send;

template <class R, class... A>
struct Send<R(A...)> {
  using Fn = R (*)(id, SEL, A...);

  static R to(id receiver, SEL sel, A... args) {
    if (!receiver) return R();
    auto fn = fromImp<Fn>(checkedLookup(receiver, sel, MethodTypes<R, A...>::value.c_str()));
    return fn(receiver, sel, std::forward<A>(args)...);
  }

  static R toSuper(id receiver, Class superclass, SEL sel, A... args) {
    if (!receiver) return R();
    auto fn =
        fromImp<Fn>(checkedSuperLookup(superclass, sel, MethodTypes<R, A...>::value.c_str()));
    return fn(receiver, sel, std::forward<A>(args)...);
  }
};

template <class Sig, class Receiver, class... Args>
decltype(auto) send(const Receiver& receiver, SEL sel, Args&&... args) {
  return Send<Sig>::to(toId(receiver), sel, std::forward<Args>(args)...);
}

// Sends to the implementation above `cls` in the hierarchy, as [super ...] in
// a method of `cls` does.
template <class Sig, class... Args>
decltype(auto) sendSuper(const NSObject* receiver, Class cls, SEL sel, Args&&... args) {
  return Send<Sig>::toSuper(toId(receiver), class_getSuperclass(cls), sel, std::forward<Args>(args)...);
}

inline bool responds(id receiver, SEL sel) {
  return receiver && class_getInstanceMethod(object_getClass(receiver), sel) != nullptr;
}

}  // namespace objc
