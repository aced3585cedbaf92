/*
 * Tests for the main run loop. Each test queues work, then drives the loop by hand with runOnce,
 * runUntilIdle, runUntil or fastForwardBy, moving the environment's clock itself. The fixture's
 * record lambdas append labels to order_, so comparing order_ checks which work ran and in what
 * order. The tests expect a turn to run the tasks queued before it, then the due timers by
 * deadline. They also cover cancelling a timer, the fatal error when the loop runs from its own
 * task, and a post from another thread waking a waiting loop.
 */
#include "platform/device/RunLoop.h"

#include "platform/device/Clock.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class RunLoopTest : public testing::Test {
 protected:
  test_support::DeviceEnvironment env_{test_support::DeviceEnvironment::Root::None};
  device::RunLoop& loop_ = device::RunLoop::main();
  std::vector<std::string> order_;

  // The lambda holds the label by value and the fixture by pointer, so it must run while the
  // fixture is still alive.
  auto record(std::string what) {
    return [this, what = std::move(what)] { order_.push_back(what); };
  }
};

TEST_F(RunLoopTest, PostedTasksRunInPostingOrder) {
  for (int i = 0; i < 5; ++i) loop_.post(record(std::to_string(i)));
  EXPECT_TRUE(loop_.runOnce());
  EXPECT_EQ(order_, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // A second turn with nothing queued returns false, so runOnce reports whether it ran anything.
  EXPECT_FALSE(loop_.runOnce());
}

TEST_F(RunLoopTest, TaskPostedDuringATurnWaitsForTheNext) {
  loop_.post([this] {
    order_.push_back("outer");
    loop_.post(record("inner"));
  });
  loop_.post(record("second"));
  loop_.runOnce();
  EXPECT_EQ(order_, (std::vector<std::string>{"outer", "second"}));
  loop_.runOnce();
  EXPECT_EQ(order_, (std::vector<std::string>{"outer", "second", "inner"}));
}

TEST_F(RunLoopTest, TimersFireInDeadlineOrderAfterTheTurnsTasks) {
  loop_.schedule(0.3, record("0.3"));
  loop_.schedule(0.1, record("0.1"));
  loop_.schedule(0.2, record("0.2 first"));
  loop_.schedule(0.2, record("0.2 second"));
  // A zero delay is due at once, yet it still runs after the posted task, and the two 0.2 timers
  // keep the order they were scheduled in.
  loop_.schedule(0, record("now"));
  loop_.post(record("posted"));
  // Advancing 0.3 makes every timer due, so one turn runs them all.
  env_.clock().advance(0.3);
  loop_.runOnce();
  EXPECT_EQ(order_, (std::vector<std::string>{"posted", "now", "0.1", "0.2 first", "0.2 second", "0.3"}));
}

TEST_F(RunLoopTest, TimerNeverFiresBeforeItsDeadline) {
  loop_.schedule(0.7, record("fired"));
  loop_.runUntilIdle();
  // The clock stands 0.69 after scheduling, just short of the 0.7 deadline, so the timer stays
  // pending.
  env_.clock().advance(0.69);
  loop_.runUntilIdle();
  EXPECT_TRUE(order_.empty());
  EXPECT_EQ(loop_.pendingTimers(), 1u);
  env_.clock().advance(0.01);
  loop_.runUntilIdle();
  EXPECT_EQ(order_, (std::vector<std::string>{"fired"}));
  EXPECT_EQ(loop_.pendingTimers(), 0u);
}

TEST_F(RunLoopTest, FastForwardFiresEachTimerAtItsDeadline) {
  double start = device::clock().now();
  std::vector<double> firedAt;
  auto at = [&] { firedAt.push_back(device::clock().now()); };
  loop_.schedule(0.5, at);
  loop_.schedule(0.2, [&] {
    at();
    // This timer is created at 0.2, so it is due at 0.4. fastForwardBy must therefore stop at each
    // deadline in turn, not jump straight to 1.0.
    loop_.schedule(0.2, at);  // due at 0.4, between the two others
  });
  loop_.schedule(1.5, at);
  loop_.fastForwardBy(1.0);
  ASSERT_EQ(firedAt.size(), 3u);
  EXPECT_DOUBLE_EQ(firedAt[0], start + 0.2);
  EXPECT_DOUBLE_EQ(firedAt[1], start + 0.4);
  EXPECT_DOUBLE_EQ(firedAt[2], start + 0.5);
  EXPECT_DOUBLE_EQ(device::clock().now(), start + 1.0);
  // The 1.5 timer lay past the first fast-forward's 1.0, so it fires only during this second one.
  loop_.fastForwardBy(0.5);
  ASSERT_EQ(firedAt.size(), 4u);
  EXPECT_DOUBLE_EQ(firedAt[3], start + 1.5);
}

TEST_F(RunLoopTest, CancelledTimerDoesNotFire) {
  auto timer = loop_.schedule(0.1, record("cancelled"));
  loop_.schedule(0.1, record("kept"));
  loop_.cancel(timer);
  loop_.fastForwardBy(1);
  EXPECT_EQ(order_, (std::vector<std::string>{"kept"}));
}

TEST_F(RunLoopTest, RunningTheLoopFromItsOwnTaskIsFatal) {
  // In the threadsafe style the child process runs the test again from the start, which suits a
  // process with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        loop_.post([this] { loop_.runOnce(); });
        loop_.runOnce();
      },
      "run from inside one of its own tasks");
}

TEST(RunLoopThreads, PostFromAnotherThreadWakesRunUntil) {
  auto& loop = device::RunLoop::main();
  std::mutex mutex;
  std::condition_variable started;
  bool running = false;
  bool done = false;
  // The first task shows the loop is turning; the helper posts only then, so
  // the loop is waiting when the post arrives.
  loop.post([&] {
    std::lock_guard lock(mutex);
    running = true;
    started.notify_all();
  });
  std::thread helper([&] {
    std::unique_lock lock(mutex);
    started.wait(lock, [&] { return running; });
    loop.post([&] { done = true; });
  });
  auto begin = std::chrono::steady_clock::now();
  // The 60 s limit is only a backstop. The next check's 30 s bound tells a wake by the post apart
  // from a timeout.
  EXPECT_TRUE(loop.runUntil([&] { return done; }, std::chrono::seconds(60)));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30)) << "the post did not wake the loop";
  helper.join();
}

}  // namespace
