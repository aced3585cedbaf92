/*
 * Makes the process's one application object and registers the UIKit classes that the device's
 * conditions call for. startApplication registers classes with the runtime, some only when the
 * conditions report them, and then makes the shared application, whose constructor builds the key
 * window from the main screen's bounds. canOpenURL: and openURL: both go through appFor, which
 * lowers the URL's scheme and asks the device's conditions for an installed application. openURL:
 * emits its event only when such an application is found.
 */
#include "platform/uikit/UIApplication.h"

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewLabel.h"

#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/ClassBuilder.h"

#include <cctype>
#include <string>

Class UIApplication::objcClass() {
  // The function-local static builds and registers the runtime class on the first call; every
  // later call returns the same Class.
  static Class cls = objc::ClassBuilder<UIApplication, UIResponder>("UIApplication")
                         .classMethod<&UIApplication::sharedApplication>("sharedApplication")
                         .method<&UIApplication::keyWindow>("keyWindow")
                         .method<&UIApplication::canOpenURL>("canOpenURL:")
                         .method<&UIApplication::openURL>("openURL:")
                         .build();
  return cls;
}

// The key window takes the main screen's bounds, so its frame is 0, 0, 375 by 667 points.
UIApplication::UIApplication() : keyWindow_(objc::make<UIWindow>(UIScreen::mainScreen()->bounds())) {}

objc::Strong<UIApplication> UIApplication::sharedApplication() {
  device::checkMainThread();
  // Made on the first call and kept for the life of the process, so each later call returns the
  // same object.
  static const objc::Strong<UIApplication> application = objc::make<UIApplication>();
  return application;
}

objc::Strong<UIWindow> UIApplication::keyWindow() const {
  device::checkMainThread();
  return keyWindow_;
}

namespace {

// The installed application that opens `url`, if any.
const device::InstalledApp* appFor(const NSURL* url) {
  if (!url) return nullptr;
  std::string scheme = url->parts().scheme;
  // A URL with no scheme matches no application.
  if (scheme.empty()) return nullptr;
  // Each byte goes through unsigned char so bytes above 127 never reach tolower as negative
  // values; "HTTPS" becomes "https".
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return device::conditions().appForScheme(scheme);
}

}  // namespace

bool UIApplication::canOpenURL(NSURL* url) const {
  device::checkMainThread();
  return appFor(url) != nullptr;
}

bool UIApplication::openURL(NSURL* url) {
  device::checkMainThread();
  // The check is repeated here rather than relying on an earlier canOpenURL: call, and url cannot
  // be null past this line because appFor returns null for a null URL.
  if (!appFor(url)) return false;
  device::emit("open-url", url->text());
  return true;
}

namespace uikit {

void startApplication() {
  device::checkMainThread();
  // Calling objcClass() is what registers a class; without the call a look-up by name does not
  // find it.
  if (device::conditions().hasAlertController()) {
    UIAlertController::objcClass();
    UIAlertAction::objcClass();
  }
  if (device::conditions().tableViewLabelClass) UITableViewLabel::objcClass();
  UISwitch::objcClass();
  // Making the shared application here builds the key window before anything asks for it.
  UIApplication::sharedApplication();
}

}  // namespace uikit
