#pragma once
// Runs some work in a child process whose file-size limit kills it
// (SIGXFSZ) as soon as a write goes past `limit` bytes: a process killed
// part-way through writing a file, at a point the test chooses.
//
//   EXPECT_TRUE(test_support::killedByFileSizeLimit(64 * 1024, [&] { write(big); }));
//
// The child never returns from the work to the test; it exits when the work
// does. Call it from the test's main thread.

#include <sys/resource.h>

#include <functional>

namespace test_support {

// True when the limit's signal ended the child.
bool killedByFileSizeLimit(rlim_t limit, const std::function<void()>& work);

}  // namespace test_support
