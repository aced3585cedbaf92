/*
 * Tests UIView through both the runtime and C++: frame geometry crossing the runtime with the
 * CGRect type encoding, alpha limits, and the ownership rules for subviews, gesture recognizers
 * and the backing layer. Parents hold their subviews and recognizers strongly, while each child
 * knows its view only weakly, so freeing a parent clears the child's back reference. The layer is
 * made on first use and lives as long as the view. A final test checks that using a view off the
 * main thread is counted and recorded.
 */
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIView.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSArray.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

#include <thread>

using namespace objc::literals;

namespace {

TEST(UIView, GeometryCrossesTheRuntimeWithThePlatformEncodings) {
  auto view = objc::make<UIView>();
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(UIView::objcClass(), "setFrame:"_sel)),
               "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
  objc::send<void(CGRect)>(view, "setFrame:"_sel, CGRectMake(20, 30, 200, 100));
  EXPECT_EQ(objc::send<CGRect()>(view, "frame"_sel), CGRectMake(20, 30, 200, 100));
  // Bounds keep the frame's size with the origin at zero.
  EXPECT_EQ(objc::send<CGRect()>(view, "bounds"_sel), CGRectMake(0, 0, 200, 100));
  // 1.5 is above the upper limit, so alpha reads back as 1.0.
  objc::send<void(double)>(view, "setAlpha:"_sel, 1.5);
  EXPECT_EQ(view->alpha(), 1.0);
}

TEST(UIView, HoldsItsSubviewsWhichKnowItWeakly) {
  auto parent = objc::make<UIView>();
  objc::Weak<UIView> child;
  {
    auto first = objc::make<UIView>();
    auto second = objc::make<UIView>();
    parent->addSubview(first.get());
    parent->addSubview(second.get());
    child = first;
    EXPECT_EQ(first->superview(), parent);
    // Adding an existing subview again moves it to the end without duplicating it, so the count
    // stays 2.
    parent->addSubview(first.get());  // to the top again
    ASSERT_EQ(parent->subviews().size(), 2u);
    EXPECT_EQ(parent->subviews().back(), first);
    auto array = objc::send<objc::Strong<NSArray>()>(parent, "subviews"_sel);
    EXPECT_EQ(array->count(), 2u);
  }
  auto kept = child.lock();
  ASSERT_TRUE(kept);
  // Freeing the parent leaves the child alive through `kept`, and its weak superview link becomes
  // null.
  parent = nullptr;
  EXPECT_FALSE(kept->superview());
}

TEST(UIView, MovingASubviewTakesItFromItsOldSuperview) {
  auto from = objc::make<UIView>();
  auto to = objc::make<UIView>();
  objc::Weak<UIView> moved;
  {
    auto view = objc::make<UIView>();
    moved = view;
    from->addSubview(view.get());
  }
  // Adding the view to a new parent removes it from the old one.
  to->addSubview(moved.lock().get());
  EXPECT_TRUE(from->subviews().empty());
  EXPECT_EQ(moved.lock()->superview(), to);

  moved.lock()->removeFromSuperview();
  EXPECT_TRUE(to->subviews().empty());
  // Removing it from its superview dropped the only strong reference, so the weak handle is empty.
  EXPECT_FALSE(moved.lock()) << "the superview held the last reference";
}

TEST(UIViewDeathTest, AViewCannotContainItsOwnAncestor) {
  auto outer = objc::make<UIView>();
  auto inner = objc::make<UIView>();
  outer->addSubview(inner.get());
  // Adding an ancestor as a subview aborts with this message instead of forming a cycle.
  EXPECT_DEATH(inner->addSubview(outer.get()), "cannot be added inside itself");
}

TEST(UIView, HoldsItsRecognizersWhichKnowItWeakly) {
  auto first = objc::make<UIView>();
  auto second = objc::make<UIView>();
  objc::Weak<UILongPressGestureRecognizer> weak;
  {
    auto recognizer = objc::make<UILongPressGestureRecognizer>(nullptr, "handle:"_sel);
    weak = recognizer;
    first->addGestureRecognizer(recognizer.get());
    EXPECT_EQ(recognizer->view(), first);
    // Attaching the recognizer to a second view detaches it from the first.
    second->addGestureRecognizer(recognizer.get());
    EXPECT_TRUE(first->gestureRecognizers().empty());
    EXPECT_EQ(objc::send<objc::Strong<NSArray>()>(second, "gestureRecognizers"_sel)->count(), 1u);
  }
  auto recognizer = weak.lock();
  ASSERT_TRUE(recognizer);
  EXPECT_EQ(recognizer->view(), second);
  // The recognizer refers to its view weakly, so freeing the view leaves it with none.
  second = nullptr;
  EXPECT_FALSE(recognizer->view());
}

TEST(UIView, HasOneLayerMadeOnFirstUseThatGoesWithIt) {
  auto view = objc::make<UIView>();
  auto layer = objc::send<objc::Strong<CALayer>()>(view, "layer"_sel);
  ASSERT_TRUE(layer);
  EXPECT_STREQ(layer->className(), "CALayer");
  EXPECT_EQ(view->layer(), layer);
  // The view keeps its layer alive after the test's reference is dropped, and the layer goes away
  // with the view.
  objc::Weak<CALayer> weak = layer;
  layer = nullptr;
  EXPECT_TRUE(weak.lock());
  view = nullptr;
  EXPECT_FALSE(weak.lock());
}

TEST(UIView, UseFromAnotherThreadIsCountedAsAViolation) {
  device::EventRecorder events;
  auto view = objc::make<UIView>();
  std::size_t before = device::mainThreadViolations();
  // The call from another thread adds one violation and records one event naming the method; the
  // thread is joined before the count is checked.
  std::thread([&] { view->setHidden(true); }).join();
  EXPECT_EQ(device::mainThreadViolations(), before + 1);
  EXPECT_EQ(events.texts("main-thread-violation"), std::vector<std::string>{"UIView::setHidden"});
  // The same call on the main thread adds no violation.
  view->setHidden(false);
  EXPECT_EQ(device::mainThreadViolations(), before + 1);
}

}  // namespace
