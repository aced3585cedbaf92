#pragma once
// A view that shows one text. The text is set and read through the runtime
// ("setText:", "text"), so subclasses and hooks see every change; it may be
// none.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIView.h"

#include "platform/foundation/NSString.h"

class UILabel : public UIView {
  OBJC_CLASS(UILabel);

  UILabel() = default;
  explicit UILabel(CGRect frame) : UIView(frame) {}

  objc::Strong<NSString> text() const;
  void setText(NSString* text);

 private:
  objc::Strong<NSString> text_;
};
