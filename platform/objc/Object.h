#pragma once
// The root of every platform object, and the references that own it.
//
//   auto view = objc::make<UIView>();          // adopted at creation: one strong reference
//   objc::Weak<UIView> weak = view;            // reads as none once the view is gone
//   if (auto alive = weak.lock()) alive->setHidden(true);
//
// Layout: an NSObject's first word is its runtime class, so a pointer to any
// platform object is an `id` that the GNU runtime dispatches on. Classes in
// this hierarchy must not have virtual functions (a vtable pointer would take
// the first word); overriding goes through the runtime instead.
//
// Ownership rules:
//   1. An object starts with one strong reference, adopted by make().
//   2. When the last strong reference goes, weak references are cleared first,
//      then the runtime's `dealloc` of the object's class destroys it.
//   3. Taking a strong reference to an object that is being destroyed is a
//      fatal error, reported at once.
// Thread safety: retain, release and Weak::lock may be called from any thread.

#include <objc/runtime.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

namespace objc {
class WeakControl;
template <class T>
class Strong;
template <class T, class... A>
Strong<T> make(A&&... args);
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace objc

// Declares the runtime class of a C++ platform class. Its definition (in the
// class's .cpp) builds the runtime class with objc::ClassBuilder.
#define OBJC_CLASS(Name)      \
 public:                      \
  using ObjCSelf = Name;      \
  static Class objcClass()

class NSObject {
  OBJC_CLASS(NSObject);

  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  [[nodiscard]] id self() const { return reinterpret_cast<id>(const_cast<NSObject*>(this)); }
  [[nodiscard]] Class objcClassOfInstance() const { return isa_; }
  [[nodiscard]] const char* className() const { return class_getName(isa_); }
  [[nodiscard]] bool isKindOfClass(Class cls) const;
  [[nodiscard]] bool respondsToSelector(SEL sel) const;

  void retain() const;
  void release() const;
  [[nodiscard]] bool tryRetain() const;
  [[nodiscard]] std::intptr_t retainCount() const { return refs_.load(std::memory_order_relaxed); }
  [[nodiscard]] objc::WeakControl* weakControl() const;

 protected:
  NSObject() = default;
  ~NSObject();

 private:
  void destroy() const;

  Class isa_ = Nil;
  mutable std::atomic<std::intptr_t> refs_{1};
  mutable std::atomic<objc::WeakControl*> weak_{nullptr};

  template <class T, class... A>
  friend objc::Strong<T> objc::make(A&&... args);
};

namespace objc {

// An owning reference. Copying takes a reference, destruction gives it back.
template <class T>
class Strong {
 public:
  Strong() = default;
  Strong(std::nullptr_t) {}  // NOLINT: implicit like a null pointer
  explicit Strong(T* object) : object_(object) {
    if (object_) object_->retain();
  }
  // Takes over a reference that the caller already holds.
  static Strong adopt(T* object) {
    Strong s;
    s.object_ = object;
    return s;
  }

  Strong(const Strong& other) : Strong(other.object_) {}
  Strong(Strong&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Strong(const Strong<U>& other) : Strong(static_cast<T*>(other.get())) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Strong(Strong<U>&& other) noexcept : object_(other.take()) {}  // NOLINT

  Strong& operator=(Strong other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Strong() {
    if (object_) object_->release();
  }

  [[nodiscard]] T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  [[nodiscard]] id objcId() const { return object_ ? object_->self() : nullptr; }

  // Hands the reference to the caller, who must adopt it again.
  [[nodiscard]] T* take() { return std::exchange(object_, nullptr); }

  friend bool operator==(const Strong& a, const Strong& b) { return a.object_ == b.object_; }
  friend bool operator==(const Strong& a, std::nullptr_t) { return a.object_ == nullptr; }

 private:
  T* object_ = nullptr;
};

// Shared between an object and its weak references; the object clears it
// when it dies, under the lock that Weak::lock() takes.
class WeakControl {
 public:
  explicit WeakControl(const NSObject* object) : object_(object) {}
  void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void dropRef() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  // A strong reference to the object, or none once it is dying or gone.
  [[nodiscard]] const NSObject* lock() {
    std::lock_guard guard(mutex_);
    return object_ && object_->tryRetain() ? object_ : nullptr;
  }
  void clear() {
    std::lock_guard guard(mutex_);
    object_ = nullptr;
  }

 private:
  std::mutex mutex_;
  const NSObject* object_;
  std::atomic<int> refs_{1};  // the object's own
};

// A non-owning reference that reads as none after the object is destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* object) : control_(object ? object->weakControl() : nullptr) {  // NOLINT
    if (control_) control_->addRef();
  }
  Weak(const Strong<T>& object) : Weak(object.get()) {}  // NOLINT
  Weak(const Weak& other) : control_(other.control_) {
    if (control_) control_->addRef();
  }
  Weak(Weak&& other) noexcept : control_(std::exchange(other.control_, nullptr)) {}
  Weak& operator=(Weak other) noexcept {
    std::swap(control_, other.control_);
    return *this;
  }
  ~Weak() {
    if (control_) control_->dropRef();
  }

  [[nodiscard]] Strong<T> lock() const {
    if (!control_) return nullptr;
    const NSObject* object = control_->lock();
    return Strong<T>::adopt(static_cast<T*>(const_cast<NSObject*>(object)));
  }

 private:
  WeakControl* control_ = nullptr;
};

// Creates an object of a registered class, owned by the returned reference.
template <class T, class... A>
Strong<T> make(A&&... args) {
  static_assert(std::is_same_v<typename T::ObjCSelf, T>, "declare OBJC_CLASS(T) in the class");
  static_assert(!std::is_polymorphic_v<T>, "platform classes override through the runtime");
  Class cls = T::objcClass();
  T* object = new T(std::forward<A>(args)...);
  static_cast<NSObject*>(object)->isa_ = cls;
  return Strong<T>::adopt(object);
}

// The C++ object behind an id, when it is of class T or a subclass; else none.
template <class T>
T* as(id object) {
  if (!object) return nullptr;
  auto* base = reinterpret_cast<NSObject*>(object);
  return base->isKindOfClass(T::objcClass()) ? static_cast<T*>(base) : nullptr;
}

template <class T, class U>
Strong<T> cast(const Strong<U>& object) {
  return Strong<T>(object ? as<T>(object->self()) : nullptr);
}

// A strong reference to a borrowed pointer.
template <class T>
Strong<T> retain(T* object) {
  return Strong<T>(object);
}

}  // namespace objc
