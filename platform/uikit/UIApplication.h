#pragma once
// The running application: one per process, with one key window.
//
//   device::setRoot(root);                    // first the device and the process
//   device::setProcess(identity);
//   uikit::startApplication();                // then UIKit, before any library loads
//   auto window = UIApplication::sharedApplication()->keyWindow();
//   window->setRootViewController(root.get());
//
// Start-up registers the classes that only newer systems have (UIAlertController
// and UIAlertAction, from system version 8.0) with the runtime, and only when
// the device's conditions say the system has them, so that a look-up by name
// finds them exactly then. Their C++ classes exist regardless.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"

class UIApplication : public UIResponder {
  OBJC_CLASS(UIApplication);

  UIApplication();

  static objc::Strong<UIApplication> sharedApplication();
  // A full-screen window, made with the application.
  objc::Strong<UIWindow> keyWindow() const;

 private:
  objc::Strong<UIWindow> keyWindow_;
};

namespace uikit {

void startApplication();

}  // namespace uikit
