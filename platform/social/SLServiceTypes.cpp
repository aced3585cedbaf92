/*
 * Returns the Twitter service type string, which is made once, on the first call.
 */
#include "platform/social/SLServiceTypes.h"

objc::Strong<NSString> SLServiceTypeTwitter() {
  static const objc::Strong<NSString> type = NSString::from("com.apple.social.twitter");
  return type;
}
