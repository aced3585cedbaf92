// The one worker that changes the process's method tables, the generation it
// bumps, and the send caches' misses. SendCache.h says who reads the
// generation and the caches without a lock and how stale entries are told
// apart; in short: changeMethodTable() makes every change under the
// method-table lock (exclusive) and bumps the generation before letting go,
// and a miss looks up under the same lock (shared).
//
// The public functions below, objc::addMethod and the rest, and the GNU
// runtime's names this library defines for the whole process
// (class_addMethod, class_replaceMethod, method_setImplementation,
// method_exchangeImplementations), each describe their change in a few lines
// and hand it to changeMethodTable(). It makes the change with the runtime's
// own functions, found in the runtime's library by name.

#include "platform/objc/MethodTables.h"

#include "platform/objc/Object.h"
#include "platform/objc/Send.h"
#include "platform/objc/SendCache.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>

// The GNU runtime's rebuild of a class's dispatch table and its subclasses'
// (what its class_addMethod runs after adding).
extern "C" void __objc_update_dispatch_table_for_class(Class cls);

namespace objc {

namespace detail {
std::atomic<std::uint64_t> methodTableGeneration{1};
}  // namespace detail

namespace {

// Never destroyed: sends may run while the process's statics are destroyed.
std::shared_mutex& tableLock() {
  static auto* lock = new std::shared_mutex;
  return *lock;
}

// The GNU runtime's own definitions of the names this library defines.
struct Runtime {
  BOOL (*addMethod)(Class, SEL, IMP, const char*);
  IMP (*setImplementation)(Method, IMP);
  void (*exchangeImplementations)(Method, Method);
};

template <class Fn>
Fn runtimeFunction(void* library, const char* name) {
  void* found = dlsym(library, name);
  if (!found) fatal("the GNU Objective-C runtime has no %s: %s", name, dlerror());
  return reinterpret_cast<Fn>(found);
}

const Runtime& runtime() {
  static const Runtime functions = [] {
    // class_getName is defined by the runtime alone; its library's own scope
    // starts with the runtime itself.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&class_getName), &info) || !info.dli_fname) {
      fatal("the GNU Objective-C runtime's library cannot be found");
    }
    void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!library) fatal("the GNU Objective-C runtime's library cannot be opened: %s", dlerror());
    return Runtime{
        runtimeFunction<decltype(Runtime::addMethod)>(library, "class_addMethod"),
        runtimeFunction<decltype(Runtime::setImplementation)>(library, "method_setImplementation"),
        runtimeFunction<decltype(Runtime::exchangeImplementations)>(library, "method_exchangeImplementations"),
    };
  }();
  return functions;
}

// A change of a method table, as the public functions describe it.
struct Change {
  enum class Edit { Add, Replace, Set, Exchange } edit;
  Class cls = Nil;
  SEL sel = nullptr;
  IMP imp = nullptr;
  const char* types = nullptr;
  Method method = nullptr;
  Method other = nullptr;  // Exchange's second method
};

struct Outcome {
  bool changed = false;
  IMP previous = nullptr;
};

// The one worker: makes the change, then bumps the generation, both under the
// lock, so that a miss looking up under the lock sees the tables and the
// generation of one moment.
Outcome changeMethodTable(const Change& change) {
  const Runtime& gnu = runtime();
  std::unique_lock lock(tableLock());
  Outcome outcome;
  switch (change.edit) {
    case Change::Edit::Add:
      outcome.changed = gnu.addMethod(change.cls, change.sel, change.imp, change.types);
      break;
    case Change::Edit::Replace:
      if (Method own = ownMethod(change.cls, change.sel); own && change.imp) {
        outcome.previous = gnu.setImplementation(own, change.imp);
        // method_setImplementation updates only the tables of classes that
        // define the method; subclasses that inherit it keep the old one. The
        // runtime's rebuild refreshes the class and its subclasses.
        __objc_update_dispatch_table_for_class(change.cls);
        outcome.changed = true;
      } else {
        outcome.changed = gnu.addMethod(change.cls, change.sel, change.imp, change.types);
      }
      break;
    case Change::Edit::Set:
      outcome.previous = gnu.setImplementation(change.method, change.imp);
      outcome.changed = change.method && change.imp;
      break;
    case Change::Edit::Exchange:
      gnu.exchangeImplementations(change.method, change.other);
      outcome.changed = change.method && change.other;
      break;
  }
  if (outcome.changed) detail::methodTableGeneration.fetch_add(1, std::memory_order_release);
  return outcome;
}

