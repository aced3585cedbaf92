#include "platform/substrate/substrate.h"

#include "platform/device/Events.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <objc/message.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace objc::literals;

namespace {

// As large as a CGRect: passed and returned in memory, not in registers.
struct Rect {
  double x, y, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace

namespace objc {
KLIPO_OBJC_ENCODING(Rect, "{Rect=dddd}");
}  // namespace objc

namespace {

class Shape : public NSObject {
  OBJC_CLASS(Shape);
  explicit Shape(int sides) : sides_(sides) {}

  int sides() const { return sides_; }
  int sidesPlus(Shape* other) const { return sides_ + other->sides_; }
  double blend(double a, double b) const { return a * sides_ + b; }
  objc::Strong<Shape> grown() const { return objc::make<Shape>(sides_ + 1); }
  Rect inset(Rect r, double by) const { return {r.x + by, r.y + by * sides_, r.width - 2 * by, r.height - 2 * by}; }
  long weigh(long a, long b, long c, long d, long e, long f) const {
    return sides_ * 1000000 + a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f;
  }

 private:
  int sides_;
};

Class Shape::objcClass() {
  static Class cls = objc::ClassBuilder<Shape, NSObject>("SubstrateTestShape")
                         .method<&Shape::sides>("sides")
                         .method<&Shape::sidesPlus>("sidesPlus:")
                         .method<&Shape::blend>("blend:with:")
                         .method<&Shape::grown>("grown")
                         .method<&Shape::inset>("inset:by:")
                         .method<&Shape::weigh>("weigh:b:c:d:e:f:")
                         .build();
  return cls;
}

// Inherits every method of Shape's and defines none of them.
class Square : public Shape {
  OBJC_CLASS(Square);
  Square() : Shape(4) {}
};

Class Square::objcClass() {
  static Class cls = objc::ClassBuilder<Square, Shape>("SubstrateTestSquare").build();
  return cls;
}

// Never messaged before the tests hook Shape.
class Unrelated : public NSObject {
  OBJC_CLASS(Unrelated);
  Unrelated() = default;
};

Class Unrelated::objcClass() {
  static Class cls = objc::ClassBuilder<Unrelated, NSObject>("SubstrateTestUnrelated").build();
  return cls;
}

// One method signature: the arguments a send passes, the result as a
// comparable value, and the mark a hook puts on the result it got from the
// implementation it calls on to. Slot N belongs to the hook installed N-th.
template <class Derived, class Sig>
struct Probe;

template <class Derived, class R, class... A>
struct Probe<Derived, R(A...)> {
  using Fn = R (*)(id, SEL, A...);
  static inline IMP slots[2] = {};

