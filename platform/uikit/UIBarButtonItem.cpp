/*
 * Holds a navigation bar button's image, style, target and action, and sends the action when the
 * button is tapped. The constructor retains the image but keeps the target only weakly, so
 * target() and tap() both see none once the target has gone. tap resolves the target and sends the
 * action through objc::sendAction, with the button as the sender.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/device/MainThread.h"
#include "platform/objc/Action.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

Class UIBarButtonItem::objcClass() {
  static Class cls = objc::ClassBuilder<UIBarButtonItem, NSObject>("UIBarButtonItem")
                         .method<&UIBarButtonItem::image>("image")
                         .method<&UIBarButtonItem::style>("style")
                         .method<&UIBarButtonItem::target>("target")
                         .build();
  return cls;
}

UIBarButtonItem::UIBarButtonItem(UIImage* image, long style, id target, SEL action)
    : image_(objc::retain(image)), style_(style), target_(reinterpret_cast<NSObject*>(target)), action_(action) {
  device::checkMainThread();
}

objc::Strong<UIImage> UIBarButtonItem::image() const {
  device::checkMainThread();
  return image_;
}

long UIBarButtonItem::style() const {
  device::checkMainThread();
  return style_;
}

objc::Strong<NSObject> UIBarButtonItem::target() const {
  device::checkMainThread();
  return target_.lock();
}

SEL UIBarButtonItem::action() const {
  device::checkMainThread();
  return action_;
}

void UIBarButtonItem::tap() {
  device::checkMainThread();
  // Held until the send returns, so the action can drop the last outside reference to the button
  // while this call is still using it.
  objc::Strong<UIBarButtonItem> keep(this);  // the action may let go of the button
  auto target = target_.lock();
  if (!target || !action_) return;
  objc::sendAction(target.get(), action_, this);
}
