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
// Showing, animated, fades the overlay in (alpha up from 0 to 1 in steps over
// kFadeDuration on the main run loop); unanimated, it is there at once.
// Hiding, animated, fades it out (alpha down to 0 the same way, from wherever
// a fade-in had got to) and then removes it from its superview; unanimated,
// it goes at once. While a fade runs, the run loop's task holds the overlay,
// so it stays alive even when nothing else does. Hiding an overlay that is
// already fading out or gone does nothing more, except that an unanimated
// hide ends a fade at once.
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
  // Fades from the current alpha to `to`; a later fade takes over from it.
  void fadeTo(double to, bool removeAtEnd);
  void fadeStep(int fade, double from, double to, int step, bool removeAtEnd);
  void finishHiding();

  objc::Strong<NSString> labelText_;
  bool hiding_ = false;
  bool gone_ = false;
  int fade_ = 0;  // the fade under way; steps of an earlier one do nothing
};
