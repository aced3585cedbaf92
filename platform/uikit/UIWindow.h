#pragma once
// The view at the root of the screen, showing its root view controller's view.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

class UIWindow : public UIView {
  OBJC_CLASS(UIWindow);

  UIWindow() = default;
  explicit UIWindow(CGRect frame) : UIView(frame) {}

  objc::Strong<UIViewController> rootViewController() const;
  // Shows `controller`'s view (loading it) in place of the old root's.
  void setRootViewController(UIViewController* controller);

 private:
  objc::Strong<UIViewController> rootViewController_;
};
