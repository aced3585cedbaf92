#pragma once
// Registers a C++ platform class as a runtime class.
//
//   Class UIView::objcClass() {
//     static Class cls = objc::ClassBuilder<UIView, UIResponder>("UIView")
//                            .method<&UIView::layoutSubviews>("layoutSubviews")
//                            .classMethod<&UIView::appearance>("appearance")
//                            .build();
//     return cls;
//   }
//
// Each method's type encoding comes from its C++ signature. Instance methods
// are member functions; class methods are static functions, whose first
// parameter, when it is a Class, receives the class the message was sent to. Every class gets a `dealloc` that destroys
// the C++ object as its own type, and, when default-constructible, an `alloc`
// class method so the class can be created by name.

#include "platform/objc/Encoding.h"
#include "platform/objc/Imp.h"
#include "platform/objc/Object.h"

#include <objc/runtime.h>

#include <type_traits>

namespace objc {

namespace detail {
Class beginClass(Class superclass, const char* name);
void addMethod(Class cls, const char* name, IMP imp, const char* types);
void finishClass(Class cls);
}  // namespace detail

template <auto Fn>
struct MethodImp;

template <class C, class R, class... A, R (C::*Fn)(A...)>
struct MethodImp<Fn> {
  static R call(id self, SEL, A... args) {
    return (static_cast<C*>(reinterpret_cast<NSObject*>(self))->*Fn)(std::forward<A>(args)...);
  }
  static constexpr auto types = MethodTypes<R, A...>::value;
};

template <class C, class R, class... A, R (C::*Fn)(A...) const>
struct MethodImp<Fn> {
  static R call(id self, SEL, A... args) {
    return (static_cast<const C*>(reinterpret_cast<NSObject*>(self))->*Fn)(std::forward<A>(args)...);
  }
  static constexpr auto types = MethodTypes<R, A...>::value;
};

template <auto Fn, class R, class... A>
struct StaticImp {
  static R call(id, SEL, A... args) { return Fn(std::forward<A>(args)...); }
  static constexpr auto types = MethodTypes<R, A...>::value;
};

// A class method whose first parameter is a Class receives the class the
// message was sent to.
template <auto Fn, class R, class... A>
struct StaticImp<Fn, R, Class, A...> {
  static R call(id self, SEL, A... args) { return Fn(reinterpret_cast<Class>(self), std::forward<A>(args)...); }
  static constexpr auto types = MethodTypes<R, A...>::value;
};

template <class R, class... A, R (*Fn)(A...)>
struct MethodImp<Fn> : StaticImp<Fn, R, A...> {};

template <class T, class Super>
class ClassBuilder {
 public:
  explicit ClassBuilder(const char* name) : cls_(detail::beginClass(superclass(), name)) {
    static_assert(std::is_base_of_v<NSObject, T>);
    static_assert(std::is_same_v<Super, void> || std::is_base_of_v<Super, T>);
    static_assert(!std::is_polymorphic_v<T>, "platform classes override through the runtime");
  }

  template <auto Fn>
  ClassBuilder& method(const char* name) {
    detail::addMethod(cls_, name, toImp(&MethodImp<Fn>::call), MethodImp<Fn>::types.c_str());
    return *this;
  }

  template <auto Fn>
  ClassBuilder& classMethod(const char* name) {
    detail::addMethod(object_getClass(reinterpret_cast<id>(cls_)), name,
                      toImp(&MethodImp<Fn>::call), MethodImp<Fn>::types.c_str());
    return *this;
  }

  Class build() {
    if constexpr (std::is_same_v<T, NSObject>) {
      // The root only ever exists as part of a subclass, whose dealloc runs.
    } else {
      static_assert(std::is_destructible_v<T>, "the class's destructor must be public");
      detail::addMethod(cls_, "dealloc", toImp(&dealloc), "v@:");
    }
    if constexpr (std::is_default_constructible_v<T>) {
      detail::addMethod(object_getClass(reinterpret_cast<id>(cls_)), "alloc", toImp(&alloc),
                        MethodTypes<Strong<NSObject>>::value.c_str());
    }
    detail::finishClass(cls_);
    return cls_;
  }

 private:
  static Class superclass() {
    if constexpr (std::is_same_v<Super, void>) {
      return Nil;
    } else {
      return Super::objcClass();
    }
  }

  static void dealloc(id self, SEL) { delete static_cast<T*>(reinterpret_cast<NSObject*>(self)); }

  static Strong<NSObject> alloc(id cls, SEL) {
    if (reinterpret_cast<Class>(cls) != T::objcClass()) {
      fatal("+[%s alloc]: the class has no C++ constructor of its own", class_getName(reinterpret_cast<Class>(cls)));
    }
    return make<T>();
  }

  Class cls_;
};

}  // namespace objc