IMP checkedLookupLocked(Class cls, SEL sel, const char* expectedTypes, LookupKind kind) {
  Method method = class_getInstanceMethod(cls, sel);
  if (!method) [[unlikely]] {
    const char* what = kind == LookupKind::Super ? "super" : class_isMetaClass(cls) ? "the class" : "an instance";
    fatal("-[%s %s]: unrecognized selector sent to %s", cls ? class_getName(cls) : "nil", sel_getName(sel), what);
  }
  const char* types = method_getTypeEncoding(method);
  if (!sameTypes(types, expectedTypes)) [[unlikely]] {
    fatal("-[%s %s]: the method has types \"%s\" but was sent as \"%s\"", class_getName(cls), sel_getName(sel),
          types, expectedTypes);
  }
  return method_getImplementation(method);
}

// Stops the process when another definition of class_addMethod answers that
// name here: then a change could bypass the worker and leave caches stale.
__attribute__((constructor)) void checkTheRuntimeNamesAreOurs() {
  Dl_info ours{};
  Dl_info bound{};
  void* found = dlsym(RTLD_DEFAULT, "class_addMethod");
  if (!dladdr(reinterpret_cast<void*>(&checkTheRuntimeNamesAreOurs), &ours) || !found || !dladdr(found, &bound) ||
      ours.dli_fbase != bound.dli_fbase) {
    fatal("class_addMethod is not platform/objc's in this process (it is %s's): link platform::objc before the "
          "GNU Objective-C runtime",
          found && bound.dli_fname ? bound.dli_fname : "no library");
  }
}

}  // namespace

bool addMethod(Class cls, SEL sel, IMP imp, const char* types) {
  return changeMethodTable({.edit = Change::Edit::Add, .cls = cls, .sel = sel, .imp = imp, .types = types}).changed;
}

IMP replaceMethod(Class cls, SEL sel, IMP imp, const char* types) {
  // Before the class's first message its dispatch table is a placeholder
  // that every class not yet messaged shares, and the runtime's update would
  // land there. Looking the method up builds the class's own table (and runs
  // what a first message runs), outside the lock.
  if (cls && sel) class_getMethodImplementation(cls, sel);
  return changeMethodTable({.edit = Change::Edit::Replace, .cls = cls, .sel = sel, .imp = imp, .types = types})
      .previous;
}

IMP setImplementation(Method method, IMP imp) {
  return changeMethodTable({.edit = Change::Edit::Set, .imp = imp, .method = method}).previous;
}

void exchangeImplementations(Method a, Method b) {
  changeMethodTable({.edit = Change::Edit::Exchange, .method = a, .other = b});
}

Method ownMethod(Class cls, SEL sel) {
  unsigned int count = 0;
  std::unique_ptr<Method, decltype(&std::free)> methods(class_copyMethodList(cls, &count), &std::free);
  for (unsigned int i = 0; i < count; ++i) {
    if (sel_isEqual(method_getName(methods.get()[i]), sel)) return methods.get()[i];
  }
  return nullptr;
}

IMP checkedLookup(Class cls, SEL sel, const char* types, LookupKind kind) {
  std::shared_lock lock(tableLock());
  return checkedLookupLocked(cls, sel, types, kind);
}

IMP SendCache::lookUp(Class cls, SEL sel, const char* types, LookupKind kind) {
  std::uint64_t generation = 0;
  IMP imp = nullptr;
  {
    std::shared_lock lock(tableLock());
    generation = detail::methodTableGeneration.load(std::memory_order_acquire);
    imp = checkedLookupLocked(cls, sel, types, kind);
  }
  sel_.store(sel, std::memory_order_relaxed);
  store(cls, imp, generation);
  return imp;
}

void SendCache::store(Class cls, IMP imp, std::uint64_t generation) noexcept {
  Entry& entry = entries_[slot(cls)];
  std::uint64_t sequence = entry.sequence.load(std::memory_order_relaxed);
  if ((sequence & 1U) != 0 ||
      !entry.sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_acquire,
                                              std::memory_order_relaxed)) {
    return;  // another miss is storing into this entry
  }
  entry.cls.store(cls, std::memory_order_release);
  entry.imp.store(imp, std::memory_order_release);
  entry.generation.store(generation, std::memory_order_release);
  entry.sequence.store(sequence + 2, std::memory_order_release);
}

}  // namespace objc

// The runtime's names, for every caller in the process.
extern "C" {

BOOL class_addMethod(Class cls, SEL sel, IMP imp, const char* types) {
  return objc::addMethod(cls, sel, imp, types) ? YES : NO;
}

IMP class_replaceMethod(Class cls, SEL sel, IMP imp, const char* types) {
  return objc::replaceMethod(cls, sel, imp, types);
}

IMP method_setImplementation(Method method, IMP imp) { return objc::setImplementation(method, imp); }

void method_exchangeImplementations(Method a, Method b) { objc::exchangeImplementations(a, b); }

}  // extern "C"
