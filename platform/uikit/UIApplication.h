#pragma once
// The running application: one per process, with one key window.
//
//   device::setRoot(root);                    // first the device and the process
//   device::setProcess(identity);
//   uikit::startApplication();                // then UIKit, before any library loads
//   auto window = UIApplication::sharedApplication()->keyWindow();
//   window->setRootViewController(root.get());
//
// Start-up registers the classes that only some systems have (UIAlertController
// and UIAlertAction, from system version 8.0; the private label class
// UITableViewLabel) with the runtime, and only when the device's conditions
// say the system has them, so that a look-up by name finds them exactly then.
// Their C++ classes exist regardless. UISwitch is registered always.
//
// Opening URLs in other applications:
//   canOpenURL: is true when an installed application (see device::Conditions)
//   declares the URL's scheme, taken in lower case (applications declare
//   theirs in lower case); the browser takes http and https. openURL: hands the URL to that application, which
//   the device shows as the event "open-url: <the URL's text>", and is true;
//   when no application takes the URL it is false and nothing is emitted.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"

class NSURL;

class UIApplication : public UIResponder {
  OBJC_CLASS(UIApplication);

  UIApplication();

  static objc::Strong<UIApplication> sharedApplication();
  // A full-screen window, made with the application.
  objc::Strong<UIWindow> keyWindow() const;

  bool canOpenURL(NSURL* url) const;
  bool openURL(NSURL* url);

 private:
  objc::Strong<UIWindow> keyWindow_;
};

namespace uikit {

void startApplication();

}  // namespace uikit
