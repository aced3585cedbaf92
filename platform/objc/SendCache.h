#pragma once
// The send caches and the method-table generation.
//
// A call site of objc::send (and sendSuper) that names its selector as a
// literal ("total"_sel) has a cache, made for its signature and selector (so
// call sites that name both alike share one): four entries, each keyed by the
// receiver's class (by the superclass for a super send), each holding the
// implementation that the checked lookup (the method found, its type
// encoding compared with the signature's) gave for that class, and the
// generation it was looked up at. So a send pays the lookup and the check
// once per class, not per message; a fifth class evicts one of the four.
//
// The generation counts the changes of the process's method tables: every
// change (MethodTables.h: a method added, an implementation set, replaced or
// exchanged) bumps it, with release order, after the change is made and
// before the method-table lock is let go. An entry whose generation is not
// the current one is stale: it is never used, only overwritten by the next
// miss. So the send after a change looks the method up afresh, and nothing is
// ever freed or cleared.
//
// Who reads without a lock: every send, on any thread, reads the generation
// (acquire) and an entry. An entry is a sequence lock: its fields are taken
// only when its sequence was even and unchanged around them, so a class is
// never paired with an implementation another fill stored. Only a miss
// writes: it looks the method up under the method-table lock (shared, so no
// change overlaps it) with the generation read under that lock, then claims
// the entry by making its sequence odd (compare-and-swap; a miss that loses
// the race just does not cache), stores the fields (release) and makes the
// sequence even again. A send that races a change therefore calls the
// implementation from before the change or the one after it, never another.

#include <objc/runtime.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace objc {

namespace detail {
// Starts at 1; bumped only by the method-table worker (MethodTables.cpp).
extern std::atomic<std::uint64_t> methodTableGeneration;
}  // namespace detail

// Where a send looks its method up: on the receiver's class, or above a class
// (a super send). Only the fatal message on a failed lookup tells them apart.
enum class LookupKind { Instance, Super };

// The checked implementation of `sel` on `cls`; stops the process with a
// message naming both when there is none or its types differ from `types`.
IMP checkedLookup(Class cls, SEL sel, const char* types, LookupKind kind);

class SendCache {
 public:
  constexpr SendCache() = default;
  SendCache(const SendCache&) = delete;
  SendCache& operator=(const SendCache&) = delete;

  // The cached implementation for `cls`, when it is current; else none.
  [[nodiscard]] IMP find(Class cls) const noexcept {
    const Entry& entry = entries_[slot(cls)];
    const std::uint64_t before = entry.sequence.load(std::memory_order_acquire);
    const Class cached = entry.cls.load(std::memory_order_acquire);
    const IMP imp = entry.imp.load(std::memory_order_acquire);
    const std::uint64_t generation = entry.generation.load(std::memory_order_acquire);
    const bool intact = (before & 1U) == 0 && entry.sequence.load(std::memory_order_relaxed) == before;
    if (!intact || cached != cls ||
        generation != detail::methodTableGeneration.load(std::memory_order_acquire)) {
      return nullptr;
    }
    return imp;
  }

  // The selector of the last miss: after a hit, the cache's own selector.
  [[nodiscard]] SEL selector() const noexcept { return sel_.load(std::memory_order_relaxed); }

  // A miss: the checked lookup (fatal on failure), remembered for `cls`.
  IMP lookUp(Class cls, SEL sel, const char* types, LookupKind kind);

 private:
  static constexpr std::size_t kEntries = 4;

  struct Entry {
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<Class> cls{Nil};
    std::atomic<IMP> imp{nullptr};
    std::atomic<std::uint64_t> generation{0};
  };

  // Class structures are allocated apart by more than 16 bytes.
  static std::size_t slot(Class cls) noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(cls);
    return ((bits >> 4) ^ (bits >> 10)) & (kEntries - 1);
  }

  void store(Class cls, IMP imp, std::uint64_t generation) noexcept;

  std::array<Entry, kEntries> entries_{};
  // Stored before the first entry, so a send that hits reads it (relaxed:
  // the entry's acquire loads order it).
  std::atomic<SEL> sel_{nullptr};
};

}  // namespace objc
