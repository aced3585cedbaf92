/*
 * Registers UIAlertAction with the runtime and implements its constructor, its main-thread getters
 * and the handler call that the alert controller makes when an action is picked.
 */
#include "platform/uikit/UIAlertAction.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UIAlertAction::objcClass() {
  // The class is built once, on the first call, and kept in the static.
  static Class cls = objc::ClassBuilder<UIAlertAction, NSObject>("UIAlertAction")
                         .classMethod<&UIAlertAction::actionWithTitle>("actionWithTitle:style:handler:")
                         .method<&UIAlertAction::title>("title")
                         .method<&UIAlertAction::style>("style")
                         .build();
  return cls;
}

UIAlertAction::UIAlertAction(objc::Strong<NSString> title, long style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

objc::Strong<UIAlertAction> UIAlertAction::actionWithTitle(NSString* title, long style, Handler handler) {
  device::checkMainThread();
  // The title is held through objc::retain for as long as the action lives.
  return objc::make<UIAlertAction>(objc::retain(title), style, std::move(handler));
}

objc::Strong<NSString> UIAlertAction::title() const {
  device::checkMainThread();
  return title_;
}

long UIAlertAction::style() const {
  device::checkMainThread();
  return style_;
}

void UIAlertAction::runHandler() {
  // An empty handler means picking the action does nothing beyond the dismissal. There is no
  // thread check here; the caller, pickAction, makes it.
  if (handler_) handler_(this);
}
