#include "platform/hud/ProgressHUD.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/RunLoop.h"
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

// Shown at once either way: the fade-in is not modelled.
objc::Strong<ProgressHUD> ProgressHUD::showHUDAddedTo(UIView* view, bool) {
  device::checkMainThread("+[ProgressHUD showHUDAddedTo:animated:]");
  if (!view) return nullptr;
  auto overlay = objc::make<ProgressHUD>(view->bounds());
  view->addSubview(overlay.get());
  return overlay;
}

objc::Strong<NSString> ProgressHUD::labelText() const {
  device::checkMainThread("-[ProgressHUD labelText]");
  return labelText_;
}

void ProgressHUD::setLabelText(NSString* text) {
  device::checkMainThread("-[ProgressHUD setLabelText:]");
  labelText_ = objc::retain(text);
  device::emit("overlay", text ? text->utf8() : std::string());
}

void ProgressHUD::hide(bool animated) {
  device::checkMainThread("-[ProgressHUD hide:]");
  if (gone_) return;
  if (!animated) {
    finishHiding();
    return;
  }
  if (fading_) return;
  fading_ = true;
  fadeFrom_ = alpha();
  fadeStep();
}

// Each step is a timer that holds the overlay until it has run.
void ProgressHUD::fadeStep() {
  RunLoop::main().schedule(kFadeDuration / kFadeSteps, [self = objc::Strong<ProgressHUD>(this)] {
    if (self->gone_) return;
    ++self->fadeStepsDone_;
    if (self->fadeStepsDone_ < kFadeSteps) {
      self->setAlpha(self->fadeFrom_ * (kFadeSteps - self->fadeStepsDone_) / kFadeSteps);
      self->fadeStep();
    } else {
      self->finishHiding();
    }
  });
}

void ProgressHUD::finishHiding() {
  objc::Strong<ProgressHUD> keep(this);  // the superview may hold the last other reference
  gone_ = true;
  setAlpha(0);
  removeFromSuperview();
  device::emit("overlay-hidden", labelText_ ? labelText_->utf8() : std::string());
}
