/*
 * Keeps the view tree, geometry, layer and gesture recognizers, and registers them with the
 * runtime. Adding a subview or recognizer first detaches it from its old owner, then stores a
 * strong reference here and a weak back link there. Simulated touches copy the recognizer list
 * first, so actions may change it during delivery.
 */
#include "platform/uikit/UIView.h"

#include "platform/device/MainThread.h"
#include "platform/foundation/NSArray.h"
#include "platform/objc/ClassBuilder.h"

#include <algorithm>

Class UIView::objcClass() {
  // Built once, on first call; "subviews" and "gestureRecognizers" map to methods that return new
  // NSArray copies rather than the internal vectors.
  static Class cls = objc::ClassBuilder<UIView, UIResponder>("UIView")
                         .method<&UIView::addSubview>("addSubview:")
                         .method<&UIView::removeFromSuperview>("removeFromSuperview")
                         .method<&UIView::subviewArray>("subviews")
                         .method<&UIView::superview>("superview")
                         .method<&UIView::frame>("frame")
                         .method<&UIView::setFrame>("setFrame:")
                         .method<&UIView::bounds>("bounds")
                         .method<&UIView::alpha>("alpha")
                         .method<&UIView::setAlpha>("setAlpha:")
                         .method<&UIView::isHidden>("isHidden")
                         .method<&UIView::setHidden>("setHidden:")
                         .method<&UIView::contentMode>("contentMode")
                         .method<&UIView::setContentMode>("setContentMode:")
                         .method<&UIView::layer>("layer")
                         .classMethod<&UIView::appearanceWhenContainedIn>("appearanceWhenContainedIn:")
                         .method<&UIView::addGestureRecognizer>("addGestureRecognizer:")
                         .method<&UIView::removeGestureRecognizer>("removeGestureRecognizer:")
                         .method<&UIView::gestureRecognizerArray>("gestureRecognizers")
                         .build();
  return cls;
}

namespace {

template <class T>
objc::Strong<NSArray> arrayOf(const std::vector<objc::Strong<T>>& items) {
  // Each strong element is converted to a strong NSObject reference in a new vector, which becomes
  // the array's contents.
  return objc::make<NSArray>(std::vector<objc::Strong<NSObject>>(items.begin(), items.end()));
}

}  // namespace

void UIView::addSubview(UIView* view) {
  device::checkMainThread();
  if (!view) return;
  // Walks from this view up through each live superview; adding any of them, this view included,
  // would make a cycle. For example, adding a view's own superview to it is fatal.
  for (objc::Strong<UIView> ancestor(this); ancestor; ancestor = ancestor->superview_.lock()) {
    if (ancestor.get() == view) objc::fatal("-[UIView addSubview:]: a %s cannot be added inside itself", view->className());
  }
  objc::Strong<UIView> keep(view);  // its old superview may hold the only other reference
  // Re-adding a view already under this view removes it and appends it again, so it becomes the
  // topmost subview.
  if (auto old = view->superview_.lock()) old->detachSubview(view);
  subviews_.push_back(keep);
  // The back link is weak, so a subview never keeps its superview alive.
  view->superview_ = this;
}

void UIView::removeFromSuperview() {
  device::checkMainThread();
  objc::Strong<UIView> keep(this);  // released last, after the superview lets go
  if (auto superview = superview_.lock()) superview->detachSubview(this);
  // Cleared even when the superview has already gone, so superview() then reports none.
  superview_ = nullptr;
}

void UIView::detachSubview(UIView* view) {
  // Removes only the first entry for `view`; a view not in the list leaves the list unchanged.
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == view; });
  if (it != subviews_.end()) subviews_.erase(it);
}

const std::vector<objc::Strong<UIView>>& UIView::subviews() const {
  device::checkMainThread();
  return subviews_;
}

objc::Strong<NSArray> UIView::subviewArray() const { return arrayOf(subviews()); }

objc::Strong<UIView> UIView::superview() const {
  device::checkMainThread();
  return superview_.lock();
}

