/*
 * Keeps three process-wide atomic counters that the detail functions increment. counters() reads
 * each one separately, not as a single snapshot.
 */
#include "platform/ads/AdCounters.h"

#include <atomic>

namespace ads {

namespace {
std::atomic<std::size_t> banners{0};
std::atomic<std::size_t> requests{0};
std::atomic<std::size_t> loads{0};
}  // namespace

Counters counters() {
  return Counters{banners.load(), requests.load(), loads.load()};
}

void resetCounters() {
  banners = 0;
  requests = 0;
  loads = 0;
}

namespace detail {
void countBanner() { ++banners; }
void countRequest() { ++requests; }
void countLoad() { ++loads; }
}  // namespace detail

}  // namespace ads
