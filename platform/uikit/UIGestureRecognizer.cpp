/*
 * The base of gesture recognizers. It keeps an enabled flag and a state, passes the view's
 * simulated touches on to runtime methods that subclasses override, and sends the target's action
 * when the state changes. UIView, as a friend, calls attachTo and the deliverTouch methods, and
 * these dispatch through the runtime so that subclass overrides run. Subclasses report through
 * setState, which sends the action for Began, Changed and Ended. Disabling during a gesture
 * cancels it through a task posted to the run loop, which sends the action once more.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/uikit/UIView.h"

#include "platform/device/MainThread.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/Action.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

using namespace objc::literals;

Class UIGestureRecognizer::objcClass() {
  static Class cls = objc::ClassBuilder<UIGestureRecognizer, NSObject>("UIGestureRecognizer")
                         .method<&UIGestureRecognizer::isEnabled>("isEnabled")
                         .method<&UIGestureRecognizer::setEnabled>("setEnabled:")
                         .method<&UIGestureRecognizer::state>("state")
                         .method<&UIGestureRecognizer::view>("view")
                         .method<&UIGestureRecognizer::touchDownAt>("touchDownAt:")
                         .method<&UIGestureRecognizer::touchMovedTo>("touchMovedTo:")
                         .method<&UIGestureRecognizer::touchUp>("touchUp")
                         .method<&UIGestureRecognizer::reset>("reset")
                         .build();
  return cls;
}

UIGestureRecognizer::UIGestureRecognizer(id target, SEL action)
    : target_(reinterpret_cast<NSObject*>(target)), action_(action) {}

bool UIGestureRecognizer::isEnabled() const {
  device::checkMainThread();
  return enabled_;
}

void UIGestureRecognizer::setEnabled(bool enabled) {
  device::checkMainThread();
  // Setting the same value again does nothing, so a reset or cancellation is never repeated.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Enabling only sets the flag and leaves the state as it is.
  if (enabled) return;
  bool inProgress = state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged;
  // Sent through the runtime so that a subclass's reset stops its own tracking and timers before
  // the state is rewritten here.
  objc::send<void()>(this, "reset"_sel);
  if (!inProgress) {
    state_ = UIGestureRecognizerStatePossible;
    return;
  }
  state_ = UIGestureRecognizerStateCancelled;
  // A new gesture that began before this turn ends supersedes the cancellation.
  device::RunLoop::main().post([self = objc::Strong<UIGestureRecognizer>(this)] {
    // The captured strong reference keeps the recognizer alive until this task runs. If the state
    // has moved on by then, the cancellation is dropped and no action is sent.
    if (self->state_ != UIGestureRecognizerStateCancelled) return;
    self->sendAction();
    self->state_ = UIGestureRecognizerStatePossible;
  });
}

long UIGestureRecognizer::state() const {
  device::checkMainThread();
  return state_;
}

objc::Strong<UIView> UIGestureRecognizer::view() const {
  device::checkMainThread();
  return view_.lock();
}

void UIGestureRecognizer::setState(long state) {
  device::checkMainThread();
  // The state is stored before the action is sent, so a target that reads state() sees the new
  // value. Possible, Cancelled and Failed are stored without sending anything.
  state_ = state;
  if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged ||
      state == UIGestureRecognizerStateEnded) {
    sendAction();
  }
}

void UIGestureRecognizer::attachTo(UIView* view) {
  objc::send<void()>(this, "reset"_sel);  // a finger on the old view no longer counts
  // The view is replaced without reporting the old gesture: the state returns to Possible and no
  // action is sent.
  view_ = view;
  state_ = UIGestureRecognizerStatePossible;
}

void UIGestureRecognizer::deliverTouchDown(CGPoint point) {
  if (!enabled_) return;
  // A gesture that ended or failed on an earlier touch is cleared here, so the new touch starts
  // from Possible; a press that failed on a move stays Failed until the lift or this touch.
  if (state_ == UIGestureRecognizerStateEnded || state_ == UIGestureRecognizerStateFailed) {
    state_ = UIGestureRecognizerStatePossible;
  }
  objc::send<void(CGPoint)>(this, "touchDownAt:"_sel, point);
}

void UIGestureRecognizer::deliverTouchMove(CGPoint point) {
  if (enabled_) objc::send<void(CGPoint)>(this, "touchMovedTo:"_sel, point);
}

void UIGestureRecognizer::deliverTouchUp() {
  if (enabled_) objc::send<void()>(this, "touchUp"_sel);
  // Runs even while the recognizer is disabled, so Ended and Failed never last beyond the lift.
  if (state_ == UIGestureRecognizerStateEnded || state_ == UIGestureRecognizerStateFailed) {
    state_ = UIGestureRecognizerStatePossible;
  }
}

void UIGestureRecognizer::sendAction() {
  // Held until the send returns, so the action can drop the last outside reference to the
  // recognizer while this call is still using it.
  objc::Strong<UIGestureRecognizer> keep(this);  // the action may let go of the recognizer
  auto target = target_.lock();
  if (!target) return;
  objc::sendAction(target.get(), action_, this);
}

// Empty defaults, registered by the class builder, so a plain recognizer answers every selector
// the view sends and recognizes nothing.
void UIGestureRecognizer::touchDownAt(CGPoint) {}
void UIGestureRecognizer::touchMovedTo(CGPoint) {}
void UIGestureRecognizer::touchUp() {}
void UIGestureRecognizer::reset() {}
