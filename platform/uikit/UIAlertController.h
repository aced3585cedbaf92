#pragma once
// An alert or action sheet: a title, a message and a list of actions, shown
// by presenting it from a view controller.
//
//   auto sheet = UIAlertController::alertControllerWithTitle(nullptr, nullptr, UIAlertControllerStyleActionSheet);
//   sheet->addAction(cancel.get());
//   viewer->presentViewController(sheet.get(), true, nullptr);
//   sheet->pickAction("Cancel");        // what a user's tap does
//
// When presented it emits one event, its kind "sheet" (action sheet) or
// "alert" (alert style), its text the action titles in order, joined by
// ", ", then "title: T" and "message: M" for those it has, each part
// separated from the one before by " | ":
//   sheet: Cancel, Save GIF
//   alert: OK | title: Saved | message: The clip is in your album.
//
// Picking an action first dismisses the alert (its presenter's
// presentedViewController is cleared at once; the animation is cosmetic),
// then runs the action's handler on the main thread. The alert holds its
// actions, and they their handlers, as long as it lives.
//
// Registered with the runtime only on a device that has alert controllers
// (see uikit::startApplication).
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIViewController.h"

#include <string>
#include <string_view>
#include <vector>

class NSArray;

enum UIAlertControllerStyle : long {
  UIAlertControllerStyleActionSheet = 0,
  UIAlertControllerStyleAlert = 1,
};

class UIAlertController : public UIViewController {
  OBJC_CLASS(UIAlertController);

  UIAlertController(objc::Strong<NSString> message, long preferredStyle);

  // The title is the view controller's own `title`.
  static objc::Strong<UIAlertController> alertControllerWithTitle(NSString* title, NSString* message,
                                                                  long preferredStyle);

  void addAction(UIAlertAction* action);
  [[nodiscard]] const std::vector<objc::Strong<UIAlertAction>>& actions() const;
  objc::Strong<NSString> message() const;
  long preferredStyle() const;

  // A user's pick: false when the action is not one of this alert's.
  bool pickAction(UIAlertAction* action);
  // Picks the first action with this title.
  bool pickAction(std::string_view title);

  void viewWillAppear(bool animated);

 private:
  objc::Strong<NSArray> actionArray() const;
  [[nodiscard]] std::string eventText() const;

  objc::Strong<NSString> message_;
  long preferredStyle_;
  std::vector<objc::Strong<UIAlertAction>> actions_;
};
