/*
 * Shows the root view controller's view inside the window. Changing the root removes the old
 * root's view, if it was loaded. It then loads the new view, sizes it to the window's bounds and
 * adds it as the topmost subview.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UIWindow::objcClass() {
  static Class cls = objc::ClassBuilder<UIWindow, UIView>("UIWindow")
                         .method<&UIWindow::rootViewController>("rootViewController")
                         .method<&UIWindow::setRootViewController>("setRootViewController:")
                         .build();
  return cls;
}

objc::Strong<UIViewController> UIWindow::rootViewController() const {
  device::checkMainThread();
  return rootViewController_;
}

void UIWindow::setRootViewController(UIViewController* controller) {
  device::checkMainThread();
  // Setting the same controller again does nothing, so its view is not removed and added back.
  if (rootViewController_.get() == controller) return;
  // The old root's view is removed only if it was loaded, so replacing a root never loads a view
  // only to remove it.
  if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->view()->removeFromSuperview();
  rootViewController_ = objc::retain(controller);
  // With a nil controller the window is left without a root view.
  if (!controller) return;
  auto view = controller->view();
  // The view fills the window: a window frame of (0, 0, 375, 667) gives the view a frame of (0, 0,
  // 375, 667).
  view->setFrame(bounds());
  addSubview(view.get());
}