CGRect UIView::frame() const {
  device::checkMainThread();
  return frame_;
}

void UIView::setFrame(CGRect frame) {
  device::checkMainThread();
  frame_ = frame;
}

CGRect UIView::bounds() const {
  device::checkMainThread();
  // Only the size is kept: a frame of (20, 40, 100, 50) gives bounds (0, 0, 100, 50).
  return CGRect{CGPoint{}, frame_.size};
}

double UIView::alpha() const {
  device::checkMainThread();
  return alpha_;
}

void UIView::setAlpha(double alpha) {
  device::checkMainThread();
  // Values outside 0 to 1 are pinned: 1.5 becomes 1.0 and -0.2 becomes 0.0.
  alpha_ = std::clamp(alpha, 0.0, 1.0);
}

bool UIView::isHidden() const {
  device::checkMainThread();
  return hidden_;
}

void UIView::setHidden(bool hidden) {
  device::checkMainThread();
  hidden_ = hidden;
}

long UIView::contentMode() const {
  device::checkMainThread();
  return contentMode_;
}

void UIView::setContentMode(long mode) {
  device::checkMainThread();
  contentMode_ = mode;
}

objc::Strong<CALayer> UIView::layer() {
  device::checkMainThread();
  // Made on first request and kept, so every later call returns the same layer.
  if (!layer_) layer_ = objc::make<CALayer>();
  return layer_;
}

// The proxy registry checks the thread.
objc::Strong<UIAppearance> UIView::appearanceWhenContainedIn(Class viewClass, Class containerClass) {
  return UIAppearance::proxyFor(viewClass, containerClass);
}

void UIView::addGestureRecognizer(UIGestureRecognizer* recognizer) {
  device::checkMainThread();
  // A null recognizer is ignored.
  if (!recognizer) return;
  objc::Strong<UIGestureRecognizer> keep(recognizer);
  if (auto old = recognizer->view_.lock()) {
    // Adding a recognizer already on this view changes nothing, so it never appears twice in the
    // list.
    if (old.get() == this) return;
    old->removeGestureRecognizer(recognizer);
  }
  gestureRecognizers_.push_back(keep);
  // Sets the recognizer's weak link to this view, after the strong entry is in place.
  recognizer->attachTo(this);
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* recognizer) {
  device::checkMainThread();
  auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [&](const auto& r) { return r.get() == recognizer; });
  // A recognizer not attached here is ignored, and its view link stays as it was.
  if (it == gestureRecognizers_.end()) return;
  // Held past the erase, which drops the list's reference, so attachTo(nullptr) still runs on a
  // live recognizer.
  objc::Strong<UIGestureRecognizer> keep = *it;
  gestureRecognizers_.erase(it);
  keep->attachTo(nullptr);
}

const std::vector<objc::Strong<UIGestureRecognizer>>& UIView::gestureRecognizers() const {
  device::checkMainThread();
  return gestureRecognizers_;
}

objc::Strong<NSArray> UIView::gestureRecognizerArray() const { return arrayOf(gestureRecognizers()); }

// Each touch goes to the recognizers attached when it arrived; an action may
// change the list, or let go of this view, while they run.
void UIView::touchDown(CGPoint point) {
  device::checkMainThread();
  // Keeps this view alive even if a recognizer's action removes the last other reference to it
  // during delivery.
  objc::Strong<UIView> keep(this);
  for (auto recognizer : std::vector(gestureRecognizers_)) recognizer->deliverTouchDown(point);
}

void UIView::touchMove(CGPoint point) {
  device::checkMainThread();
  objc::Strong<UIView> keep(this);
  for (auto recognizer : std::vector(gestureRecognizers_)) recognizer->deliverTouchMove(point);
}

void UIView::touchUp() {
  device::checkMainThread();
  objc::Strong<UIView> keep(this);
  for (auto recognizer : std::vector(gestureRecognizers_)) recognizer->deliverTouchUp();
}
