/*
 * Exercises message sending in platform/objc. Counter and SubCounter register C++ members as
 * runtime methods through ClassBuilder, and the tests call them with objc::send, whose signature
 * must match the registered type encoding. The later tests cover the send cache: each change to a
 * method table, whether a replacement, an addition or an exchange, bumps a generation counter, and
 * the next send must find the changed method. Tests that swap an implementation on Counter restore
 * the original before they end, since its class is shared by all of them.
 */
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MethodTables.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace objc::literals;

namespace {

class Counter : public NSObject {
  OBJC_CLASS(Counter);
  Counter() = default;
  void add(int amount) { total_ += amount; }
  int total() const { return total_; }
  double scaled(double factor) const { return total_ * factor; }
  objc::Strong<Counter> copy() const {
    auto other = objc::make<Counter>();
    other->total_ = total_;
    return other;
  }
  void run(std::function<void(Counter*)> block) { block(this); }
  static objc::Strong<Counter> counterWithTotal(Class, int total) {
    auto c = objc::make<Counter>();
    c->total_ = total;
    return c;
  }

 private:
  int total_ = 0;
};

Class Counter::objcClass() {
  // Each selector's type encoding comes from the member's C++ signature, so add: is registered as
  // v@:i, which the mismatched-types death test relies on.
  static Class cls = objc::ClassBuilder<Counter, NSObject>("SendTestCounter")
                         .method<&Counter::add>("add:")
                         .method<&Counter::total>("total")
                         .method<&Counter::scaled>("scaled:")
                         .method<&Counter::copy>("copy")
                         .method<&Counter::run>("run:")
                         .classMethod<&Counter::counterWithTotal>("counterWithTotal:")
                         .build();
  return cls;
}

class SubCounter : public Counter {
  OBJC_CLASS(SubCounter);
  SubCounter() = default;
  void add(int amount) {
    // Lookup starts above SubCounter, so Counter's add: runs with ten times the amount: sending
    // add: with 2 adds 20.
    objc::sendSuper<void(int)>(this, SubCounter::objcClass(), "add:"_sel, amount * 10);
  }
};

Class SubCounter::objcClass() {
  static Class cls =
      objc::ClassBuilder<SubCounter, Counter>("SendTestSubCounter").method<&SubCounter::add>("add:").build();
  return cls;
}

TEST(Send, EncodingsFollowTheCxxSignature) {
  EXPECT_STREQ((objc::MethodTypes<void, NSObject*>::value.c_str()), "v@:@");
  EXPECT_STREQ((objc::MethodTypes<objc::Strong<NSObject>>::value.c_str()), "@@:");
  // bool encodes as B, double as d, long as q and SEL as a colon, after the fixed @: for self and
  // _cmd.
  EXPECT_STREQ((objc::MethodTypes<bool, double, long, SEL>::value.c_str()), "B@:dq:");
  // A std::function parameter encodes as a block, @?, followed by the block's own signature in
  // angle brackets.
  EXPECT_STREQ((objc::MethodTypes<void, std::function<void(NSObject*)>>::value.c_str()), "v@:@?<v@?@>");
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(Counter::objcClass(), "scaled:"_sel)), "d@:d");
}

TEST(Send, DispatchesThroughTheRuntime) {
  auto counter = objc::make<Counter>();
  objc::send<void(int)>(counter, "add:"_sel, 4);
  EXPECT_EQ(objc::send<int()>(counter, "total"_sel), 4);
  EXPECT_DOUBLE_EQ(objc::send<double(double)>(counter, "scaled:"_sel, 0.5), 2.0);
  auto copy = objc::send<objc::Strong<Counter>()>(counter, "copy"_sel);
  EXPECT_EQ(copy->total(), 4);
  // The returned Strong holds the only reference, so the send kept no extra retain on the copy.
  EXPECT_EQ(copy->retainCount(), 1);
  int seen = 0;
  objc::send<void(std::function<void(Counter*)>)>(counter, "run:"_sel, [&](Counter* c) { seen = c->total(); });
  EXPECT_EQ(seen, 4);
}

TEST(Send, ClassMethodsAndAllocByName) {
  Counter::objcClass();  // classes register on first use
  Class cls = objc_getClass("SendTestCounter");
  ASSERT_EQ(cls, Counter::objcClass());
  auto made = objc::send<objc::Strong<Counter>(int)>(cls, "counterWithTotal:"_sel, 7);
  EXPECT_EQ(made->total(), 7);
  // alloc is answered by the class itself and returns an instance of exactly that class.
  auto allocated = objc::send<objc::Strong<NSObject>()>(cls, "alloc"_sel);
  EXPECT_EQ(allocated->objcClassOfInstance(), cls);
}

TEST(Send, OverridesAndSuperSends) {
  auto sub = objc::make<SubCounter>();
  objc::send<void(int)>(sub, "add:"_sel, 2);
  EXPECT_EQ(sub->total(), 20);
}

