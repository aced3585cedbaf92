/*
 * Each queue object is only a flag: main-queue blocks go to the main run loop's post, and global
 * blocks go to the shared worker pool.
 */
#include "platform/dispatch/dispatch.h"

#include "platform/dispatch/WorkerPool.h"
#include "platform/device/RunLoop.h"
#include "platform/objc/Object.h"

struct dispatch_queue_s {
  bool main;
};

namespace {

dispatch_queue_s mainQueue{true};
// The priorities share one pool of workers, so one queue object serves them.
dispatch_queue_s globalQueue{false};

}  // namespace

dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags) {
  // Non-zero flags or a priority other than the four constants give null, which dispatch_async
  // then treats as fatal.
  if (flags != 0) return nullptr;
  switch (priority) {
    case DISPATCH_QUEUE_PRIORITY_HIGH:
    case DISPATCH_QUEUE_PRIORITY_DEFAULT:
    case DISPATCH_QUEUE_PRIORITY_LOW:
    case DISPATCH_QUEUE_PRIORITY_BACKGROUND:
      return &globalQueue;
    default:
      return nullptr;
  }
}

dispatch_queue_t dispatch_get_main_queue() { return &mainQueue; }

void dispatch_async(dispatch_queue_t queue, objc::OnceBlock block) {
  if (!queue) objc::fatal("dispatch_async: no queue");
  if (!block) objc::fatal("dispatch_async: no block");
  if (queue->main) {
    device::RunLoop::main().post(std::move(block));
  } else {
    dispatch::WorkerPool::shared().submit(std::move(block));
  }
}

namespace dispatch {

bool waitForGlobalQueueIdle(std::chrono::milliseconds bound) { return WorkerPool::shared().waitForIdle(bound); }

}  // namespace dispatch
