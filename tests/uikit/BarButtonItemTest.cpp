/*
 * Tests bar button items with a target object registered through ClassBuilder. The item keeps its
 * style, target and action, and when tapped sends the action through the runtime with itself as
 * sender. It sends a no-argument action without the sender and holds its target only weakly.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

#include <vector>

using namespace objc::literals;

namespace {

// Records the sender of each share: and counts the plain pings.
class ShareTarget : public NSObject {
  OBJC_CLASS(ShareTarget);
  ShareTarget() = default;
  // Registered below as share: and ping, so the runtime can dispatch both selectors to these
  // members.
  void share(id sender) { senders.push_back(sender); }
  void ping() { ++pings; }
  std::vector<id> senders;
  int pings = 0;
};

Class ShareTarget::objcClass() {
  static Class cls = objc::ClassBuilder<ShareTarget, NSObject>("ShareTarget")
                         .method<&ShareTarget::share>("share:")
                         .method<&ShareTarget::ping>("ping")
                         .build();
  return cls;
}

TEST(UIBarButtonItem, KeepsWhatItWasMadeWith) {
  auto target = objc::make<ShareTarget>();
  auto button = objc::make<UIBarButtonItem>(nullptr, UIBarButtonItemStyleBordered, target->self(), "share:"_sel);
  // Bordered style reads back as 1.
  EXPECT_EQ(objc::send<long()>(button, "style"_sel), 1);
  EXPECT_EQ(objc::send<objc::Strong<NSObject>()>(button, "target"_sel).get(), target.get());
  EXPECT_EQ(button->action(), "share:"_sel);
  EXPECT_FALSE(button->image());
}

TEST(UIBarButtonItem, ATapSendsTheActionThroughTheRuntimeWithTheButtonAsSender) {
  auto target = objc::make<ShareTarget>();
  // A hook on the target's class sees the tap: the send goes through the runtime.
  static int hooked = 0;
  // Replaces the class's share: implementation, so the tap is counted only if the runtime
  // dispatches it rather than a direct call.
  IMP original = method_setImplementation(
      class_getInstanceMethod(ShareTarget::objcClass(), "share:"_sel),
      objc::toImp(+[](id self, SEL, id sender) {
        ++hooked;
        reinterpret_cast<ShareTarget*>(self)->share(sender);
      }));
  auto button = objc::make<UIBarButtonItem>(nullptr, UIBarButtonItemStyleBordered, target->self(), "share:"_sel);
  button->tap();
  // Restored before the expectations, so the hook never outlives the tap.
  method_setImplementation(class_getInstanceMethod(ShareTarget::objcClass(), "share:"_sel), original);

  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(target->senders, std::vector<id>{button->self()});
}

TEST(UIBarButtonItem, AnActionWithoutArgumentsIsSentWithoutTheSender) {
  auto target = objc::make<ShareTarget>();
  auto button = objc::make<UIBarButtonItem>(nullptr, UIBarButtonItemStylePlain, target->self(), "ping"_sel);
  button->tap();
  EXPECT_EQ(target->pings, 1);
}

TEST(UIBarButtonItem, DoesNotOwnItsTargetAndATapAfterItHasGoneDoesNothing) {
  auto target = objc::make<ShareTarget>();
  objc::Weak<ShareTarget> weak = target;
  auto button = objc::make<UIBarButtonItem>(nullptr, UIBarButtonItemStyleBordered, target->self(), "share:"_sel);
  target = nullptr;
  EXPECT_FALSE(weak.lock());
  // The target is gone, so the item reports none and the tap must send nothing.
  EXPECT_FALSE(button->target());
  button->tap();
}

}  // namespace
