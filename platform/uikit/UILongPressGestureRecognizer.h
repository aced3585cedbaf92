#pragma once
// Recognizes a finger held still on a view.
//
//   auto press = objc::make<UILongPressGestureRecognizer>(controller, "handleLongPress:"_sel);
//   press->setMinimumPressDuration(0.7);
//   view->addGestureRecognizer(press.get());
//
// A touch starts a timer on the main run loop for the minimum press duration
// (default 0.5 s). If the finger lifts, or moves more than the allowable
// movement (10 points) from where it came down, before the timer fires, the
// press fails and no action is sent. When the timer fires the state becomes
// Began and the action is sent; each move afterwards sends Changed, and the
// lift sends Ended. One finger at a time: a second touch down while one is
// tracked is ignored.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/device/RunLoop.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
  OBJC_CLASS(UILongPressGestureRecognizer);

  UILongPressGestureRecognizer(id target, SEL action) : UIGestureRecognizer(target, action) {}

  double minimumPressDuration() const;
  void setMinimumPressDuration(double seconds);
  CGFloat allowableMovement() const;
  void setAllowableMovement(CGFloat points);

 private:
  void touchDownAt(CGPoint point);
  void touchMovedTo(CGPoint point);
  void touchUp();
  void reset();
  void pressHeld();

  double minimumPressDuration_ = 0.5;
  CGFloat allowableMovement_ = 10;
  bool tracking_ = false;
  bool recognized_ = false;
  CGPoint start_;
  device::RunLoop::TimerId timer_ = 0;  // 0: none pending
};
