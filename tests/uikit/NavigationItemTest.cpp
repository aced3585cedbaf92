/*
 * Checks that a view controller hands out one navigation item, the same object whether reached by
 * runtime message or by the C++ accessor, and that the item keeps a strong hold on its right bar
 * button. The button stays alive until a new one replaces it or the controller goes away. A second
 * test checks that the item's title follows the controller's title when it changes.
 */
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIViewController.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"

#include <gtest/gtest.h>

using namespace objc::literals;
using namespace foundation::literals;

namespace {

using ItemSend = objc::Strong<UINavigationItem>();

TEST(UINavigationItem, IsTheControllersOwnObjectAtEveryCallAndHoldsItsRightButton) {
  auto controller = objc::make<UIViewController>();
  auto item = objc::send<ItemSend>(controller, "navigationItem"_sel);
  ASSERT_TRUE(item);
  // A second send must return the very same object, not a fresh item.
  EXPECT_EQ(objc::send<ItemSend>(controller, "navigationItem"_sel), item);
  EXPECT_FALSE(objc::send<objc::Strong<UIBarButtonItem>()>(item, "rightBarButtonItem"_sel));

  // Weak handles watch each button's lifetime without keeping it alive.
  objc::Weak<UIBarButtonItem> first;
  objc::Weak<UIBarButtonItem> second;
  {
    auto button = objc::make<UIBarButtonItem>(nullptr, UIBarButtonItemStyleBordered, nullptr, "share:"_sel);
    first = button;
    objc::send<void(UIBarButtonItem*)>(item, "setRightBarButtonItem:"_sel, button.get());
  }
  // With the test's own reference dropped, the only path keeping the first button alive is
  // controller, then item, then button.
  item = nullptr;
  ASSERT_TRUE(first.lock()) << "the item, held by the controller, holds its button";
  EXPECT_EQ(controller->navigationItem()->rightBarButtonItem(), first.lock());

  {
    auto button = objc::make<UIBarButtonItem>(nullptr, UIBarButtonItemStylePlain, nullptr, "share:"_sel);
    second = button;
    controller->navigationItem()->setRightBarButtonItem(button.get());
  }
  EXPECT_FALSE(first.lock()) << "a new right button replaces the old one";
  // Releasing the controller is expected to free its item and, with it, the second button.
  controller = nullptr;
  EXPECT_FALSE(second.lock());
}

TEST(UINavigationItem, TitleFollowsTheControllersTitle) {
  auto controller = objc::make<UIViewController>();
  controller->setTitle("Before"_ns.get());
  auto item = controller->navigationItem();
  EXPECT_EQ(objc::send<objc::Strong<NSString>()>(item, "title"_sel)->utf8(), "Before");
  // The title is changed through the runtime after the item was fetched, so the read below shows
  // the item follows the controller rather than copying its title once.
  objc::send<void(NSString*)>(controller, "setTitle:"_sel, "TessalyKlipo"_ns.get());
  EXPECT_EQ(item->title()->utf8(), "TessalyKlipo");
}

}  // namespace
