/*
 * Loads the controller's view on demand and runs presentation and dismissal between controllers.
 * Loading sends loadView and then viewDidLoad through the runtime, so methods registered by a
 * subclass run in their place. Presenting links the two controllers at once. runTransition then
 * marks the moving controllers and schedules a one-shot block on the main run loop; the block
 * clears the marks and runs the completion. Dismissal collects the whole presented chain before it
 * starts one transition for it.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/uikit/UIScreen.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

using namespace objc::literals;

Class UIViewController::objcClass() {
  // Built once, on first call; the selectors registered here are the ones view(),
  // presentViewController and dismissal send through the runtime.
  static Class cls =
      objc::ClassBuilder<UIViewController, UIResponder>("UIViewController")
          .method<&UIViewController::view>("view")
          .method<&UIViewController::setView>("setView:")
          .method<&UIViewController::isViewLoaded>("isViewLoaded")
          .method<&UIViewController::loadView>("loadView")
          .method<&UIViewController::viewDidLoad>("viewDidLoad")
          .method<&UIViewController::viewWillAppear>("viewWillAppear:")
          .method<&UIViewController::presentViewController>("presentViewController:animated:completion:")
          .method<&UIViewController::dismissViewControllerAnimated>("dismissViewControllerAnimated:completion:")
          .method<&UIViewController::presentedViewController>("presentedViewController")
          .method<&UIViewController::presentingViewController>("presentingViewController")
          .method<&UIViewController::isBeingPresented>("isBeingPresented")
          .method<&UIViewController::isBeingDismissed>("isBeingDismissed")
          .method<&UIViewController::title>("title")
          .method<&UIViewController::setTitle>("setTitle:")
          .method<&UIViewController::navigationItem>("navigationItem")
          .build();
  return cls;
}

objc::Strong<UIView> UIViewController::view() {
  device::checkMainThread();
  if (view_) return view_;
  // Sent through the runtime rather than called directly, so a subclass's registered loadView
  // takes effect.
  objc::send<void()>(this, "loadView"_sel);
  if (!view_) objc::fatal("-[%s loadView] did not set a view", className());
  // viewDidLoad may ask for the view again; it is already in place.
  objc::Strong<UIView> loaded = view_;
  objc::send<void()>(this, "viewDidLoad"_sel);
  // `loaded` is the view that loadView set; holding it keeps that view alive through viewDidLoad,
  // and it is what this call returns.
  return loaded;
}

void UIViewController::setView(UIView* view) {
  device::checkMainThread();
  // Setting nil means the next view() call loads a new view, since view() only loads while view_
  // is empty.
  view_ = objc::retain(view);
}

bool UIViewController::isViewLoaded() const {
  device::checkMainThread();
  return view_ != nullptr;
}

void UIViewController::loadView() {
  device::checkMainThread();
  // The default view is full-screen: it takes the main screen's bounds as its frame.
  view_ = objc::make<UIView>(UIScreen::mainScreen()->bounds());
}

void UIViewController::viewDidLoad() { device::checkMainThread(); }

void UIViewController::viewWillAppear(bool) { device::checkMainThread(); }

void UIViewController::presentViewController(UIViewController* controller, bool animated,
                                             objc::Block<void()> completion) {
  device::checkMainThread();
  if (!controller) {
    device::logLine("Application tried to present a nil view controller on " + describe(self()));
    return;
  }
  if (presented_) {
    device::logLine("Attempt to present " + describe(controller->self()) + " on " + describe(self()) +
                    " which is already presenting " + describe(presented_->self()));
    return;
  }
  // Refused when the controller is this one or is already presented by some controller, since a
  // controller has at most one presenter.
  if (controller == this || controller->presenting_.lock()) {
    device::logLine("Application tried to present an active controller " + describe(controller->self()));
    return;
  }
  // This controller is held until the transition finishes, as its presenter.
  objc::Strong<UIViewController> keep(this);
  presented_ = objc::retain(controller);
  controller->presenting_ = this;
  device::emit("present", controller->className());
  // The presented view is loaded before viewWillAppear: is sent, so that method can rely on it.
  controller->view();
  objc::send<void(bool)>(controller, "viewWillAppear:"_sel, animated);
  // The controller coming in is the only one marked for this transition.
  runTransition(animated, Moving::In, {presented_}, std::move(keep), std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(bool animated, objc::Block<void()> completion) {
  device::checkMainThread();
  if (presented_) {
    dismissPresented(animated, std::move(completion));
  } else if (auto presenter = presenting_.lock()) {
    // Forwarded through the runtime so the presenter's registered dismiss method handles it; with
    // neither link the call does nothing and the completion is dropped.
    objc::send<void(bool, objc::Block<void()>)>(presenter, "dismissViewControllerAnimated:completion:"_sel, animated,
                                                std::move(completion));
  }
}

void UIViewController::dismissPresented(bool animated, objc::Block<void()> completion) {
  std::vector<objc::Strong<UIViewController>> leaving;
  // Follows the chain of presentations: if A presents B and B presents C, dismissing from A
  // collects [B, C] and clears each link before the transition starts.
  for (auto next = std::exchange(presented_, nullptr); next;) {
    next->presenting_ = nullptr;
    auto above = std::exchange(next->presented_, nullptr);
    leaving.push_back(std::move(next));
    next = std::move(above);
  }
  // With nothing presented there is no transition, and the completion is not run.
  if (leaving.empty()) return;
  // Emits from the top of the chain down, so for [B, C] the lines are "dismiss: C" then "dismiss:
  // B".
  for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) device::emit("dismiss", (*it)->className());
  runTransition(animated, Moving::Out, std::move(leaving), objc::Strong<UIViewController>(this),
                std::move(completion));
}

void UIViewController::runTransition(bool animated, Moving direction,
                                     std::vector<objc::Strong<UIViewController>> moving,
                                     objc::Strong<UIViewController> presenter, objc::Block<void()> completion) {
  auto mark = [direction](const std::vector<objc::Strong<UIViewController>>& controllers, int change) {
    // Adds `change` to each controller's coming-in or going-out count, according to the direction.
    for (const auto& c : controllers) (direction == Moving::In ? c->comingIn_ : c->goingOut_) += change;
  };
  mark(moving, +1);
  // The block owns the moving controllers, the presenter and the completion, so all stay alive
  // until it runs once.
  objc::OnceBlock finish([mark, moving = std::move(moving), presenter = std::move(presenter),
                          completion = std::move(completion)] {
    mark(moving, -1);
    if (completion) completion();
  });
  if (animated) {
    // An animated transition finishes kTransitionDuration (0.3 s) later on the main run loop's
    // clock.
    device::RunLoop::main().schedule(kTransitionDuration, std::move(finish));
  } else {
    // An unanimated transition still finishes on a later turn of the run loop, never inside this
    // call.
    device::RunLoop::main().post(std::move(finish));
  }
}

objc::Strong<UIViewController> UIViewController::presentedViewController() const {
  device::checkMainThread();
  return presented_;
}

objc::Strong<UIViewController> UIViewController::presentingViewController() const {
  device::checkMainThread();
  return presenting_.lock();
}

bool UIViewController::isBeingPresented() const {
  device::checkMainThread();
  // A count rather than a flag: with two overlapping transitions, the first to finish drops 2 to 1
  // and the answer stays true.
  return comingIn_ > 0;
}

bool UIViewController::isBeingDismissed() const {
  device::checkMainThread();
  return goingOut_ > 0;
}

objc::Strong<NSString> UIViewController::title() const {
  device::checkMainThread();
  return title_;
}

void UIViewController::setTitle(NSString* title) {
  device::checkMainThread();
  title_ = objc::retain(title);
  // The navigation item's title is updated only if the item exists; otherwise it takes the title
  // when navigationItem() first makes it.
  if (navigationItem_) navigationItem_->setTitle(title);
}

objc::Strong<UINavigationItem> UIViewController::navigationItem() {
  device::checkMainThread();
  if (!navigationItem_) navigationItem_ = objc::make<UINavigationItem>(title_);
  return navigationItem_;
}
