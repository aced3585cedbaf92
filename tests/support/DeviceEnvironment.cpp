/*
 * Sets up and tears down one test's simulated device. Construction makes an optional scratch root
 * and records how many main-thread checks have already failed. Destruction brings the device to
 * rest, reporting any bound that ran out as a test failure, and then compares that count. The
 * other methods pass through to device path resolution, the conditions file and the main run loop.
 */
#include "tests/support/DeviceEnvironment.h"

#include "platform/assetslibrary/ImportThreads.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/MainThread.h"
#include "platform/dispatch/dispatch.h"
#include "platform/device/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test_support {

namespace {

using namespace std::chrono_literals;

// How long the device may take to come to rest after a test, and how often
// the main run loop may bring new work meanwhile.
constexpr auto kRestBound = 30s;
// This caps how many times a run-loop turn may bring new work before the environment gives up on
// reaching rest.
constexpr int kRestRounds = 10;

}  // namespace

// Only violations added while this environment lives are counted, since the total is global to the
// process.
DeviceEnvironment::DeviceEnvironment(Root root) : violationsAtStart_(device::mainThreadViolations()) {
  if (root == Root::Fresh) root_.emplace("klipo-test");
}

DeviceEnvironment::~DeviceEnvironment() {
  // Coming to rest first lets work still queued run, so a violation it causes is caught by the
  // check below.
  comeToRest();
  EXPECT_EQ(device::mainThreadViolations(), violationsAtStart_)
      << "a main-thread check failed during the test (standard error names the method)";
}

void DeviceEnvironment::comeToRest() {
  // Each round waits for the queue and the imports, then drains the main run loop. A turn may post
  // more queue work or imports, so the wait runs again.
  for (int round = 0; round < kRestRounds; ++round) {
    if (!dispatch::waitForGlobalQueueIdle(kRestBound)) {
      ADD_FAILURE() << "the global queue was still busy " << kRestBound.count() << " s after the test";
      // After one failure the remaining waits are skipped, so a stuck device costs at most one
      // bound.
      return;
    }
    if (!assetslibrary::waitForImports(kRestBound)) {
      ADD_FAILURE() << "an import had not answered " << kRestBound.count() << " s after the test";
      return;
    }
    bool turned = false;
    while (device::RunLoop::main().runOnce()) turned = true;
    // A round with no run-loop turn means nothing new arrived, so the device is at rest.
    if (!turned) return;
  }
  ADD_FAILURE() << "the main run loop was still getting work after " << kRestRounds << " rounds";
}

std::filesystem::path DeviceEnvironment::host(std::string_view devicePath) const { return device::resolve(devicePath); }

std::filesystem::path DeviceEnvironment::makeFolder(std::string_view devicePath) const {
  auto path = host(devicePath);
  std::filesystem::create_directories(path);
  return path;
}

void DeviceEnvironment::setConditions(const std::function<void(device::Conditions&)>& change) const {
  std::string error;
  auto conditions = device::loadConditions(error);
  // `ASSERT_TRUE` returns from this function only. The caller's test continues, with the failure
  // recorded.
  ASSERT_TRUE(conditions) << error;
  change(*conditions);
  ASSERT_TRUE(device::saveConditions(*conditions, error)) << error;
  // Saving only writes the file. The reload makes the device read the changed conditions.
  device::reloadConditions();
}

void DeviceEnvironment::runUntilIdle() { device::RunLoop::main().runUntilIdle(); }

void DeviceEnvironment::fastForwardBy(double seconds) { device::RunLoop::main().fastForwardBy(seconds); }

bool DeviceEnvironment::runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  return device::RunLoop::main().runUntil(done, bound);
}

}  // namespace test_support
