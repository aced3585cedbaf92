#pragma once
// A button in a navigation bar: an image, a style, a target and an action.
//
//   auto share = objc::make<UIBarButtonItem>(image.get(), UIBarButtonItemStyleBordered, pane->self(), "share:"_sel);
//   controller->navigationItem()->setRightBarButtonItem(share.get());
//   share->tap();    // what a user's tap does: [pane share:share]
//
// Made as initWithImage:style:target:action: makes it. The button holds its
// image; it does not own its target, which reads as none once it has gone.
//
// A tap sends the action through the runtime, on the main thread, to the
// target with the button as its one argument, or with none when the target's
// method has the type encoding "v@:". With no target or no action a tap does
// nothing.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIImage.h"

#include "platform/objc/Object.h"

#include <objc/runtime.h>

enum UIBarButtonItemStyle : long {
  UIBarButtonItemStylePlain = 0,
  UIBarButtonItemStyleBordered = 1,
  UIBarButtonItemStyleDone = 2,
};

class UIBarButtonItem : public NSObject {
  OBJC_CLASS(UIBarButtonItem);

  // initWithImage:style:target:action:
  UIBarButtonItem(UIImage* image, long style, id target, SEL action);

  objc::Strong<UIImage> image() const;
  long style() const;
  objc::Strong<NSObject> target() const;
  // C++ only: the object bridge cannot return a selector through the runtime.
  SEL action() const;

  void tap();

 private:
  objc::Strong<UIImage> image_;
  long style_;
  objc::Weak<NSObject> target_;
  SEL action_;
};
