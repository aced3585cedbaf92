#pragma once
// Manages a view, and presents other controllers over its own.
//
//   auto view = controller->view();       // loads the view on first use
//   root->presentViewController(sheet.get(), true, nullptr);
//   root->dismissViewControllerAnimated(true, [] { /* once it has gone */ });
//
// Loading: the first `view` sends loadView through the runtime (by default
// it makes a plain full-screen UIView), then viewDidLoad, once for that view.
// A subclass overrides either by registering its own method.
//
// Presenting:
//   1. A controller presents at most one other. Presenting from a controller
//      that is already presenting logs one line, "Attempt to present <X> on
//      <Y> which is already presenting <Z>" (controllers written as
//      "<ClassName: 0xADDR>"), and nothing is presented; no completion runs.
//   2. The presenter holds the presented controller strongly; the presented
//      knows its presenter weakly.
//   3. Presentation changes presentedViewController/presentingViewController
//      at once, emits "present: <ClassName>", loads the presented view and
//      sends it viewWillAppear: through the runtime.
//   4. dismissViewControllerAnimated:completion: sent to a presenting
//      controller dismisses what it presented (and whatever that presents in
//      turn); sent to one that presents nothing but was presented, it is
//      forwarded through the runtime to its presenter; otherwise nothing
//      happens and the completion does not run. Dismissal clears the links at
//      once and emits "dismiss: <ClassName>" for each controller that goes.
//   5. The transition itself is cosmetic: an animated one finishes after
//      kTransitionDuration on the main run loop's clock, an unanimated one at
//      the next turn. It holds both controllers until it finishes, and then
//      runs the completion, if any (an empty block is none). Until then the
//      controller coming in answers isBeingPresented, and each one going
//      isBeingDismissed, with true.
//
// Navigation item: made on first use and the same object at every call
// ("navigationItem"); the controller holds it. Its title follows the
// controller's title.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIView.h"

#include "platform/foundation/NSString.h"

#include "platform/objc/Block.h"

#include <vector>

class UIViewController : public UIResponder {
  OBJC_CLASS(UIViewController);

  static constexpr double kTransitionDuration = 0.3;

  UIViewController() = default;

  objc::Strong<UIView> view();
  void setView(UIView* view);
  bool isViewLoaded() const;
  void loadView();
  void viewDidLoad();
  void viewWillAppear(bool animated);

  void presentViewController(UIViewController* controller, bool animated, objc::Block<void()> completion);
  void dismissViewControllerAnimated(bool animated, objc::Block<void()> completion);
  objc::Strong<UIViewController> presentedViewController() const;
  objc::Strong<UIViewController> presentingViewController() const;
  bool isBeingPresented() const;
  bool isBeingDismissed() const;

  objc::Strong<NSString> title() const;
  void setTitle(NSString* title);
  objc::Strong<UINavigationItem> navigationItem();

 private:
  friend class UIAlertController;
  // Takes down what this controller presents, however it was asked.
  void dismissPresented(bool animated, objc::Block<void()> completion);
  enum class Moving { In, Out };
  // Marks `moving` as coming in or going out until the transition finishes.
  static void runTransition(bool animated, Moving direction, std::vector<objc::Strong<UIViewController>> moving,
                            objc::Strong<UIViewController> presenter, objc::Block<void()> completion);

  objc::Strong<UIView> view_;
  objc::Strong<UIViewController> presented_;
  objc::Weak<UIViewController> presenting_;
  int comingIn_ = 0;  // transitions under way, so that one finishing early clears nothing
  int goingOut_ = 0;
  objc::Strong<NSString> title_;
  objc::Strong<UINavigationItem> navigationItem_;
};
