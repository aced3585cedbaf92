#pragma once
// An advertising banner: a view that loads an ad for an ad unit and shows it.
//
//   auto banner = objc::make<GADBannerView>(kGADAdSizeBanner);   // framed (0, 0, 320, 50)
//   banner->setAdUnitID(unit.get());
//   banner->setRootViewController(pane);
//   banner->setDelegate(pane->self());
//   banner->loadRequest(GADRequest::request().get());
//
// Loading makes no network traffic. Each load ends in a simulated answer at
// the next turn of the main run loop, chosen then by the device's conditions
// (AdResponse): "ad" gives the banner a test ad, "failure" fails the load. A
// banner without an ad unit ID always fails. The pending load holds the
// banner until its answer.
//
// Events:
//   ad: loaded UNIT-ID      the banner now shows a test ad
//   ad: failed UNIT-ID      the load failed ("(null)" for no unit ID); an ad
//                           shown before stays
//
// The delegate (weak) is told through the runtime, and only when it answers
// the selector: adViewDidReceiveAd: with the banner, or
// adView:didFailToReceiveAdWithError: with the banner and an NSError in the
// domain kGADErrorDomain, "com.google.ads", with code kGADErrorNoFill for a
// failed load and kGADErrorInvalidRequest for a banner without a unit ID.
//
// The ad size stays as made; the frame starts at that size and is then
// whatever it is set to. The root view controller is held weakly, too.
// Each banner made counts in ads::counters().bannersMade, each load in
// loadsStarted.
//
// Main thread only: every entry point reports a use from another thread.

#include "platform/ads/GADAdSize.h"
#include "platform/ads/GADRequest.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include "platform/foundation/NSString.h"

inline constexpr const char* kGADErrorDomain = "com.google.ads";

enum GADErrorCode : long {
  kGADErrorInvalidRequest = 0,
  kGADErrorNoFill = 1,
};

class GADBannerView : public UIView {
  OBJC_CLASS(GADBannerView);

  explicit GADBannerView(GADAdSize adSize);

  GADAdSize adSize() const;
  objc::Strong<NSString> adUnitID() const;
  void setAdUnitID(NSString* adUnitID);
  objc::Strong<UIViewController> rootViewController() const;
  void setRootViewController(UIViewController* controller);
  objc::Strong<NSObject> delegate() const;
  void setDelegate(id delegate);

  void loadRequest(GADRequest* request);
  // True once a load has brought an ad.
  [[nodiscard]] bool hasAd() const;

 private:
  void finishLoad();

  GADAdSize adSize_;
  objc::Strong<NSString> adUnitID_;
  objc::Weak<UIViewController> rootViewController_;
  objc::Weak<NSObject> delegate_;
  bool hasAd_ = false;
};
