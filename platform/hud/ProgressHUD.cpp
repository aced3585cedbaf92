/*
 * Shows an overlay view over another view, reports its label to device events, and fades it in and
 * out by stepping alpha on main run-loop timers. Each fade takes a new number from fade_, so a
 * newer fade makes an older chain of steps stop at its next timer. hiding_ allows only one
 * animated hide. finishHiding sets gone_, which ends all pending steps and later hides. Every
 * entry point requires the main thread.
 */
#include "platform/hud/ProgressHUD.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/ClassBuilder.h"

Class ProgressHUD::objcClass() {
  static Class cls = objc::ClassBuilder<ProgressHUD, UIView>("ProgressHUD")
                         .classMethod<&ProgressHUD::showHUDAddedTo>("showHUDAddedTo:animated:")
                         .method<&ProgressHUD::labelText>("labelText")
                         .method<&ProgressHUD::setLabelText>("setLabelText:")
                         .method<&ProgressHUD::hide>("hide:")
                         .build();
  return cls;
}

objc::Strong<ProgressHUD> ProgressHUD::showHUDAddedTo(UIView* view, bool animated) {
  device::checkMainThread();
  if (!view) return nullptr;
  // The overlay takes the full bounds of the view it covers.
  auto overlay = objc::make<ProgressHUD>(view->bounds());
  view->addSubview(overlay.get());
  if (animated) {
    overlay->setAlpha(0);
    // An animated show starts fully transparent and fades in without removing the overlay at the
    // end.
    overlay->fadeTo(1, false);
  }
  return overlay;
}

objc::Strong<NSString> ProgressHUD::labelText() const {
  device::checkMainThread();
  return labelText_;
}

void ProgressHUD::setLabelText(NSString* text) {
  device::checkMainThread();
  labelText_ = objc::retain(text);
  // Each label change is emitted, with an empty string for nil.
  device::emit("overlay", text ? text->utf8() : std::string());
}

void ProgressHUD::hide(bool animated) {
  device::checkMainThread();
  if (gone_) return;
  if (!animated) {
    // A hide without animation ends the overlay at once, even while an animated fade is running.
    finishHiding();
    return;
  }
  if (hiding_) return;
  hiding_ = true;
  fadeTo(0, true);
}

// The fade starts from the current alpha, so it continues smoothly from wherever an interrupted
// fade stopped.
void ProgressHUD::fadeTo(double to, bool removeAtEnd) { fadeStep(++fade_, alpha(), to, 1, removeAtEnd); }

// Each step is a timer that holds the overlay until it has run.
void ProgressHUD::fadeStep(int fade, double from, double to, int step, bool removeAtEnd) {
  device::RunLoop::main().schedule(kFadeDuration / kFadeSteps, [self = objc::Strong<ProgressHUD>(this), fade, from, to,
                                                        step, removeAtEnd] {
    // A step left over from a replaced fade, or one that runs after the overlay is gone, does
    // nothing.
    if (self->gone_ || self->fade_ != fade) return;
    if (step < kFadeSteps) {
      // Step k sets alpha to from + (to − from)·k/kFadeSteps. The last step sets the exact target
      // or removes the overlay.
      self->setAlpha(from + (to - from) * step / kFadeSteps);
      self->fadeStep(fade, from, to, step + 1, removeAtEnd);
    } else if (removeAtEnd) {
      self->finishHiding();
    } else {
      self->setAlpha(to);
    }
  });
}

void ProgressHUD::finishHiding() {
  objc::Strong<ProgressHUD> keep(this);  // the superview may hold the last other reference
  gone_ = true;
  setAlpha(0);
  removeFromSuperview();
  // The hidden event reports the label the overlay had, or an empty string.
  device::emit("overlay-hidden", labelText_ ? labelText_->utf8() : std::string());
}
