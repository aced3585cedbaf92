/*
 * Runs global-queue tasks on a growing set of threads that share one mutex. submit queues a task,
 * counts it as unfinished, and starts a worker when queued tasks outnumber waiting workers. Each
 * worker pops a task, runs it unlocked, and signals stateChanged_ when the unfinished count
 * reaches zero or when it exits. waitForIdle waits for that count to reach zero. At exit,
 * stopAtExit sets stopping_, waits until every worker has exited or is inside a task, joins those
 * that exited and detaches the rest.
 */
#include "platform/dispatch/WorkerPool.h"

#include "platform/dispatch/dispatch.h"
#include "platform/objc/Object.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace dispatch {

namespace {
// Lets waitForIdle refuse a call from a task, which would otherwise wait for itself forever.
thread_local bool onWorker = false;
}  // namespace

WorkerPool& WorkerPool::shared() {
  static WorkerPool* pool = [] {
    auto* created = new WorkerPool;  // lives as long as the process
    std::atexit(&WorkerPool::stopAtExit);
    return created;
  }();
  return *pool;
}

WorkerPool::WorkerPool() : creator_(getpid()) {}

void WorkerPool::submit(objc::OnceBlock task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    ++unfinished_;
    // Each waiting worker takes one queued task; a task beyond those needs a
    // worker of its own.
    if (queue_.size() > waiting_ && workers_.size() < kMaxWorkers && !stopping_) startWorker();
  }
  workAvailable_.notify_one();
}

void WorkerPool::startWorker() {
  Worker& worker = workers_.emplace_back();
  try {
    // The new thread blocks on mutex_ until submit releases it, so worker.thread is assigned
    // before run touches the entry.
    worker.thread = std::thread([this, &worker] { run(worker); });
  } catch (const std::system_error& error) {
    objc::fatal("dispatch: cannot start a worker thread: %s", error.what());
  }
}

void WorkerPool::run(Worker& self) {
  onWorker = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    while (queue_.empty() && !stopping_) {
      ++waiting_;
      workAvailable_.wait(lock);
      --waiting_;
    }
    if (stopping_) break;
    objc::OnceBlock task = std::move(queue_.front());
    queue_.pop_front();
    self.busy = true;
    lock.unlock();
    std::move(task)();  // releases the captures before the task counts as finished
    lock.lock();
    self.busy = false;
    if (--unfinished_ == 0) stateChanged_.notify_all();
  }
  self.exited = true;
  stateChanged_.notify_all();
}

bool WorkerPool::waitForIdle(std::chrono::milliseconds bound) {
  if (onWorker) objc::fatal("dispatch::waitForGlobalQueueIdle called from a task of the global queue");
  std::unique_lock lock(mutex_);
  return stateChanged_.wait_for(lock, bound, [&] { return unfinished_ == 0; });
}

void WorkerPool::stopAtExit() {
  WorkerPool& pool = shared();
  // A forked child inherits this handler and the worker entries but not their threads, so waiting
  // on them would never end.
  if (getpid() != pool.creator_) return;
  std::vector<std::thread> finished;
  {
    std::unique_lock lock(pool.mutex_);
    pool.stopping_ = true;
    pool.workAvailable_.notify_all();
    // Waiting workers wake, see stopping_ and exit. A busy worker cannot be stopped, so it only
    // has to be inside a task.
    pool.stateChanged_.wait(lock, [&] {
      return std::all_of(pool.workers_.begin(), pool.workers_.end(),
                         [](const Worker& w) { return w.exited || w.busy; });
    });
    for (Worker& worker : pool.workers_) {
      if (!worker.thread.joinable()) continue;
      if (worker.exited) {
        finished.push_back(std::move(worker.thread));
      } else {
        worker.thread.detach();
      }
    }
  }
  for (auto& thread : finished) thread.join();
}

}  // namespace dispatch
