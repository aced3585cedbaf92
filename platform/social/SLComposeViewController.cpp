/*
 * Registers the compose sheet and keeps its draft, its handler and two flags. `viewWillAppear`
 * sets `shown_`, which freezes the text and links and emits the compose event. `answer`, shared by
 * `post` and `cancel`, sets `answered_` so that only one answer is taken. It emits the result and
 * then either runs the handler or has the sheet dismiss itself. Availability needs both the
 * Twitter service type and the device condition.
 */
#include "platform/social/SLComposeViewController.h"

#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include <string>
#include <utility>

using namespace objc::literals;

Class SLComposeViewController::objcClass() {
  static Class cls =
      objc::ClassBuilder<SLComposeViewController, UIViewController>("SLComposeViewController")
          .classMethod<&SLComposeViewController::isAvailableForServiceType>("isAvailableForServiceType:")
          .classMethod<&SLComposeViewController::composeViewControllerForServiceType>(
              "composeViewControllerForServiceType:")
          .method<&SLComposeViewController::serviceType>("serviceType")
          .method<&SLComposeViewController::setInitialText>("setInitialText:")
          .method<&SLComposeViewController::addURL>("addURL:")
          .method<&SLComposeViewController::completionHandler>("completionHandler")
          .method<&SLComposeViewController::setCompletionHandler>("setCompletionHandler:")
          .method<&SLComposeViewController::viewWillAppear>("viewWillAppear:")
          .build();
  return cls;
}

bool SLComposeViewController::isAvailableForServiceType(NSString* serviceType) {
  // A nil type is unavailable; unlike the other entry points, this does no thread check.
  return serviceType && serviceType->isEqualToString(SLServiceTypeTwitter().get()) &&
         device::conditions().twitterServiceAvailable;
}

objc::Strong<SLComposeViewController> SLComposeViewController::composeViewControllerForServiceType(
    NSString* serviceType) {
  device::checkMainThread();
  // An unavailable type gives nil rather than a sheet.
  if (!isAvailableForServiceType(serviceType)) return nullptr;
  return objc::make<SLComposeViewController>(objc::retain(serviceType));
}

objc::Strong<NSString> SLComposeViewController::serviceType() const {
  device::checkMainThread();
  return serviceType_;
}

bool SLComposeViewController::takesChanges(device::CallSite where) const {
  device::checkMainThread(where);
  // The thread check is reported against `where`, the caller's site; the answer is false once the
  // sheet has appeared.
  return !shown_;
}

bool SLComposeViewController::setInitialText(NSString* text) {
  if (!takesChanges()) return false;
  initialText_ = objc::retain(text);
  return true;
}

objc::Strong<NSString> SLComposeViewController::initialText() const {
  device::checkMainThread();
  return initialText_;
}

bool SLComposeViewController::addURL(NSURL* url) {
  // The thread check runs before the nil test, so a nil URL from another thread is still reported.
  if (!takesChanges() || !url) return false;
  urls_.push_back(objc::retain(url));
  return true;
}

const std::vector<objc::Strong<NSURL>>& SLComposeViewController::urls() const {
  device::checkMainThread();
  return urls_;
}

SLComposeViewController::CompletionHandler SLComposeViewController::completionHandler() const {
  device::checkMainThread();
  return completionHandler_;
}

void SLComposeViewController::setCompletionHandler(CompletionHandler handler) {
  device::checkMainThread();
  // After the answer the handler could never run; keeping it would only keep what it holds.
  completionHandler_ = answered_ ? nullptr : std::move(handler);
}

bool SLComposeViewController::post() {
  device::checkMainThread();
  return answer(SLComposeViewControllerResultDone);
}

bool SLComposeViewController::cancel() {
  device::checkMainThread();
  return answer(SLComposeViewControllerResultCancelled);
}

bool SLComposeViewController::answer(long result) {
  // A sheet that is not presented, or is already answered, gives false and emits nothing.
  if (answered_ || !presentingViewController()) return false;
  // Set before the handler runs, so a handler that calls `post` or `cancel` again gets false.
  answered_ = true;
  // The handler may hold the last reference to this sheet; it goes when the handler does.
  objc::Strong<SLComposeViewController> keep(this);
  device::emit("compose-result", result == SLComposeViewControllerResultDone ? "posted" : "cancelled");
  // `exchange` empties the member before the call, so the sheet no longer holds the handler, or
  // what it captured, once it has run.
  if (auto handler = std::exchange(completionHandler_, nullptr)) {
    handler(result);
  } else {
    // With no handler the sheet sends itself the dismiss message, animated and with no completion.
    objc::send<void(bool, objc::Block<void()>)>(this, "dismissViewControllerAnimated:completion:"_sel, true,
                                                nullptr);
  }
  return true;
}

void SLComposeViewController::viewWillAppear(bool animated) {
  // The superclass runs first; after that, changes to the text and links are refused.
  objc::sendSuper<void(bool)>(this, SLComposeViewController::objcClass(), "viewWillAppear:"_sel, animated);
  shown_ = true;
  std::string text = initialText_ ? initialText_->utf8() : "";
  // With text "Try it" and one URL this gives "Try it " followed by the URL; with no text the URLs
  // are joined by single spaces and there is no leading space.
  for (const auto& url : urls_) text += (text.empty() ? "" : " ") + url->text();
  device::emit("compose", text);
}