TEST(Send, NilReceiverAnswersZero) {
  Counter* none = nullptr;
  // A send to nil runs nothing and answers zero for int, null for a Strong, and nothing for void.
  EXPECT_EQ(objc::send<int()>(none, "total"_sel), 0);
  EXPECT_FALSE(objc::send<objc::Strong<Counter>()>(none, "copy"_sel));
  objc::send<void(int)>(none, "add:"_sel, 1);
}

TEST(SendDeathTest, UnknownSelectorStopsWithAClearMessage) {
  auto counter = objc::make<Counter>();
  EXPECT_DEATH(objc::send<void()>(counter, "reset"_sel), "SendTestCounter reset\\]: unrecognized selector");
}

TEST(SendDeathTest, MismatchedTypesStopWithAClearMessage) {
  auto counter = objc::make<Counter>();
  // Counter::add takes an int, so its method is v@:i; sending it with a double is refused instead
  // of being called.
  EXPECT_DEATH(objc::send<void(double)>(counter, "add:"_sel, 1.0), "has types \"v@:i\" but was sent as \"v@:d\"");
}

// ── The send cache (SendCache.h) ────────────────────────────────────────────

int totalOf(Counter* counter) { return objc::send<int()>(counter, "total"_sel); }

// Shaped like a method implementation: each N is a separate function, and so a separate IMP,
// answering N whatever the receiver.
template <int N>
int fixedTotal(id, SEL) {
  return N;
}

std::uint64_t generation() { return objc::detail::methodTableGeneration.load(); }

TEST(SendCache, AMethodReplacedAfterSendsWereCachedIsTheOneCalledNext) {
  auto counter = objc::make<Counter>();
  counter->add(5);
  EXPECT_EQ(totalOf(counter.get()), 5);
  EXPECT_EQ(totalOf(counter.get()), 5);  // from the cache

  Method total = class_getInstanceMethod(Counter::objcClass(), "total"_sel);
  // method_setImplementation returns the previous IMP, which is kept so Counter's own total can be
  // restored before the test ends. The already cached send must still find 99.
  IMP original = method_setImplementation(total, objc::toImp(&fixedTotal<99>));
  EXPECT_EQ(totalOf(counter.get()), 99);

  objc::replaceMethod(Counter::objcClass(), "total"_sel, objc::toImp(&fixedTotal<7>), "i@:");
  EXPECT_EQ(totalOf(counter.get()), 7);

  method_setImplementation(total, original);
  EXPECT_EQ(totalOf(counter.get()), 5);
}

TEST(SendCache, AMethodAddedToASubclassAfterTheInheritedOneWasCachedIsCalledNext) {
  // Its own class, so that no other test's subclass shares the change.
  Class subclass = objc_allocateClassPair(Counter::objcClass(), "SendCacheAddedSubCounter", 0);
  ASSERT_NE(subclass, Nil);
  objc_registerClassPair(subclass);
  auto counter = objc::make<Counter>();
  auto sub = objc::make<Counter>();
  // Moves sub into the new subclass at run time; it keeps Counter's C++ storage, so the inherited
  // total still reads its total_.
  object_setClass(sub->self(), subclass);
  counter->add(3);
  sub->add(4);
  EXPECT_EQ(totalOf(counter.get()), 3);
  EXPECT_EQ(totalOf(sub.get()), 4);  // Counter's, inherited, now cached for the subclass

  // Succeeds because the subclass has no total of its own yet. The subclass's next send must then
  // answer 42, while plain Counters keep Counter's method.
  ASSERT_TRUE(class_addMethod(subclass, "total"_sel, objc::toImp(&fixedTotal<42>), "i@:"));
  EXPECT_EQ(totalOf(sub.get()), 42);
  EXPECT_EQ(totalOf(counter.get()), 3);
}

TEST(SendCache, ASuperSendSeesTheSuperclassReplacedAfterItWasCached) {
  auto sub = objc::make<SubCounter>();
  objc::send<void(int)>(sub, "add:"_sel, 1);  // Counter's add: through the cached super send
  EXPECT_EQ(sub->total(), 10);
  static std::atomic<int> replaced{0};
  // The unary plus turns the captureless lambda into a function pointer, which is why replaced is
  // static and not captured. The old IMP is kept for the restore at the end.
  IMP original = objc::replaceMethod(Counter::objcClass(), "add:"_sel,
                                     objc::toImp(+[](id, SEL, int amount) { replaced += amount; }), "v@:i");
  objc::send<void(int)>(sub, "add:"_sel, 2);
  // SubCounter's add: still multiplies by ten and super-sends, so 2 becomes 20 in replaced, and
  // total_ stays 10.
  EXPECT_EQ(sub->total(), 10);
  EXPECT_EQ(replaced.load(), 20);
  objc::replaceMethod(Counter::objcClass(), "add:"_sel, original, "v@:i");
}

