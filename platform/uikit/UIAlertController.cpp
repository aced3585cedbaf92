/*
 * Implements the alert controller. It keeps a message, a style and a retained list of actions, and
 * the title is the view controller's own. Presenting it triggers viewWillAppear:, which calls the
 * superclass and then emits an event describing the alert. pickAction dismisses the alert from its
 * presenter and then runs the chosen action's handler.
 */
#include "platform/uikit/UIAlertController.h"

#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include <algorithm>

using namespace objc::literals;

Class UIAlertController::objcClass() {
  // The runtime selector "actions" maps to actionArray, so messages get an NSArray while C++
  // callers use the vector.
  static Class cls =
      objc::ClassBuilder<UIAlertController, UIViewController>("UIAlertController")
          .classMethod<&UIAlertController::alertControllerWithTitle>("alertControllerWithTitle:message:preferredStyle:")
          .method<&UIAlertController::addAction>("addAction:")
          .method<&UIAlertController::actionArray>("actions")
          .method<&UIAlertController::message>("message")
          .method<&UIAlertController::preferredStyle>("preferredStyle")
          .method<&UIAlertController::viewWillAppear>("viewWillAppear:")
          .build();
  return cls;
}

UIAlertController::UIAlertController(objc::Strong<NSString> message, long preferredStyle)
    : message_(std::move(message)), preferredStyle_(preferredStyle) {}

objc::Strong<UIAlertController> UIAlertController::alertControllerWithTitle(NSString* title, NSString* message,
                                                                            long preferredStyle) {
  device::checkMainThread();
  auto alert = objc::make<UIAlertController>(objc::retain(message), preferredStyle);
  alert->setTitle(title);
  return alert;
}

void UIAlertController::addAction(UIAlertAction* action) {
  device::checkMainThread();
  // A null action is ignored, and the same action added twice appears twice.
  if (action) actions_.push_back(objc::retain(action));
}

const std::vector<objc::Strong<UIAlertAction>>& UIAlertController::actions() const {
  device::checkMainThread();
  return actions_;
}

objc::Strong<NSArray> UIAlertController::actionArray() const {
  // A new array is made at each call from the actions as they are at that moment.
  return objc::make<NSArray>(std::vector<objc::Strong<NSObject>>(actions().begin(), actions().end()));
}

objc::Strong<NSString> UIAlertController::message() const {
  device::checkMainThread();
  return message_;
}

long UIAlertController::preferredStyle() const {
  device::checkMainThread();
  return preferredStyle_;
}

bool UIAlertController::pickAction(UIAlertAction* action) {
  device::checkMainThread();
  // The action is found by identity, not by title, so an action belonging to another alert is
  // refused.
  auto it = std::find_if(actions_.begin(), actions_.end(), [&](const auto& a) { return a.get() == action; });
  if (it == actions_.end()) return false;
  // The dismissal may let go of the alert, and with it the action and its handler.
  objc::Strong<UIAlertController> keep(this);
  // The picked action is held across the dismissal so that its handler still exists when it runs.
  objc::Strong<UIAlertAction> picked = *it;
  // An alert that is not presented skips the dismissal but still runs the handler.
  if (auto presenter = presentingViewController()) presenter->dismissPresented(true, nullptr);
  picked->runHandler();
  return true;
}

bool UIAlertController::pickAction(std::string_view title) {
  device::checkMainThread();
  for (const auto& action : actions_) {
    // Titles are compared as UTF-8; untitled actions never match, and the first match wins.
    if (action->title_ && action->title_->utf8() == title) return pickAction(action.get());
  }
  return false;
}

void UIAlertController::viewWillAppear(bool animated) {
  objc::sendSuper<void(bool)>(this, UIAlertController::objcClass(), "viewWillAppear:"_sel, animated);
  // Any style other than UIAlertControllerStyleAlert, unknown values included, is reported as
  // "sheet".
  device::emit(preferredStyle_ == UIAlertControllerStyleAlert ? "alert" : "sheet", eventText());
}

std::string UIAlertController::eventText() const {
  std::string text;
  // Example: actions "OK" and "Cancel" with title "Saved" give "OK, Cancel | title: Saved". With
  // no actions, the title part opens the text without a separator, and an untitled action still
  // adds its comma.
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (i > 0) text += ", ";
    if (actions_[i]->title_) text += actions_[i]->title_->utf8();
  }
  auto append = [&](const char* label, const std::string& value) {
    text += (text.empty() ? "" : " | ") + std::string(label) + value;
  };
  if (auto name = title()) append("title: ", name->utf8());
  if (message_) append("message: ", message_->utf8());
  return text;
}
