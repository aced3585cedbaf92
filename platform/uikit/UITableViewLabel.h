#pragma once
// The platform's private label class for the texts of table rows,
// "UITableViewLabel". It exists by that name only where the device's
// conditions say the system has it (see uikit::startApplication); the C++
// class exists regardless.
//
// Its colour is the label's own when one was set; otherwise the value that
// its appearance proxies give for "color" inside the class of the controller
// that shows it (see UIAppearance.h), or none. The container controller is
// known weakly, and set by whoever adds the label to a pane.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

class UITableViewLabel : public UILabel {
  OBJC_CLASS(UITableViewLabel);

  UITableViewLabel() = default;
  explicit UITableViewLabel(CGRect frame) : UILabel(frame) {}

  objc::Strong<UIColor> color() const;
  void setColor(UIColor* color);

  objc::Strong<UIViewController> containerController() const;
  void setContainerController(UIViewController* controller);

 private:
  objc::Strong<UIColor> color_;
  objc::Weak<UIViewController> containerController_;
};
