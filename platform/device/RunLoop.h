#pragma once
// The main thread's run loop: posted tasks and timers on the device clock.
//
//   auto& loop = device::RunLoop::main();
//   loop.post([] { ... });                         // from any thread
//   loop.schedule(0.2, [] { ... });                // main thread: a one-shot timer
//   loop.runUntil([&] { return done; }, 5s);       // main thread: turn until done
//   loop.fastForwardBy(0.7);                       // manual clock: step time, firing timers
//
// Ordering rules:
//   1. Posted tasks run on the main thread in the order they were posted.
//   2. A turn runs the tasks that were posted before it began; a task posted
//      during a turn waits for the next one.
//   3. Timers fire in deadline order (equal deadlines in scheduling order),
//      after the turn's posted tasks; a timer never fires before its deadline
//      on the device clock.
//   4. Running the loop from inside one of its own tasks is a fatal error.
// Thread safety: post() from any thread; everything else on the main thread.

#include "platform/objc/Block.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace device {

class RunLoop {
 public:
  using TimerId = std::uint64_t;

  static RunLoop& main();

  void post(objc::OnceBlock task);
  TimerId schedule(double delaySeconds, objc::OnceBlock task);
  void cancel(TimerId timer);
  [[nodiscard]] std::size_t pendingTimers() const;

  // One turn; true when anything ran.
  bool runOnce();
  // Turns until `done` holds; false when `bound` of real time passes first.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20));
  // Turns until no posted task is waiting and no timer is due.
  void runUntilIdle();
  // Manual clock only: moves time forward, firing each timer at its deadline.
  void fastForwardBy(double seconds);

 private:
  RunLoop() = default;
  void checkOwner(const char* what) const;
  [[nodiscard]] bool hasPosted();
  [[nodiscard]] double nextDeadline() const;  // infinity when no timer
  void waitForWork(std::chrono::steady_clock::time_point until);

  std::mutex postedMutex_;
  std::condition_variable postedChanged_;
  std::deque<objc::OnceBlock> posted_;

  struct TimerKey {
    double deadline;
    TimerId id;
    friend bool operator<(const TimerKey& a, const TimerKey& b) {
      return a.deadline != b.deadline ? a.deadline < b.deadline : a.id < b.id;
    }
  };
  std::map<TimerKey, objc::OnceBlock> timers_;
  std::map<TimerId, double> deadlines_;
  TimerId nextTimer_ = 1;
  bool running_ = false;
};

}  // namespace device
