#pragma once
// Closures handed to the platform.
//
// objc::Block<R(A...)> is a copyable closure, as the platform's blocks are
// once copied to the heap: every copy holds what the closure captured, and
// destroying a copy gives that back. objc::OnceBlock is move-only and consumed
// by running it: what it captured is let go when it has run, not later.
//
//   objc::OnceBlock task([overlay] { overlay->setLabelText("Saving"); });
//   std::move(task)();   // runs once; `overlay` is released here

#include <functional>
#include <memory>
#include <utility>

namespace objc {

template <class Sig>
using Block = std::function<Sig>;

class OnceBlock {
 public:
  OnceBlock() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, OnceBlock>>>
  OnceBlock(F&& fn) : impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(fn))) {}  // NOLINT

  OnceBlock(OnceBlock&&) noexcept = default;
  OnceBlock& operator=(OnceBlock&&) noexcept = default;

  explicit operator bool() const { return impl_ != nullptr; }

  void operator()() && {
    auto impl = std::move(impl_);
    impl->run();
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void run() = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : fn(std::move(f)) {}
    void run() override { fn(); }
    F fn;
  };
  std::unique_ptr<Base> impl_;
};

}  // namespace objc
