#pragma once
// The service types a compose sheet can be made for.
//
//   SLComposeViewController::isAvailableForServiceType(SLServiceTypeTwitter().get());
//
// Each is one string whose value the framework's header fixes, so a program
// that links Social weakly has it too. Made once in each library that uses it.
// Thread safety: may be called from any thread.

#include "platform/foundation/NSString.h"

// "com.apple.social.twitter"
inline objc::Strong<NSString> SLServiceTypeTwitter() {
  static const objc::Strong<NSString> type = NSString::from("com.apple.social.twitter");
  return type;
}
