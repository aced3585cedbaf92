#pragma once
// One test's simulated device, set up when the test begins and checked when
// it ends, as a task environment is in a large C++ code base: a fresh device
// root, a manual device clock, the main run loop, the global queue's worker
// pool, the photo library's import threads, and a recorder of the events the
// device shows.
//
//   class BannerTest : public ::testing::Test {
//    protected:
//     test_support::DeviceEnvironment env_;   // before the members that need the device
//     objc::Strong<UIViewController> pane_ = objc::make<UIViewController>();
//   };
//
//   TEST_F(BannerTest, AFailedLoadIsShown) {
//     env_.setConditions([](device::Conditions& c) { c.adResponse = "failure"; });
//     ...
//     env_.fastForwardBy(1.0);                 // time moves only when the test says so
//     EXPECT_EQ(env_.events().texts("ad"), ...);
//   }
//
//   // The run loop's own tests touch no device file:
//   test_support::DeviceEnvironment env_{test_support::DeviceEnvironment::Root::None};
//
// Ordering:
//   1. Made, it sets a new empty folder as the device root (unless told to
//      make none), installs its manual clock as the device clock and starts
//      recording events.
//   2. Going, it first lets the device come to rest: it waits, with a bound,
//      until the global queue has run every task and every import has
//      answered, then turns the main run loop until nothing is posted or due,
//      and does it all again while a turn brought new work.
//   3. It then reports, as failures of the running test, a queue that stayed
//      busy, an import that never answered, a run loop that kept getting work,
//      and any main-thread check that failed while it lived.
//   4. Last it puts back the clock it replaced and removes the device root.
// So what the device's work refers to must outlive it: declare such members
// (a collector that completions write to) before the environment, and the
// members that need the device when they are made after it.
//
// Thread safety: make it, use it and let it go on the main thread; events()
// may be read and waited on from any thread.

#include "platform/device/Clock.h"
#include "platform/device/Conditions.h"
#include "platform/device/Events.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace test_support {

class DeviceEnvironment {
 public:
  enum class Root {
    Fresh,  // a new empty folder, removed at the end
    // None made, for tests of pieces that touch no device file: a death
    // test's process, which dies before its end, would leave one behind.
    None,
  };

  explicit DeviceEnvironment(Root root = Root::Fresh);
  ~DeviceEnvironment();
  DeviceEnvironment(const DeviceEnvironment&) = delete;
  DeviceEnvironment& operator=(const DeviceEnvironment&) = delete;

  // The device root's host folder (empty with Root::None), where a device
  // path lies in it, and a folder made there (with its parents).
  [[nodiscard]] std::filesystem::path root() const { return root_ ? root_->folder() : std::filesystem::path(); }
  [[nodiscard]] std::filesystem::path host(std::string_view devicePath) const;
  std::filesystem::path makeFolder(std::string_view devicePath) const;
  // Changes the device's conditions file and has the device read it again:
  // before anything that holds on to the conditions has started.
  void setConditions(const std::function<void(device::Conditions&)>& change) const;

  [[nodiscard]] device::ManualClock& clock() { return clock_; }
  // The main run loop: runs what is posted and due; moves the clock on,
  // firing each timer at its deadline; turns until `done` (false when `bound`
  // of real time passes first).
  void runUntilIdle();
  void fastForwardBy(double seconds);
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);

  [[nodiscard]] device::EventRecorder& events() { return events_; }
  [[nodiscard]] const device::EventRecorder& events() const { return events_; }

 private:
  void comeToRest();

  std::optional<ScratchDeviceRoot> root_;
  device::ManualClock clock_;
  device::EventRecorder events_;
  std::size_t violationsAtStart_;
};

}  // namespace test_support
