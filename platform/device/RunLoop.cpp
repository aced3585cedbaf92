/*
 * Runs the main thread's loop of posted tasks and device-clock timers. Any thread fills the
 * mutex-guarded deque of posted tasks, while the two timer maps are touched only on the main
 * thread: timers_ orders timers by deadline then id, and deadlines_ maps an id back to its
 * deadline so that cancel can rebuild the key. A turn takes all posted tasks, runs them, then
 * fires the timers that are due. runUntil and runUntilIdle repeat turns, and waitForWork sleeps
 * between them. fastForwardBy moves a manual clock from deadline to deadline.
 */
#include "platform/device/RunLoop.h"

#include "platform/device/Clock.h"
#include "platform/device/MainThread.h"
#include "platform/objc/Object.h"

#include <limits>
#include <vector>

namespace device {

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop;  // lives as long as the process
  return *loop;
}

void RunLoop::checkOwner(const char* what) const {
  if (!isMainThread()) objc::fatal("RunLoop::%s called off the main thread", what);
}

void RunLoop::post(objc::OnceBlock task) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  // Wakes a main thread sleeping in waitForWork. Notifying after the lock is released lets it take
  // the lock at once.
  postedChanged_.notify_all();
}

RunLoop::TimerId RunLoop::schedule(double delaySeconds, objc::OnceBlock task) {
  checkOwner("schedule");
  TimerId timer = nextTimer_++;
  // A zero or negative delay is due at the current time: schedule(-1, t) at clock 10.0 gets
  // deadline 10.0 and fires in the next turn that checks timers.
  double deadline = clock().now() + (delaySeconds > 0 ? delaySeconds : 0);
  timers_.emplace(TimerKey{deadline, timer}, std::move(task));
  deadlines_.emplace(timer, deadline);
  return timer;
}

void RunLoop::cancel(TimerId timer) {
  checkOwner("cancel");
  auto it = deadlines_.find(timer);
  // An unknown id, a timer that already fired, or a second cancel does nothing.
  if (it == deadlines_.end()) return;
  timers_.erase(TimerKey{it->second, timer});
  deadlines_.erase(it);
}

std::size_t RunLoop::pendingTimers() const { return timers_.size(); }

bool RunLoop::hasPosted() {
  std::lock_guard lock(postedMutex_);
  return !posted_.empty();
}

double RunLoop::nextDeadline() const {
  return timers_.empty() ? std::numeric_limits<double>::infinity() : timers_.begin()->first.deadline;
}

bool RunLoop::runOnce() {
  checkOwner("runOnce");
  // running_ stays set for the whole turn, so a task or timer that turns the loop again is caught
  // here rather than re-entering it.
  if (running_) objc::fatal("the main run loop was run from inside one of its own tasks");
  running_ = true;
  std::deque<objc::OnceBlock> turn;
  {
    std::lock_guard lock(postedMutex_);
    // Taking every posted task under the lock and running them without it lets tasks post, and
    // those posts wait in posted_ for the next turn.
    turn.swap(posted_);
  }
  bool ran = !turn.empty();
  for (auto& task : turn) std::move(task)();
  turn.clear();

  // Only timers due when the turn reached them; one scheduled by a timer of
  // this turn has a higher id and waits for the next turn.
  double now = clock().now();
  TimerId lastId = nextTimer_;
  // Due tasks are collected first and run after the scan, so a timer that schedules or cancels
  // cannot invalidate the iterator. A cancel aimed at a collected timer finds no deadlines_ entry
  // and does nothing.
  std::vector<objc::OnceBlock> due;
  for (auto it = timers_.begin(); it != timers_.end() && it->first.deadline <= now;) {
    if (it->first.id >= lastId) {
      ++it;
      continue;
    }
    deadlines_.erase(it->first.id);
    due.push_back(std::move(it->second));
    it = timers_.erase(it);
  }
  for (auto& task : due) std::move(task)();
  running_ = false;
  return ran || !due.empty();
}

void RunLoop::waitForWork(std::chrono::steady_clock::time_point until) {
  auto& deviceClock = clock();
  // With a real clock the sleep is cut short at the next timer deadline, capped at an hour. For
  // example, a timer 0.25 s away with `until` 5 s away sleeps at most 0.25 s. With a manual clock,
  // time moves only through fastForwardBy, so only a post or `until` ends the wait.
  if (deviceClock.isReal()) {
    double wait = nextDeadline() - deviceClock.now();
    if (wait < 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(std::min(wait, 3600.0)));
    if (deadline < until) until = deadline;
  }
  std::unique_lock lock(postedMutex_);
  postedChanged_.wait_until(lock, until, [&] { return !posted_.empty(); });
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  checkOwner("runUntil");
  auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    runOnce();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    // Sleeps only when nothing is posted and no timer is due; otherwise the loop goes straight to
    // another turn.
    if (!hasPosted() && nextDeadline() > clock().now()) waitForWork(until);
  }
}

void RunLoop::runUntilIdle() {
  checkOwner("runUntilIdle");
  while (hasPosted() || nextDeadline() <= clock().now()) runOnce();
}

void RunLoop::fastForwardBy(double seconds) {
  checkOwner("fastForwardBy");
  auto* manual = dynamic_cast<device::ManualClock*>(&clock());
  if (!manual) objc::fatal("fastForwardBy needs a manual clock");
  double target = manual->now() + seconds;
  runUntilIdle();
  while (nextDeadline() <= target) {
    // Starting at 0 with timers at 0.2 and 0.5, fastForwardBy(0.7) sets the clock to 0.2, then to
    // 0.5, then to 0.7, running the loop idle at each step. The check keeps the clock from moving
    // back when a deadline is already past.
    if (nextDeadline() > manual->now()) manual->setNow(nextDeadline());
    runUntilIdle();
  }
  manual->setNow(target);
  runUntilIdle();
}

}  // namespace device
