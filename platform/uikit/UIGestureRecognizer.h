#pragma once
// The base of gesture recognizers: a target and an action, an enabled flag,
// a state, and the view it is attached to.
//
// Ownership: the target is not owned (a recognizer's target is usually the
// controller whose view owns the recognizer); the view is known weakly.
//
// The action is sent through the runtime, on the main thread, with the
// recognizer as its one argument, or with none when the target's method has
// the type encoding "v@:". A target that has gone away gets nothing.
//
// Subclasses recognize touches in runtime methods that the view's simulated
// touches reach: "touchDownAt:", "touchMovedTo:" (CGPoint, in the view's
// coordinates) and "touchUp", and stop tracking in "reset". They report
// progress with setState(): Began, Changed and Ended send the action at
// once; Ended and Failed return to Possible when the finger lifts (a failed
// press at the latest with the next touch).
//
// Setting enabled to NO while a gesture is in progress (Began or Changed)
// cancels it: the state becomes Cancelled and the action is sent once more at
// the next turn of the main run loop. A disabled recognizer ignores touches.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/Geometry.h"

#include "platform/objc/Object.h"

#include <objc/runtime.h>

class UIView;

enum UIGestureRecognizerState : long {
  UIGestureRecognizerStatePossible = 0,
  UIGestureRecognizerStateBegan = 1,
  UIGestureRecognizerStateChanged = 2,
  UIGestureRecognizerStateEnded = 3,
  UIGestureRecognizerStateCancelled = 4,
  UIGestureRecognizerStateFailed = 5,
};

class UIGestureRecognizer : public NSObject {
  OBJC_CLASS(UIGestureRecognizer);

  // initWithTarget:action:
  UIGestureRecognizer(id target, SEL action);

  bool isEnabled() const;
  void setEnabled(bool enabled);
  long state() const;
  objc::Strong<UIView> view() const;

 protected:
  void setState(long state);

 private:
  friend class UIView;
  void attachTo(UIView* view);
  void deliverTouchDown(CGPoint point);
  void deliverTouchMove(CGPoint point);
  void deliverTouchUp();
  void sendAction();

  // The runtime defaults: a plain recognizer recognizes nothing.
  void touchDownAt(CGPoint point);
  void touchMovedTo(CGPoint point);
  void touchUp();
  void reset();

  objc::Weak<NSObject> target_;
  SEL action_;
  objc::Weak<UIView> view_;
  bool enabled_ = true;
  long state_ = UIGestureRecognizerStatePossible;
};
