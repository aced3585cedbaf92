#pragma once
// The size of an ad, in points. The standard banner is 320 by 50.
//
//   auto banner = objc::make<GADBannerView>(kGADAdSizeBanner);

#include "platform/uikit/Geometry.h"

#include "platform/objc/Encoding.h"

struct GADAdSize {
  CGSize size;
  unsigned long flags = 0;
  friend bool operator==(const GADAdSize&, const GADAdSize&) = default;
};

inline constexpr GADAdSize kGADAdSizeBanner{CGSize{320, 50}, 0};

namespace objc {
KLIPO_OBJC_ENCODING(GADAdSize, "{GADAdSize={CGSize=dd}Q}");
}  // namespace objc