TEST(SendCache, EveryNameThatChangesAMethodTableBumpsTheGeneration) {
  Class cls = objc_allocateClassPair(NSObject::objcClass(), "SendCacheGenerationProbe", 0);
  ASSERT_NE(cls, Nil);
  objc_registerClassPair(cls);
  // The runtime's names, as the hook library calls them: these are platform/objc's.
  std::uint64_t before = generation();
  ASSERT_TRUE(class_addMethod(cls, "first"_sel, objc::toImp(&fixedTotal<1>), "i@:"));
  EXPECT_GT(generation(), before);

  before = generation();
  // first was added just above, so this addition is refused.
  EXPECT_FALSE(class_addMethod(cls, "first"_sel, objc::toImp(&fixedTotal<2>), "i@:"));
  EXPECT_EQ(generation(), before) << "a refused addition changes nothing";

  before = generation();
  EXPECT_EQ(class_replaceMethod(cls, "first"_sel, objc::toImp(&fixedTotal<2>), "i@:"), objc::toImp(&fixedTotal<1>));
  EXPECT_GT(generation(), before);

  before = generation();
  ASSERT_TRUE(class_addMethod(cls, "second"_sel, objc::toImp(&fixedTotal<3>), "i@:"));
  Method first = class_getInstanceMethod(cls, "first"_sel);
  Method second = class_getInstanceMethod(cls, "second"_sel);
  // Taken again after second was added, so only the exchange is measured.
  before = generation();
  method_exchangeImplementations(first, second);
  EXPECT_GT(generation(), before);
  EXPECT_EQ(method_getImplementation(first), objc::toImp(&fixedTotal<3>));

  before = generation();
  method_setImplementation(first, objc::toImp(&fixedTotal<4>));
  EXPECT_GT(generation(), before);
}

// Eight classes answer one call site in turns: more than its entries, so
// they evict one another, and each send still reaches its own class's method.
template <std::size_t... N>
std::vector<std::pair<Class, int>> numberedClasses(std::index_sequence<N...>) {
  // The fold over N runs one lambda per index in order. Class N answers N + 100, so class 3
  // answers 103. Each method is added before its class pair is registered.
  std::vector<std::pair<Class, int>> classes;
  (
      [&] {
        std::string name = "SendCacheNumbered" + std::to_string(N);
        Class cls = objc_allocateClassPair(Counter::objcClass(), name.c_str(), 0);
        class_addMethod(cls, "total"_sel, objc::toImp(&fixedTotal<static_cast<int>(N) + 100>), "i@:");
        objc_registerClassPair(cls);
        classes.emplace_back(cls, static_cast<int>(N) + 100);
      }(),
      ...);
  return classes;
}

TEST(SendCache, ManyClassesAtOneCallSiteEachGetTheirOwnMethod) {
  auto classes = numberedClasses(std::make_index_sequence<8>());
  std::vector<objc::Strong<Counter>> counters;
  for (auto& [cls, number] : classes) {
    counters.push_back(objc::make<Counter>());
    // Each counter is moved into its numbered class, so its total resolves to that class's
    // fixedTotal.
    object_setClass(counters.back()->self(), cls);
  }
  auto plain = objc::make<Counter>();
  plain->add(1);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < counters.size(); ++i) {
      EXPECT_EQ(totalOf(counters[i].get()), classes[i].second);
      // The plain Counter is sent between every numbered one, so the call site changes class on
      // every send.
      EXPECT_EQ(totalOf(plain.get()), 1);
    }
  }
}

// Sends from worker threads while the main thread replaces the method: each
// send runs the old implementation or the new one, and every send that starts
// after the replacement is known runs the new one.
TEST(SendCache, SendsFromThreadsWhileAMethodIsReplacedCallTheOldOrTheNew) {
  constexpr int kThreads = 4;
  constexpr int kSendsAfter = 20000;
  auto counter = objc::make<Counter>();
  counter->add(5);
  std::atomic<bool> replaced{false};
  std::atomic<int> sending{0};
  std::atomic<int> wrong{0};
  std::atomic<int> staleAfter{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      bool counted = false;
      for (int after = 0, sends = 0; after < kSendsAfter; ++sends) {
        // Read before the send: once a thread has seen the replacement, the send it then starts
        // must answer 99.
        bool known = replaced.load(std::memory_order_acquire);
        int total = totalOf(counter.get());
        if (total != 5 && total != 99) wrong.fetch_add(1);
        if (known) {
          if (total != 99) staleAfter.fetch_add(1);
          ++after;
        }
        // Each thread signals after its first 1000 sends, so the replacement lands while all four
        // are already sending.
        if (!counted && sends == 1000) {
          counted = true;
          sending.fetch_add(1);
        }
      }
    });
  }
  while (sending.load() < kThreads) std::this_thread::yield();
  Method total = class_getInstanceMethod(Counter::objcClass(), "total"_sel);
  IMP original = method_setImplementation(total, objc::toImp(&fixedTotal<99>));
  // The release pairs with the acquire in the threads, ordering this store after the replacement
  // above.
  replaced.store(true, std::memory_order_release);
  for (auto& thread : threads) thread.join();
  // Restored only after every thread has joined, so no counted send can see the restore; the final
  // send expects 5.
  method_setImplementation(total, original);

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(staleAfter.load(), 0);
  EXPECT_EQ(totalOf(counter.get()), 5);
}

}  // namespace
