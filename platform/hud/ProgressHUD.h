#pragma once
// The progress overlay: a view that covers another and shows a short text.
//
//   auto overlay = ProgressHUD::showHUDAddedTo(viewer->view().get(), true);
//   overlay->setLabelText("Downloading"_ns.get());   // event "overlay: Downloading"
//   overlay->hide(true);                             // fades, then removes itself
//
// Events:
//   overlay: TEXT          each time the label text is set (empty for none)
//   overlay-hidden: TEXT   once the overlay has left its view, with its last text
//
// Hiding, animated, fades the overlay out (alpha down to 0 in steps over
// kFadeDuration on the main run loop) and then removes it from its superview;
// unanimated, it goes at once. While the fade runs, the run loop's task holds
// the overlay, so it stays alive even when nothing else does. Hiding an
// overlay that is already fading or gone does nothing more, except that an
// unanimated hide ends a fade at once.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIView.h"

#include "platform/foundation/NSString.h"

class ProgressHUD : public UIView {
  OBJC_CLASS(ProgressHUD);

  static constexpr double kFadeDuration = 0.25;

  explicit ProgressHUD(CGRect frame) : UIView(frame) {}

  // A new overlay, added as `view`'s topmost subview over its bounds; none
  // without a view.
  static objc::Strong<ProgressHUD> showHUDAddedTo(UIView* view, bool animated);

  objc::Strong<NSString> labelText() const;
  void setLabelText(NSString* text);
  void hide(bool animated);

 private:
  static constexpr int kFadeSteps = 4;
  void fadeStep();
  void finishHiding();

  objc::Strong<NSString> labelText_;
  bool fading_ = false;
  bool gone_ = false;
  int fadeStepsDone_ = 0;
  double fadeFrom_ = 1.0;
};
