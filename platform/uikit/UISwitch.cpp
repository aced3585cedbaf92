/*
 * A switch view with an on flag, its own on-tint colour and a weakly held container controller
 * that is used for appearance look-ups. onTintColor returns the switch's own colour when one is
 * set, and otherwise asks the appearance store for a value that matches the switch's class and its
 * container's class.
 */
#include "platform/uikit/UISwitch.h"

#include "platform/uikit/UIAppearance.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UISwitch::objcClass() {
  static Class cls = objc::ClassBuilder<UISwitch, UIView>("UISwitch")
                         .method<&UISwitch::isOn>("isOn")
                         .method<&UISwitch::setOn>("setOn:")
                         .method<&UISwitch::onTintColor>("onTintColor")
                         .method<&UISwitch::setOnTintColor>("setOnTintColor:")
                         .build();
  return cls;
}

bool UISwitch::isOn() const {
  device::checkMainThread();
  return on_;
}

void UISwitch::setOn(bool on) {
  device::checkMainThread();
  on_ = on;
}

objc::Strong<UIColor> UISwitch::onTintColor() const {
  device::checkMainThread();
  // A colour set on this switch takes precedence over any appearance value.
  if (onTintColor_) return onTintColor_;
  auto container = containerController_.lock();
  // If the container controller has gone, Nil is passed and the look-up uses only the switch's own
  // runtime class.
  return uikit::appearanceValue(objcClassOfInstance(), container ? container->objcClassOfInstance() : Nil,
                                "onTintColor");
}

void UISwitch::setOnTintColor(UIColor* color) {
  device::checkMainThread();
  onTintColor_ = objc::retain(color);
}

objc::Strong<UIViewController> UISwitch::containerController() const {
  device::checkMainThread();
  return containerController_.lock();
}

void UISwitch::setContainerController(UIViewController* controller) {
  device::checkMainThread();
  // Held weakly, so the switch never keeps its controller alive.
  containerController_ = controller;
}