  template <int N>
  static R hook(id self, SEL sel, A... args) {
    return Derived::mark(objc::fromImp<Fn>(slots[N])(self, sel, args...));
  }
  // What the mark does to a result as `call` gives it.
  static auto marked(auto value) { return Derived::mark(value); }
  template <int N>
  static IMP hookImp() {
    return objc::toImp(&Probe::hook<N>);
  }
  // Sent both ways the process sends: through the bridge, which looks the
  // method up in the method lists, and through the runtime's dispatch tables.
  static auto sent(id receiver) {
    auto bridged =
        Derived::call([receiver](A... args) { return objc::send<R(A...)>(receiver, Derived::selector(), args...); });
    auto dispatched = Derived::call([receiver](A... args) {
      SEL sel = Derived::selector();
      return objc::fromImp<Fn>(objc_msg_lookup(receiver, sel))(receiver, sel, args...);
    });
    EXPECT_EQ(bridged, dispatched) << "the dispatch table disagrees with the method lists";
    return bridged;
  }
  // Straight through slot N, as the hook calls on.
  template <int N>
  static auto throughSlot(id receiver) {
    return Derived::call(
        [receiver](A... args) { return objc::fromImp<Fn>(slots[N])(receiver, Derived::selector(), args...); });
  }
};

struct NoArguments : Probe<NoArguments, int()> {
  static SEL selector() { return "sides"_sel; }
  static int call(auto invoke) { return invoke(); }
  static int mark(int v) { return v + 1000; }
};

struct ObjectArgument : Probe<ObjectArgument, int(Shape*)> {
  static SEL selector() { return "sidesPlus:"_sel; }
  static int call(auto invoke) { return invoke(objc::make<Shape>(10).get()); }
  static int mark(int v) { return v + 1000; }
};

struct DoubleArguments : Probe<DoubleArguments, double(double, double)> {
  static SEL selector() { return "blend:with:"_sel; }
  static double call(auto invoke) { return invoke(0.5, 0.25); }
  static double mark(double v) { return v + 1000; }
};

// objc::Strong is returned through a hidden pointer in the first register.
struct StrongResult : Probe<StrongResult, objc::Strong<Shape>()> {
  static SEL selector() { return "grown"_sel; }
  static int call(auto invoke) {
    objc::Strong<Shape> shape = invoke();
    EXPECT_EQ(shape->retainCount(), 1);
    return shape->sides();
  }
  static objc::Strong<Shape> mark(objc::Strong<Shape> v) { return objc::make<Shape>(v->sides() + 1000); }
  static int marked(int sides) { return sides + 1000; }
};

// A struct passed on the stack, and one returned through a hidden pointer.
struct StructArgument : Probe<StructArgument, Rect(Rect, double)> {
  static SEL selector() { return "inset:by:"_sel; }
  static Rect call(auto invoke) { return invoke(Rect{1, 2, 30, 40}, 0.5); }
  static Rect mark(Rect v) { return {v.x + 1000, v.y, v.width, v.height}; }
};

// More integer arguments than registers: the last two are on the stack.
struct StackArguments : Probe<StackArguments, long(long, long, long, long, long, long)> {
  static SEL selector() { return "weigh:b:c:d:e:f:"_sel; }
  static long call(auto invoke) { return invoke(1, 10, 100, 1000, 10000, 100000); }
  static long mark(long v) { return v + 100000000; }
};

template <class T>
class HookSignature : public ::testing::Test {
 protected:
  id shape() const { return shape_.objcId(); }
  id square() const { return square_.objcId(); }

