/*
 * Holds a title and a right bar button strongly and exposes both to the runtime. Each setter
 * retains the new value in place of the old one, and either value may be set to null. Holding the
 * button also keeps its image alive, because the button retains its image.
 */
#include "platform/uikit/UINavigationItem.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UINavigationItem::objcClass() {
  static Class cls = objc::ClassBuilder<UINavigationItem, NSObject>("UINavigationItem")
                         .method<&UINavigationItem::title>("title")
                         .method<&UINavigationItem::setTitle>("setTitle:")
                         .method<&UINavigationItem::rightBarButtonItem>("rightBarButtonItem")
                         .method<&UINavigationItem::setRightBarButtonItem>("setRightBarButtonItem:")
                         .build();
  return cls;
}

objc::Strong<NSString> UINavigationItem::title() const {
  device::checkMainThread();
  return title_;
}

void UINavigationItem::setTitle(NSString* title) {
  device::checkMainThread();
  title_ = objc::retain(title);
}

objc::Strong<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
  device::checkMainThread();
  return rightBarButtonItem_;
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItem* item) {
  device::checkMainThread();
  rightBarButtonItem_ = objc::retain(item);
}
