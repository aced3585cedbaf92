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
//
// A send whose selector is a literal ("viewDidLoad"_sel) keeps what the
// lookup and the check found, per receiver class, until a method table
// changes (SendCache.h): only its first send to a class pays for them. A
// selector held in a variable (a target's action) is looked up at each send.

#include "platform/objc/Encoding.h"
#include "platform/objc/Imp.h"
#include "platform/objc/Object.h"
#include "platform/objc/SendCache.h"

#include <objc/message.h>
#include <objc/runtime.h>

namespace objc {

template <FixedString Name>
SEL selector() {
  static const SEL sel = sel_registerName(Name.c_str());
  return sel;
}

// A selector named in the source: a SEL wherever one is wanted, and the key
// of a cached send (Send.h's top).
template <FixedString Name>
struct SelectorLiteral {
  operator SEL() const { return selector<Name>(); }  // NOLINT: implicit on purpose
  friend bool operator==(SelectorLiteral, SEL other) { return sel_isEqual(selector<Name>(), other); }
};

namespace literals {
template <FixedString Name>
SelectorLiteral<Name> operator""_sel() {
  return {};
}
}  // namespace literals

inline id toId(id object) { return object; }
inline id toId(const NSObject* object) { return object ? object->self() : nullptr; }
inline id toId(Class cls) { return reinterpret_cast<id>(cls); }
template <class T>
id toId(const Strong<T>& object) {
  return object.objcId();
}

bool sameTypes(const char* methodTypes, const char* expectedTypes);

template <class Sig>
struct Send;

template <class R, class... A>
struct Send<R(A...)> {
  using Fn = R (*)(id, SEL, A...);
  static constexpr const char* types() { return MethodTypes<R, A...>::value.c_str(); }

  static R to(id receiver, SEL sel, A... args) {
    if (!receiver) return R();
    auto fn = fromImp<Fn>(checkedLookup(object_getClass(receiver), sel, types(), LookupKind::Instance));
    return fn(receiver, sel, std::forward<A>(args)...);
  }

  static R toSuper(id receiver, Class superclass, SEL sel, A... args) {
    if (!receiver) return R();
    auto fn = fromImp<Fn>(checkedLookup(superclass, sel, types(), LookupKind::Super));
    return fn(receiver, sel, std::forward<A>(args)...);
  }

  // The same sends through the cache of this signature and selector.
  template <FixedString Name>
  static R toCached(id receiver, A... args) {
    if (!receiver) return R();
    return cached<Name, LookupKind::Instance>(receiver, object_getClass(receiver), std::forward<A>(args)...);
  }

  template <FixedString Name>
  static R toSuperCached(id receiver, Class superclass, A... args) {
    if (!receiver) return R();
    return cached<Name, LookupKind::Super>(receiver, superclass, std::forward<A>(args)...);
  }

 private:
  template <FixedString Name, LookupKind Kind>
  static R cached(id receiver, Class cls, A... args) {
    static constinit SendCache cache;
    IMP imp = cache.find(cls);
    if (!imp) [[unlikely]] {
      imp = cache.lookUp(cls, selector<Name>(), types(), Kind);
    }
    return fromImp<Fn>(imp)(receiver, cache.selector(), std::forward<A>(args)...);
  }
};

template <class Sig, class Receiver, class... Args>
decltype(auto) send(const Receiver& receiver, SEL sel, Args&&... args) {
  return Send<Sig>::to(toId(receiver), sel, std::forward<Args>(args)...);
}

template <class Sig, class Receiver, FixedString Name, class... Args>
decltype(auto) send(const Receiver& receiver, SelectorLiteral<Name>, Args&&... args) {
  return Send<Sig>::template toCached<Name>(toId(receiver), std::forward<Args>(args)...);
}

// Sends to the implementation above `cls` in the hierarchy, as [super ...] in
// a method of `cls` does.
template <class Sig, class... Args>
decltype(auto) sendSuper(const NSObject* receiver, Class cls, SEL sel, Args&&... args) {
  return Send<Sig>::toSuper(toId(receiver), class_getSuperclass(cls), sel, std::forward<Args>(args)...);
}

template <class Sig, FixedString Name, class... Args>
decltype(auto) sendSuper(const NSObject* receiver, Class cls, SelectorLiteral<Name>, Args&&... args) {
  return Send<Sig>::template toSuperCached<Name>(toId(receiver), class_getSuperclass(cls),
                                                 std::forward<Args>(args)...);
}

inline bool responds(id receiver, SEL sel) {
  return receiver && class_getInstanceMethod(object_getClass(receiver), sel) != nullptr;
}

}  // namespace objc
