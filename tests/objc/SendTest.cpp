#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
  EXPECT_STREQ((objc::MethodTypes<bool, double, long, SEL>::value.c_str()), "B@:dq:");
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
  EXPECT_DEATH(objc::send<void(double)>(counter, "add:"_sel, 1.0), "has types \"v@:i\" but was sent as \"v@:d\"");
}

}  // namespace
