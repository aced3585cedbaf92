#pragma once
// An on/off switch.
//
//   auto toggle = objc::make<UISwitch>();
//   toggle->setContainerController(pane.get());   // whoever adds it to a pane
//   toggle->setOn(true);
//   toggle->onTintColor()   // its own tint, else the UISwitch appearance inside the pane's class
//
// The on-state tint is the switch's own when one was set; otherwise the value
// that UISwitch's appearance proxies give inside the class of the controller
// that shows the switch (see UIAppearance.h), or none. The container
// controller is known weakly.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

class UISwitch : public UIView {
  OBJC_CLASS(UISwitch);

  UISwitch() = default;
  explicit UISwitch(CGRect frame) : UIView(frame) {}

  bool isOn() const;
  void setOn(bool on);
  objc::Strong<UIColor> onTintColor() const;
  void setOnTintColor(UIColor* color);

  objc::Strong<UIViewController> containerController() const;
  void setContainerController(UIViewController* controller);

 private:
  bool on_ = false;
  objc::Strong<UIColor> onTintColor_;
  objc::Weak<UIViewController> containerController_;
};
