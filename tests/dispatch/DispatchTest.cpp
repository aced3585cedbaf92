#include "platform/dispatch/dispatch.h"

#include "platform/device/MainThread.h"
#include "platform/device/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 20s;

dispatch_queue_t globalQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

// A counter that tasks raise and the test waits on, with a bound.
class Counter {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++value_;
    changed_.notify_all();
  }
  bool waitFor(int value) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return value_ >= value; });
  }
  int value() {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int value_ = 0;
};

TEST(Dispatch, QueuesByPriorityAndFlags) {
  for (long priority : {DISPATCH_QUEUE_PRIORITY_HIGH, DISPATCH_QUEUE_PRIORITY_DEFAULT, DISPATCH_QUEUE_PRIORITY_LOW,
                        DISPATCH_QUEUE_PRIORITY_BACKGROUND}) {
    EXPECT_NE(dispatch_get_global_queue(priority, 0), nullptr) << priority;
  }
  EXPECT_EQ(dispatch_get_global_queue(1, 0), nullptr);
  EXPECT_EQ(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 1), nullptr);
  EXPECT_NE(dispatch_get_main_queue(), nullptr);
  EXPECT_NE(dispatch_get_main_queue(), globalQueue());
}

// Every task waits until all of them have started: this ends only if each
// got a thread of its own, none of them the caller's.
TEST(Dispatch, GlobalTasksRunConcurrentlyOffTheCallingThread) {
  constexpr int kTasks = 8;
  Counter started;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  for (int i = 0; i < kTasks; ++i) {
    dispatch_async(globalQueue(), [&] {
      started.add();
      bool allStarted = started.waitFor(kTasks);
      std::lock_guard lock(mutex);
      if (allStarted) threads.insert(std::this_thread::get_id());
    });
  }
  ASSERT_TRUE(dispatch::waitForGlobalQueueIdle(kBound));
  EXPECT_EQ(threads.size(), static_cast<std::size_t>(kTasks));
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0U);
}

TEST(Dispatch, TasksBeyondTheWorkerLimitWaitForAFreeWorker) {
  constexpr int kTasks = static_cast<int>(dispatch::kMaxWorkers) + 16;
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool open = false;
  Counter started;
  Counter finished;
  for (int i = 0; i < kTasks; ++i) {
    dispatch_async(globalQueue(), [&] {
      started.add();
      {
        std::unique_lock lock(gateMutex);
        gateChanged.wait_for(lock, kBound, [&] { return open; });
      }
      finished.add();
    });
  }
  ASSERT_TRUE(started.waitFor(static_cast<int>(dispatch::kMaxWorkers)));
  // Every worker is held at the gate, so no further task can have started.
  EXPECT_EQ(started.value(), static_cast<int>(dispatch::kMaxWorkers));
  EXPECT_FALSE(dispatch::waitForGlobalQueueIdle(0ms));
  {
    std::lock_guard lock(gateMutex);
    open = true;
  }
  gateChanged.notify_all();
  ASSERT_TRUE(dispatch::waitForGlobalQueueIdle(kBound));
  EXPECT_EQ(finished.value(), kTasks);
}

// Records where and when the captures of a task are let go.
struct ReleaseProbe {
  explicit ReleaseProbe(std::thread::id& releasedOn) : releasedOn_(releasedOn) {}
  ~ReleaseProbe() { releasedOn_ = std::this_thread::get_id(); }
  std::thread::id& releasedOn_;
};

TEST(Dispatch, GlobalTaskReleasesItsCapturesOnItsWorkerBeforeItCountsAsFinished) {
  std::thread::id ranOn;
  std::thread::id releasedOn;
  auto probe = std::make_shared<ReleaseProbe>(releasedOn);
  std::weak_ptr<ReleaseProbe> watch = probe;
  dispatch_async(globalQueue(), [probe = std::move(probe), &ranOn] { ranOn = std::this_thread::get_id(); });
  ASSERT_TRUE(dispatch::waitForGlobalQueueIdle(kBound));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(releasedOn, ranOn);
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(Dispatch, MainQueueRunsOnTheMainRunLoopInQueueingOrder) {
  ASSERT_TRUE(device::isMainThread());
  std::vector<int> order;
  std::thread::id releasedOn;
  auto probe = std::make_shared<ReleaseProbe>(releasedOn);
  std::weak_ptr<ReleaseProbe> watch = probe;
  dispatch_async(dispatch_get_main_queue(), [&order, probe = std::move(probe)] { order.push_back(1); });
  dispatch_async(dispatch_get_main_queue(), [&order] { order.push_back(2); });
  // A global task hands on to the main queue, as a finished download does.
  dispatch_async(globalQueue(), [&order] {
    dispatch_async(dispatch_get_main_queue(), [&order] {
      EXPECT_TRUE(device::isMainThread());
      order.push_back(3);
    });
  });
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(watch.expired());  // kept until the task has run
  ASSERT_TRUE(device::RunLoop::main().runUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(releasedOn, std::this_thread::get_id());
}

// At exit, a worker still inside a task neither holds the process back nor
// upsets the sanitizers; idle workers are joined.
TEST(DispatchDeathTest, ExitsWhileATaskIsStillRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Counter started;
        auto blocked = std::make_shared<Counter>();
        dispatch_async(globalQueue(), [&started] { started.add(); });
        dispatch_async(globalQueue(), [&started, blocked] {
          started.add();
          blocked->waitFor(1);  // never raised: holds its worker until the bound
        });
        started.waitFor(2);
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(DispatchDeathTest, MisuseStopsWithAClearMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(dispatch_async(nullptr, [] {}), "dispatch_async: no queue");
  EXPECT_DEATH(dispatch_async(globalQueue(), objc::OnceBlock()), "dispatch_async: no block");
  EXPECT_DEATH(
      {
        dispatch_async(globalQueue(), [] { (void)dispatch::waitForGlobalQueueIdle(kBound); });
        (void)dispatch::waitForGlobalQueueIdle(kBound);
      },
      "waitForGlobalQueueIdle called from a task of the global queue");
}

}  // namespace
