/*
 * Implements the root object and the runtime-side helpers the bridge relies on. NSObject is
 * registered with no superclass and keeps an atomic reference count; the last release clears any
 * weak control, then sends `dealloc` through the runtime. The weak control is created only on
 * first request. `beginClass`, `addMethod` and `finishClass` carry out ClassBuilder's
 * registration, and any failure stops the process through `fatal`.
 */
#include "platform/objc/Object.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Imp.h"
#include "platform/objc/MethodTables.h"
#include "platform/objc/Send.h"

#include <objc/message.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace objc {

void fatal(const char* format, ...) {
  // Flushing stdout first keeps earlier output ahead of the error message. The function never
  // returns.
  std::fflush(stdout);
  std::va_list args;
  va_start(args, format);
  std::fputs("klipo: fatal: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

}  // namespace objc

Class NSObject::objcClass() {
  static Class cls = objc::ClassBuilder<NSObject, void>("NSObject").build();
  return cls;
}

NSObject::~NSObject() = default;

bool NSObject::isKindOfClass(Class cls) const {
  for (Class c = isa_; c != Nil; c = class_getSuperclass(c)) {
    if (c == cls) return true;
  }
  return false;
}

bool NSObject::respondsToSelector(SEL sel) const { return objc::responds(self(), sel); }

void NSObject::retain() const {
  // The value before the increment is checked: zero or less means the count has already reached
  // zero and the object is being destroyed.
  if (refs_.fetch_add(1, std::memory_order_relaxed) <= 0) {
    objc::fatal("a reference was taken to a %s that is being destroyed", className());
  }
}

bool NSObject::tryRetain() const {
  std::intptr_t count = refs_.load(std::memory_order_relaxed);
  // On failure, compare_exchange_weak reloads `count`, so the loop gives up once another thread
  // drops the count to zero.
  while (count > 0) {
    if (refs_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void NSObject::release() const {
  std::intptr_t before = refs_.fetch_sub(1, std::memory_order_acq_rel);
  // A count of 1 becoming 0 is the last reference, so destroy runs exactly once.
  if (before == 1) {
    destroy();
  } else if (before <= 0) {
    objc::fatal("a %s was released more often than it was retained", className());
  }
}

objc::WeakControl* NSObject::weakControl() const {
  objc::WeakControl* control = weak_.load(std::memory_order_acquire);
  if (control) return control;
  auto* fresh = new objc::WeakControl(this);
  // If another thread installs its control first, this one is dropped and the winner's is
  // returned.
  if (weak_.compare_exchange_strong(control, fresh, std::memory_order_acq_rel)) return fresh;
  fresh->dropRef();
  return control;
}

void NSObject::destroy() const {
  if (objc::WeakControl* control = weak_.load(std::memory_order_acquire)) {
    control->clear();
    control->dropRef();
  }
  static const SEL dealloc = sel_registerName("dealloc");
  // The lookup goes through the runtime so the receiver's own class `dealloc`, added by
  // ClassBuilder::build, deletes the object as its real type.
  auto fn = objc::fromImp<void (*)(id, SEL)>(objc_msg_lookup(self(), dealloc));
  fn(self(), dealloc);
}

namespace objc {

namespace {

// Compares two type encodings, ignoring the frame offsets that compilers
// write between the parts ("v16@0:8" against "v@:").
bool typesEqual(const char* a, const char* b) {
  auto skipDigits = [](const char*& p) {
    while (*p >= '0' && *p <= '9') ++p;
  };
  // Comparing "v16@0:8" with "v@:": v matches v, the digits 16 are skipped before @, 0 before :, 8
  // before the ends, so the result is true.
  for (;;) {
    skipDigits(a);
    skipDigits(b);
    if (*a != *b) return false;
    if (*a == '\0') return true;
    ++a;
    ++b;
  }
}

}  // namespace

bool sameTypes(const char* methodTypes, const char* expectedTypes) { return typesEqual(methodTypes, expectedTypes); }

namespace detail {

Class beginClass(Class superclass, const char* name) {
  Class cls = objc_allocateClassPair(superclass, name, 0);
  if (!cls) fatal("the runtime already has a class named %s", name);
  return cls;
}

void addMethod(Class cls, const char* name, IMP imp, const char* types) {
  // objc::addMethod returns false when `cls` already defines the selector.
  if (!objc::addMethod(cls, sel_registerName(name), imp, types)) {
    fatal("%s: method %s was defined twice", class_getName(cls), name);
  }
}

void finishClass(Class cls) { objc_registerClassPair(cls); }

}  // namespace detail

}  // namespace objc
