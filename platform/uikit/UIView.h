#pragma once
// A rectangle on screen, in a tree of views.
//
//   auto view = objc::make<UIView>(CGRectMake(0, 0, 375, 667));
//   view->addSubview(overlay.get());               // the view owns its subviews
//   view->addGestureRecognizer(recognizer.get());  // and its recognizers
//   view->touchDown({10, 10});                     // a simulated finger
//
// Ownership: a view holds its subviews and its gesture recognizers strongly;
// each knows its superview, or its view, weakly.
//
// Simulated touches (touchDown, touchMove, touchUp) stand for one finger on
// this view, in its own coordinates; they go to this view's recognizers, in
// the order they were added. Tests and the command-line tool use them.
//
// Every view has a layer (QuartzCore's CALayer), made on first use and the
// same at every call; animations run on it. Every view class answers the
// class method appearanceWhenContainedIn: (see UIAppearance.h).
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIResponder.h"

#include "platform/quartzcore/CALayer.h"

#include <vector>

class NSArray;

enum UIViewContentMode : long {
  UIViewContentModeScaleToFill = 0,
  UIViewContentModeScaleAspectFit = 1,
  UIViewContentModeScaleAspectFill = 2,
};

class UIView : public UIResponder {
  OBJC_CLASS(UIView);

  UIView() = default;
  explicit UIView(CGRect frame) : frame_(frame) {}

  // Adds `view` as the topmost subview, taking it from its old superview.
  void addSubview(UIView* view);
  void removeFromSuperview();
  [[nodiscard]] const std::vector<objc::Strong<UIView>>& subviews() const;  // back to front
  objc::Strong<UIView> superview() const;

  CGRect frame() const;
  void setFrame(CGRect frame);
  // The view's own coordinates: its frame's size at the origin.
  CGRect bounds() const;
  double alpha() const;
  void setAlpha(double alpha);
  bool isHidden() const;
  void setHidden(bool hidden);
  // How content is fitted to the view's bounds; stored, UIViewContentModeScaleToFill at first.
  long contentMode() const;
  void setContentMode(long mode);

  objc::Strong<CALayer> layer();

  // Sent to a view class: the proxy for that class inside `containerClass`.
  static objc::Strong<UIAppearance> appearanceWhenContainedIn(Class viewClass, Class containerClass);

  // Attaches `recognizer`, taking it from the view it was attached to before.
  void addGestureRecognizer(UIGestureRecognizer* recognizer);
  void removeGestureRecognizer(UIGestureRecognizer* recognizer);
  [[nodiscard]] const std::vector<objc::Strong<UIGestureRecognizer>>& gestureRecognizers() const;

  void touchDown(CGPoint point);
  void touchMove(CGPoint point);
  void touchUp();

 private:
  objc::Strong<NSArray> subviewArray() const;
  objc::Strong<NSArray> gestureRecognizerArray() const;
  void detachSubview(UIView* view);

  CGRect frame_;
  double alpha_ = 1.0;
  bool hidden_ = false;
  long contentMode_ = UIViewContentModeScaleToFill;
  objc::Strong<CALayer> layer_;
  std::vector<objc::Strong<UIView>> subviews_;
  objc::Weak<UIView> superview_;
  std::vector<objc::Strong<UIGestureRecognizer>> gestureRecognizers_;
};
