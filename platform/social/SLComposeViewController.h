#pragma once
// The compose sheet of a social service: a text and links that the user may
// post, shown by presenting the sheet from a view controller.
//
//   if (!SLComposeViewController::isAvailableForServiceType(SLServiceTypeTwitter().get())) return;
//   auto sheet = SLComposeViewController::composeViewControllerForServiceType(SLServiceTypeTwitter().get());
//   sheet->setInitialText("Try it"_ns.get());
//   sheet->addURL(link.get());
//   pane->presentViewController(sheet.get(), true, nullptr);
//   sheet->setCompletionHandler([sheet](long) { sheet->dismissViewControllerAnimated(true, nullptr); });
//   sheet->post();                        // what a user's tap does (or cancel())
//
// Availability: only the Twitter service exists, and only while the device's
// conditions say so (TwitterServiceAvailable); any other service type, or
// none, is unavailable, and no sheet is made for it.
//
// Events:
//   compose: TEXT URL ...           each time the sheet is presented: its
//                                   initial text, then each attached URL in
//                                   order, one space between parts (absent
//                                   parts left out)
//   compose-result: posted          the user's answer, before the handler runs
//   compose-result: cancelled
//
// Rules:
//   1. Text and links are taken until the sheet is first presented; from then
//      on setInitialText: and addURL: answer false and change nothing, as the
//      platform refuses changes to a sheet on screen. A URL of none is refused.
//   2. A sheet takes one answer (post or cancel), and only while presented.
//      The answer runs the completion handler with the result on the main
//      thread; with no handler the sheet dismisses itself, animated.
//   3. The sheet keeps its own copy of the handler, which usually holds the
//      sheet in turn. To break that cycle the sheet lets go of its copy as
//      soon as it has run it, and keeps no handler set after its answer (one
//      that could never run). A sheet never answered keeps its handler, and
//      whatever the handler holds, for as long as the sheet lives.
//
// Registered with the runtime only where the system has Social (see
// social::startFramework); a program that links Social weakly finds it by
// name or not at all.
//
// Main thread only: every entry point but the availability test reports a
// use from another thread.

#include "platform/social/SLServiceTypes.h"

#include "platform/uikit/UIViewController.h"

#include "platform/device/MainThread.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/Block.h"

#include <vector>

enum SLComposeViewControllerResult : long {
  SLComposeViewControllerResultCancelled = 0,
  SLComposeViewControllerResultDone = 1,
};

class SLComposeViewController : public UIViewController {
  OBJC_CLASS(SLComposeViewController);

  using CompletionHandler = objc::Block<void(long result)>;

  explicit SLComposeViewController(objc::Strong<NSString> serviceType) : serviceType_(std::move(serviceType)) {}

  static bool isAvailableForServiceType(NSString* serviceType);
  // A new sheet for the service; none when it is not available.
  static objc::Strong<SLComposeViewController> composeViewControllerForServiceType(NSString* serviceType);

  objc::Strong<NSString> serviceType() const;
  bool setInitialText(NSString* text);
  objc::Strong<NSString> initialText() const;
  bool addURL(NSURL* url);
  [[nodiscard]] const std::vector<objc::Strong<NSURL>>& urls() const;

  CompletionHandler completionHandler() const;
  void setCompletionHandler(CompletionHandler handler);

  // A user's answer: false (and nothing happens) when the sheet is not
  // presented or has already been answered.
  bool post();
  bool cancel();

  void viewWillAppear(bool animated);

 private:
  bool answer(long result);
  // Checked as a use by the caller.
  bool takesChanges(device::CallSite where = device::CallSite::current()) const;

  objc::Strong<NSString> serviceType_;
  objc::Strong<NSString> initialText_;
  std::vector<objc::Strong<NSURL>> urls_;
  CompletionHandler completionHandler_;
  bool shown_ = false;
  bool answered_ = false;
};
