/*
 * Simulates an ad banner view that is registered with the Objective-C runtime. Its accessors check
 * for the main thread before they read or write the ad unit ID, the weakly held root view
 * controller or the weakly held delegate. loadRequest counts the load and posts finishLoad to the
 * main run loop, holding a strong reference to the banner so it lives until that turn. finishLoad
 * then picks the outcome from the device conditions and the unit ID, emits an "ad" event and tells
 * the delegate through whichever callback selector it answers.
 */
#include "platform/ads/GADBannerView.h"

#include "platform/ads/AdCounters.h"

#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NSError.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Send.h"

#include <string>

using namespace objc::literals;

Class GADBannerView::objcClass() {
  // The function-local static builds the class once, on first call, and maps each selector to the
  // member function that answers it, so sends through the runtime reach these methods.
  static Class cls = objc::ClassBuilder<GADBannerView, UIView>("GADBannerView")
                         .method<&GADBannerView::adSize>("adSize")
                         .method<&GADBannerView::adUnitID>("adUnitID")
                         .method<&GADBannerView::setAdUnitID>("setAdUnitID:")
                         .method<&GADBannerView::rootViewController>("rootViewController")
                         .method<&GADBannerView::setRootViewController>("setRootViewController:")
                         .method<&GADBannerView::delegate>("delegate")
                         .method<&GADBannerView::setDelegate>("setDelegate:")
                         .method<&GADBannerView::loadRequest>("loadRequest:")
                         .build();
  return cls;
}

GADBannerView::GADBannerView(GADAdSize adSize)
    : UIView(CGRect{CGPoint{}, adSize.size}), adSize_(adSize) {
  ads::detail::countBanner();
}

GADAdSize GADBannerView::adSize() const {
  device::checkMainThread();
  return adSize_;
}

objc::Strong<NSString> GADBannerView::adUnitID() const {
  device::checkMainThread();
  return adUnitID_;
}

void GADBannerView::setAdUnitID(NSString* adUnitID) {
  device::checkMainThread();
  // The ID is retained so the banner keeps it alive, whereas the controller and the delegate are
  // held only weakly.
  adUnitID_ = objc::retain(adUnitID);
}

objc::Strong<UIViewController> GADBannerView::rootViewController() const {
  device::checkMainThread();
  // This is null once the controller has been destroyed, because only a weak reference is kept.
  return rootViewController_.lock();
}

void GADBannerView::setRootViewController(UIViewController* controller) {
  device::checkMainThread();
  rootViewController_ = controller;
}

objc::Strong<NSObject> GADBannerView::delegate() const {
  device::checkMainThread();
  return delegate_.lock();
}

void GADBannerView::setDelegate(id delegate) {
  device::checkMainThread();
  // The id is stored as a weak NSObject reference, so the banner does not keep its delegate alive.
  delegate_ = reinterpret_cast<NSObject*>(delegate);
}

bool GADBannerView::hasAd() const {
  device::checkMainThread();
  return hasAd_;
}

void GADBannerView::loadRequest(GADRequest*) {
  device::checkMainThread();
  ads::detail::countLoad();
  // The answer comes at the next main run loop turn, never during this call, and the captured
  // strong reference keeps the banner alive until finishLoad runs, even if the caller drops it.
  device::RunLoop::main().post([banner = objc::Strong<GADBannerView>(this)] { banner->finishLoad(); });
}

void GADBannerView::finishLoad() {
  const bool hasUnit = adUnitID_ != nullptr;
  // Both conditions matter: a banner with no unit ID fails whatever the conditions say, and any
  // AdResponse other than "ad" fails as well.
  const bool loaded = hasUnit && device::conditions().adResponse == "ad";
  // The event reads, for example, "loaded UNIT", or "failed (null)" when no unit ID was set.
  device::emit("ad", std::string(loaded ? "loaded " : "failed ") + (hasUnit ? adUnitID_->utf8() : "(null)"));
  // The delegate is locked once, so both branches use the same strong reference for the whole
  // callback.
  auto delegate = delegate_.lock();
  if (loaded) {
    // hasAd_ is only ever set and never cleared, so a later failed load leaves it true.
    hasAd_ = true;
    if (objc::responds(objc::toId(delegate), "adViewDidReceiveAd:"_sel)) {
      objc::send<void(GADBannerView*)>(delegate, "adViewDidReceiveAd:"_sel, this);
    }
    // Returning here means a loaded banner never also gets the failure callback.
    return;
  }
  if (objc::responds(objc::toId(delegate), "adView:didFailToReceiveAdWithError:"_sel)) {
    // The code tells the two failures apart: no unit ID gives kGADErrorInvalidRequest (0), and a
    // failed response with a unit ID gives kGADErrorNoFill (1).
    auto error = hasUnit
                     ? NSError::errorWithDomain(kGADErrorDomain, kGADErrorNoFill, "Request Error: No ad to show.")
                     : NSError::errorWithDomain(kGADErrorDomain, kGADErrorInvalidRequest,
                                                "Invalid Request: the banner has no ad unit ID.");
    // error.get() lends the pointer, and error stays owned by this scope until the send has
    // returned.
    objc::send<void(GADBannerView*, NSError*)>(delegate, "adView:didFailToReceiveAdWithError:"_sel, this,
                                               error.get());
  }
}
