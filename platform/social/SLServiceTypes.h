#pragma once
// The service types a compose sheet can be made for.
//
//   SLComposeViewController::isAvailableForServiceType(SLServiceTypeTwitter().get());
//
// Each is one string, made once and shared for the life of the process.
// Thread safety: may be called from any thread.

#include "platform/foundation/NSString.h"

// "com.apple.social.twitter"
objc::Strong<NSString> SLServiceTypeTwitter();
