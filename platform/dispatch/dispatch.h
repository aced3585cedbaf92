#pragma once
// Grand Central Dispatch, as much of it as the device's programs use: the
// global concurrent queues and the main queue.
//
//   dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [url] {
//     auto data = NSData::dataWithContentsOfURL(url.get());          // may block for long
//     dispatch_async(dispatch_get_main_queue(), [data] { show(data.get()); });
//   });
//
// The global queues of every priority share one pool of worker threads. The
// main queue is the main thread's device::RunLoop: its tasks run when the main run
// loop turns (device::RunLoop::main().runUntil(...) and friends).
//
// Thread safety: every function may be called from any thread, except that
// waitForGlobalQueueIdle must not be called from a task of the global queue.
//
// Ordering guarantees:
//   1. dispatch_async returns at once; it never runs the task on the calling
//      thread.
//   2. Main-queue tasks run on the main thread one at a time, in the order in
//      which they were queued (device::RunLoop rules 1 and 2 apply).
//   3. Global-queue tasks start in the order in which they were queued but run
//      concurrently: a task that blocks holds back no other task, as long as
//      fewer than kMaxWorkers tasks are running; beyond that, a task waits
//      for a worker to come free.
//   4. Whatever the queueing thread did before dispatch_async is visible to
//      the task.
//   5. A queue keeps the task, and what it captured, until it has run once;
//      the captures are released on the thread that ran it, before the task
//      counts as finished for waitForGlobalQueueIdle.
//   6. At process exit, tasks still queued on a global queue do not run, and
//      tasks still running are not waited for.

#include "platform/objc/Block.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

struct dispatch_queue_s;
using dispatch_queue_t = dispatch_queue_s*;

inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = INT16_MIN;

// The global concurrent queue of a priority; none for an unknown priority or
// non-zero flags (reserved on the platform).
[[nodiscard]] dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
[[nodiscard]] dispatch_queue_t dispatch_get_main_queue();
// Queues `block` on `queue`. A null queue or an empty block is a fatal error.
void dispatch_async(dispatch_queue_t queue, objc::OnceBlock block);

namespace dispatch {

// Most tasks that the global queues run at once; more wait their turn.
inline constexpr std::size_t kMaxWorkers = 64;

// Waits until no task is queued or running on the global queues; false when
// `bound` passes first.
[[nodiscard]] bool waitForGlobalQueueIdle(std::chrono::milliseconds bound);

}  // namespace dispatch
