#pragma once
// One button of an alert controller: a title, a style and a handler.
//
// The action holds its handler (and whatever the handler captured) for as
// long as the action lives; the alert controller holds its actions. The
// handler runs on the main thread, with the action, when the user picks it
// (UIAlertController::pickAction).
//
// Registered with the runtime only on a device that has alert controllers
// (see uikit::startApplication).
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/foundation/NSString.h"
#include "platform/objc/Block.h"
#include "platform/objc/Object.h"

enum UIAlertActionStyle : long {
  UIAlertActionStyleDefault = 0,
  UIAlertActionStyleCancel = 1,
  UIAlertActionStyleDestructive = 2,
};

class UIAlertAction : public NSObject {
  OBJC_CLASS(UIAlertAction);

  using Handler = objc::Block<void(UIAlertAction*)>;

  UIAlertAction(objc::Strong<NSString> title, long style, Handler handler);

  static objc::Strong<UIAlertAction> actionWithTitle(NSString* title, long style, Handler handler);

  objc::Strong<NSString> title() const;
  long style() const;

 private:
  friend class UIAlertController;
  void runHandler();

  objc::Strong<NSString> title_;
  long style_;
  Handler handler_;
};
