/*
 * Resolves the row label's colour: a colour set on the label wins, else the appearance value for
 * "color" in the container controller's class. The controller is held weakly and locked on each
 * read.
 */
#include "platform/uikit/UITableViewLabel.h"

#include "platform/uikit/UIAppearance.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

Class UITableViewLabel::objcClass() {
  static Class cls = objc::ClassBuilder<UITableViewLabel, UILabel>("UITableViewLabel")
                         .method<&UITableViewLabel::color>("color")
                         .method<&UITableViewLabel::setColor>("setColor:")
                         .build();
  return cls;
}

objc::Strong<UIColor> UITableViewLabel::color() const {
  device::checkMainThread();
  // A colour set on the label takes priority over any appearance proxy value.
  if (color_) return color_;
  auto container = containerController_.lock();
  // If the container has gone, the lookup gets Nil as the container class rather than the class of
  // a dead controller.
  return uikit::appearanceValue(objcClassOfInstance(), container ? container->objcClassOfInstance() : Nil, "color");
}

void UITableViewLabel::setColor(UIColor* color) {
  device::checkMainThread();
  color_ = objc::retain(color);
}

objc::Strong<UIViewController> UITableViewLabel::containerController() const {
  device::checkMainThread();
  return containerController_.lock();
}

void UITableViewLabel::setContainerController(UIViewController* controller) {
  device::checkMainThread();
  containerController_ = controller;
}