 private:
  objc::Strong<Shape> shape_ = objc::make<Shape>(3);
  objc::Strong<Square> square_ = objc::make<Square>();
};

struct ProbeNames {
  template <class T>
  static std::string GetName(int) {
    if (std::is_same_v<T, NoArguments>) return "NoArguments";
    if (std::is_same_v<T, ObjectArgument>) return "ObjectArgument";
    if (std::is_same_v<T, DoubleArguments>) return "DoubleArguments";
    if (std::is_same_v<T, StrongResult>) return "StrongResult";
    if (std::is_same_v<T, StructArgument>) return "StructArgument";
    return "StackArguments";
  }
};

using Probes =
    ::testing::Types<NoArguments, ObjectArgument, DoubleArguments, StrongResult, StructArgument, StackArguments>;
TYPED_TEST_SUITE(HookSignature, Probes, ProbeNames);

Method ownMethod(Class cls, SEL sel) {
  unsigned int count = 0;
  Method* methods = class_copyMethodList(cls, &count);
  Method found = nullptr;
  for (unsigned int i = 0; i < count; ++i) {
    if (sel_isEqual(method_getName(methods[i]), sel)) found = methods[i];
  }
  std::free(methods);
  return found;
}

TYPED_TEST(HookSignature, ReplacesAMethodTheClassDefines) {
  using P = TypeParam;
  const auto plainShape = P::sent(this->shape());
  const auto plainSquare = P::sent(this->square());
  IMP original = method_getImplementation(ownMethod(Shape::objcClass(), P::selector()));

  MSHookMessageEx(Shape::objcClass(), P::selector(), P::template hookImp<0>(), &P::slots[0]);

  EXPECT_EQ(P::slots[0], original);
  EXPECT_EQ(P::template throughSlot<0>(this->shape()), plainShape);
  EXPECT_EQ(P::sent(this->shape()), P::marked(plainShape));
  // A subclass that only inherits the method runs the replacement too.
  EXPECT_EQ(P::sent(this->square()), P::marked(plainSquare));
  EXPECT_EQ(ownMethod(Square::objcClass(), P::selector()), nullptr);
}

TYPED_TEST(HookSignature, AddsToASubclassThatOnlyInheritsAndLeavesTheSuperclassAlone) {
  using P = TypeParam;
  const auto plainShape = P::sent(this->shape());
  const auto plainSquare = P::sent(this->square());
  Method inherited = ownMethod(Shape::objcClass(), P::selector());
  IMP original = method_getImplementation(inherited);

  MSHookMessageEx(Square::objcClass(), P::selector(), P::template hookImp<0>(), &P::slots[0]);

  Method added = ownMethod(Square::objcClass(), P::selector());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(method_getImplementation(added), P::template hookImp<0>());
  EXPECT_STREQ(method_getTypeEncoding(added), method_getTypeEncoding(inherited));
  EXPECT_NE(P::slots[0], original);  // a trampoline, not a snapshot
  EXPECT_EQ(P::template throughSlot<0>(this->square()), plainSquare);
  EXPECT_EQ(P::sent(this->square()), P::marked(plainSquare));
  EXPECT_EQ(P::sent(this->shape()), plainShape);
  EXPECT_EQ(method_getImplementation(inherited), original);
}

TYPED_TEST(HookSignature, SubclassSlotSeesALaterSuperclassHook) {
  using P = TypeParam;
  const auto plainShape = P::sent(this->shape());
  const auto plainSquare = P::sent(this->square());

  MSHookMessageEx(Square::objcClass(), P::selector(), P::template hookImp<0>(), &P::slots[0]);
  MSHookMessageEx(Shape::objcClass(), P::selector(), P::template hookImp<1>(), &P::slots[1]);

  EXPECT_EQ(P::sent(this->shape()), P::marked(plainShape));
  EXPECT_EQ(P::template throughSlot<0>(this->square()), P::marked(plainSquare));
  EXPECT_EQ(P::sent(this->square()), P::marked(P::marked(plainSquare)));
}

// The second hook on a class calls on to the first, not past it.
TEST(MSHookMessageEx, HooksOnOneClassChain) {
  auto square = objc::make<Square>();
  MSHookMessageEx(Square::objcClass(), "sides"_sel, NoArguments::hookImp<0>(), &NoArguments::slots[0]);
  MSHookMessageEx(Square::objcClass(), "sides"_sel, NoArguments::hookImp<1>(), &NoArguments::slots[1]);
  EXPECT_EQ(NoArguments::slots[1], NoArguments::hookImp<0>());
  EXPECT_EQ(objc::send<int()>(square, "sides"_sel), 2004);
}

// Host classes are hooked at launch, before any of them has had a message.
TEST(MSHookMessageEx, HookBeforeTheFirstMessageReachesNoOtherClass) {
  MSHookMessageEx(Shape::objcClass(), "sides"_sel, NoArguments::hookImp<0>(), &NoArguments::slots[0]);
  EXPECT_NE(class_getMethodImplementation(Unrelated::objcClass(), "sides"_sel), NoArguments::hookImp<0>());
  auto square = objc::make<Square>();
  EXPECT_EQ(NoArguments::sent(square.objcId()), 1004);
}

// The warnings go to the system log, which the environment records.
class HookWarning : public ::testing::Test {
 protected:
  test_support::DeviceEnvironment env_{test_support::DeviceEnvironment::Root::None};
};

TEST_F(HookWarning, UnansweredSelectorWarnsAndChangesNothing) {
  IMP slot = NoArguments::hookImp<1>();  // stands for a value the caller had
  MSHookMessageEx(Shape::objcClass(), "vanish"_sel, NoArguments::hookImp<0>(), &slot);
  EXPECT_EQ(env_.events().texts("log"),
            (std::vector<std::string>{"MS:Warning: message not found [SubstrateTestShape vanish]"}));
  EXPECT_EQ(slot, NoArguments::hookImp<1>());
  EXPECT_EQ(class_getInstanceMethod(Shape::objcClass(), "vanish"_sel), nullptr);
}

struct NullCase : test_support::NamedCase {
  bool hasClass, hasSelector, hasReplacement;
};

class NullArgument : public HookWarning, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NullArgument, WarnsOnceAndChangesNothing) {
  const NullCase& c = GetParam();
  auto shape = objc::make<Shape>(3);
  IMP slot = nullptr;
  MSHookMessageEx(c.hasClass ? Shape::objcClass() : Nil, c.hasSelector ? SEL("sides"_sel) : nullptr,
                  c.hasReplacement ? NoArguments::hookImp<0>() : nullptr, &slot);
  auto lines = env_.events().texts("log");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].rfind("MS:Warning: ", 0), 0U) << lines[0];
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(objc::send<int()>(shape, "sides"_sel), 3);
}

