/*
 * Registers the ad request class with the runtime; its only class method, request, makes a
 * request, and the constructor counts each one.
 */
#include "platform/ads/GADRequest.h"

#include "platform/ads/AdCounters.h"
#include "platform/objc/ClassBuilder.h"

Class GADRequest::objcClass() {
  static Class cls =
      objc::ClassBuilder<GADRequest, NSObject>("GADRequest").classMethod<&GADRequest::request>("request").build();
  return cls;
}

GADRequest::GADRequest() { ads::detail::countRequest(); }

objc::Strong<GADRequest> GADRequest::request() { return objc::make<GADRequest>(); }
