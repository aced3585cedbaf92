#pragma once
// The threads behind the global queues.
//
// A task that arrives when no worker waits for work starts a new worker (up
// to dispatch::kMaxWorkers); workers that run out of work wait for more and
// live until the process exits. At exit the waiting workers are stopped and
// joined; a worker still inside a task is left to the end of the process, as
// the platform leaves it. The pool itself is never destroyed, so a task that
// finishes during exit still finds it.

#include "platform/objc/Block.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace dispatch {

class WorkerPool {
 public:
  static WorkerPool& shared();

  void submit(objc::OnceBlock task);
  [[nodiscard]] bool waitForIdle(std::chrono::milliseconds bound);

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

 private:
  struct Worker {
    std::thread thread;
    bool busy = false;
    bool exited = false;
  };

  WorkerPool();
  void startWorker();
  void run(Worker& self);
  static void stopAtExit();

  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable stateChanged_;  // a task finished or a worker exited
  std::deque<objc::OnceBlock> queue_;
  std::list<Worker> workers_;  // a list: each worker keeps a reference to its entry
  std::size_t waiting_ = 0;    // workers waiting for work
  std::size_t unfinished_ = 0;  // tasks queued or running
  bool stopping_ = false;
  int creator_;  // process id; a forked child has none of the workers
};

}  // namespace dispatch