INSTANTIATE_TEST_SUITE_P(MSHookMessageEx, NullArgument,
                         ::testing::Values(NullCase{"Class", false, true, true},
                                           NullCase{"Selector", true, false, true},
                                           NullCase{"Replacement", true, true, false}),
                         [](const auto& row) { return std::string("Nil") + row.param.name; });

// The trampoline's page may be run but never written.
TEST(MSHookMessageEx, TrampolineIsExecutableAndNotWritable) {
  MSHookMessageEx(Square::objcClass(), "sides"_sel, NoArguments::hookImp<0>(), &NoArguments::slots[0]);
  auto address = reinterpret_cast<std::uintptr_t>(NoArguments::slots[0]);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::string permissions;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::string perms;
    fields >> std::hex >> begin >> dash >> end >> perms;
    if (begin <= address && address < end) permissions = perms;
  }
  EXPECT_EQ(permissions.substr(0, 3), "r-x");
}

// Sends from worker threads (through the bridge's cache) while the main
// thread installs hooks, on a method the class defines and then on a
// subclass that only inherits it: each send runs the implementation from
// before the installation or the one after, and every send that starts once
// the installation is known runs the new one.
TEST(MSHookMessageEx, SendsFromThreadsWhileHooksAreInstalledRunTheOldOrTheNew) {
  constexpr int kThreads = 4;
  constexpr int kSendsAfter = 20000;
  auto shape = objc::make<Shape>(3);
  auto square = objc::make<Square>();
  std::atomic<int> installed{0};  // hooks known to be installed
  std::atomic<int> sending{0};
  std::atomic<int> sawFirstHook{0};  // threads that sent a while with only the first hook installed
  std::atomic<int> wrong{0};
  std::atomic<int> stale{0};
  const std::set<int> shapeAnswers{3, 1003};
  const std::set<int> squareAnswers{4, 1004, 2004};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      bool counted = false;
      int withFirstHook = 0;
      for (int after = 0, sends = 0; after < kSendsAfter; ++sends) {
        const int known = installed.load(std::memory_order_acquire);
        const int shapeSides = objc::send<int()>(shape, "sides"_sel);
        const int squareSides = objc::send<int()>(square, "sides"_sel);
        if (!shapeAnswers.contains(shapeSides) || !squareAnswers.contains(squareSides)) wrong.fetch_add(1);
        if ((known >= 1 && (shapeSides != 1003 || squareSides < 1004)) || (known == 2 && squareSides != 2004)) {
          stale.fetch_add(1);
        }
        if (known == 2) ++after;
        if (known == 1 && ++withFirstHook == 1000) sawFirstHook.fetch_add(1);
        if (!counted && sends == 1000) {
          counted = true;
          sending.fetch_add(1);
        }
      }
    });
  }
  while (sending.load() < kThreads) std::this_thread::yield();
  MSHookMessageEx(Shape::objcClass(), "sides"_sel, NoArguments::hookImp<0>(), &NoArguments::slots[0]);
  installed.store(1, std::memory_order_release);
  while (sawFirstHook.load() < kThreads) std::this_thread::yield();
  MSHookMessageEx(Square::objcClass(), "sides"_sel, NoArguments::hookImp<1>(), &NoArguments::slots[1]);
  installed.store(2, std::memory_order_release);
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(stale.load(), 0);
  EXPECT_EQ(objc::send<int()>(shape, "sides"_sel), 1003);
  EXPECT_EQ(objc::send<int()>(square, "sides"_sel), 2004);
}

}  // namespace
