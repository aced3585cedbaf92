#pragma once
// Process-wide counts of the advertising package's work, for tests and the
// command-line tool.
//
//   ads::resetCounters();
//   ... the pane builds its header ...
//   EXPECT_EQ(ads::counters().loadsStarted, 1u);
//
// Thread safety: read and reset from any thread.

#include <cstddef>

namespace ads {

struct Counters {
  std::size_t bannersMade = 0;
  std::size_t requestsMade = 0;
  std::size_t loadsStarted = 0;
  friend bool operator==(const Counters&, const Counters&) = default;
};

[[nodiscard]] Counters counters();
void resetCounters();

namespace detail {
void countBanner();
void countRequest();
void countLoad();
}  // namespace detail

}  // namespace ads
