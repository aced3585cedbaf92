#pragma once
// An ad request. Only the default one exists: the package's requests carry
// no targeting of their own here.
//
//   auto request = GADRequest::request();
//   banner->loadRequest(request.get());
//
// Each request made counts in ads::counters().requestsMade.
// Thread safety: may be made on any thread.

#include "platform/objc/Object.h"

class GADRequest : public NSObject {
  OBJC_CLASS(GADRequest);

  GADRequest();

  static objc::Strong<GADRequest> request();
};
