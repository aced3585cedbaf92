/*
 * A long-press recognizer built on the base class's runtime touch methods. A touch down records
 * its start point and schedules pressHeld on the main run loop; when that timer fires, the press
 * is marked recognized and set to Began. Before then, moving beyond the allowable distance or
 * lifting the finger fails the press. After it, each move sends Changed and the lift sends Ended.
 * reset cancels any pending timer and clears tracking, and every path that finishes a press goes
 * through it.
 */
#include "platform/uikit/UILongPressGestureRecognizer.h"

#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"

#include <cmath>

Class UILongPressGestureRecognizer::objcClass() {
  static Class cls =
      objc::ClassBuilder<UILongPressGestureRecognizer, UIGestureRecognizer>("UILongPressGestureRecognizer")
          .method<&UILongPressGestureRecognizer::minimumPressDuration>("minimumPressDuration")
          .method<&UILongPressGestureRecognizer::setMinimumPressDuration>("setMinimumPressDuration:")
          .method<&UILongPressGestureRecognizer::allowableMovement>("allowableMovement")
          .method<&UILongPressGestureRecognizer::setAllowableMovement>("setAllowableMovement:")
          .method<&UILongPressGestureRecognizer::touchDownAt>("touchDownAt:")
          .method<&UILongPressGestureRecognizer::touchMovedTo>("touchMovedTo:")
          .method<&UILongPressGestureRecognizer::touchUp>("touchUp")
          .method<&UILongPressGestureRecognizer::reset>("reset")
          .build();
  return cls;
}

double UILongPressGestureRecognizer::minimumPressDuration() const {
  device::checkMainThread();
  return minimumPressDuration_;
}

void UILongPressGestureRecognizer::setMinimumPressDuration(double seconds) {
  device::checkMainThread();
  // Negative values and NaN both become 0, since any comparison with NaN is false.
  minimumPressDuration_ = seconds > 0 ? seconds : 0;
}

CGFloat UILongPressGestureRecognizer::allowableMovement() const {
  device::checkMainThread();
  return allowableMovement_;
}

void UILongPressGestureRecognizer::setAllowableMovement(CGFloat points) {
  device::checkMainThread();
  // Clamped the same way as the duration, so a negative or NaN distance becomes 0.
  allowableMovement_ = points > 0 ? points : 0;
}

void UILongPressGestureRecognizer::touchDownAt(CGPoint point) {
  if (tracking_) return;
  tracking_ = true;
  recognized_ = false;
  start_ = point;
  // The timer does not keep the recognizer alive: one that goes away mid-press recognizes nothing.
  timer_ = device::RunLoop::main().schedule(minimumPressDuration_, [weak = objc::Weak<UILongPressGestureRecognizer>(this)] {
    if (auto self = weak.lock()) self->pressHeld();
  });
}

void UILongPressGestureRecognizer::pressHeld() {
  // Cleared first, so that a later reset does not try to cancel a timer that has already fired.
  timer_ = 0;
  if (!tracking_ || recognized_) return;
  recognized_ = true;
  setState(UIGestureRecognizerStateBegan);
}

void UILongPressGestureRecognizer::touchMovedTo(CGPoint point) {
  if (!tracking_) return;
  if (recognized_) {
    setState(UIGestureRecognizerStateChanged);
  } else if (std::hypot(point.x - start_.x, point.y - start_.y) > allowableMovement_) {
    // reset runs before Failed is reported, so the timer is cancelled and tracking has stopped
    // before the state changes.
    reset();
    setState(UIGestureRecognizerStateFailed);
  }
}

void UILongPressGestureRecognizer::touchUp() {
  if (!tracking_) return;
  bool wasRecognized = recognized_;
  // The recognized flag is read before reset clears it; this decides between Ended and Failed.
  reset();
  setState(wasRecognized ? UIGestureRecognizerStateEnded : UIGestureRecognizerStateFailed);
}

void UILongPressGestureRecognizer::reset() {
  if (timer_ != 0) device::RunLoop::main().cancel(timer_);
  timer_ = 0;
  tracking_ = false;
  recognized_ = false;
}
