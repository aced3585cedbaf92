/*
 * Checks that NSLog and CFLog each add one "log" event whose text is the printf-style result,
 * where %@ takes an object's string and %% gives a percent sign. It also checks that printedLine
 * adds a level tag to every level except the warning level that NSLog records at.
 */
#include "platform/foundation/Log.h"

#include "platform/device/Events.h"
#include "platform/foundation/NSString.h"
#include "tests/support/DeviceEnvironment.h"

#include <gtest/gtest.h>

using namespace foundation::literals;

namespace {

TEST(Log, EachCallIsOneLineOfExactlyTheFormattedTextAtItsLevel) {
  test_support::DeviceEnvironment env;
  auto message = "class RCMeSectionHeader not found"_ns;
  // NSLog records at kCFLogLevelWarning, as the first expected event shows.
  NSLog("Downloading Started");
  CFLog(kCFLogLevelError, "[%s: %s:%d] %s: %@", "TessalyKlipo", "Tweak", 131, "ERROR", message.get());
  NSLog("%@/%@ %d%%", "/var/mobile"_ns.get(), "x.mp4"_ns.get(), 50);
  CFLog(kCFLogLevelDebug, "details");
  EXPECT_EQ(env.events().events(),
            (std::vector<device::Event>{
                {"log", "Downloading Started", kCFLogLevelWarning},
                {"log", "[TessalyKlipo: Tweak:131] ERROR: class RCMeSectionHeader not found", kCFLogLevelError},
                {"log", "/var/mobile/x.mp4 50%", kCFLogLevelWarning},
                {"log", "details", kCFLogLevelDebug}}));
}

TEST(Log, APrintedLineShowsALevelOtherThanWarning) {
  EXPECT_EQ(device::printedLine({"log", "File Saved !", kCFLogLevelWarning}), "log: File Saved !");
  EXPECT_EQ(device::printedLine({"log", "[TessalyKlipo: Tweak:131] ERROR: x", kCFLogLevelError}),
            "log: <Error> [TessalyKlipo: Tweak:131] ERROR: x");
  EXPECT_EQ(device::printedLine({"log", "x", kCFLogLevelEmergency}), "log: <Emergency> x");
  EXPECT_EQ(device::printedLine({"log", "x", kCFLogLevelDebug}), "log: <Debug> x");
  // A level with no name is printed as its number.
  EXPECT_EQ(device::printedLine({"log", "x", 12}), "log: <12> x");
  // An event built without a level prints with no tag, like a warning.
  EXPECT_EQ(device::printedLine({"overlay", "Saving"}), "overlay: Saving");
}

}  // namespace
