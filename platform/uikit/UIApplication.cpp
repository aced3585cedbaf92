#include "platform/uikit/UIApplication.h"

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIScreen.h"

#include "platform/device/Conditions.h"
#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UIApplication::objcClass() {
  static Class cls = objc::ClassBuilder<UIApplication, UIResponder>("UIApplication")
                         .classMethod<&UIApplication::sharedApplication>("sharedApplication")
                         .method<&UIApplication::keyWindow>("keyWindow")
                         .build();
  return cls;
}

UIApplication::UIApplication() : keyWindow_(objc::make<UIWindow>(UIScreen::mainScreen()->bounds())) {}

objc::Strong<UIApplication> UIApplication::sharedApplication() {
  device::checkMainThread("+[UIApplication sharedApplication]");
  static const objc::Strong<UIApplication> application = objc::make<UIApplication>();
  return application;
}

objc::Strong<UIWindow> UIApplication::keyWindow() const {
  device::checkMainThread("-[UIApplication keyWindow]");
  return keyWindow_;
}

namespace uikit {

void startApplication() {
  device::checkMainThread("uikit::startApplication");
  if (device::conditions().hasAlertController()) {
    UIAlertController::objcClass();
    UIAlertAction::objcClass();
  }
  UIApplication::sharedApplication();
}

}  // namespace uikit
