#include "platform/foundation/Log.h"

#include "platform/device/Events.h"
#include "platform/foundation/NSString.h"

#include <gtest/gtest.h>

using namespace foundation::literals;

namespace {

TEST(Log, EachCallIsOneLineOfExactlyTheFormattedText) {
  device::EventRecorder recorder;
  auto message = "class RCMeSectionHeader not found"_ns;
  NSLog("Downloading Started");
  CFLog(kCFLogLevelError, "[%s: %s:%d] %s: %@", "TessalyKlipo", "Tweak", 131, "ERROR", message.get());
  NSLog("%@/%@ %d%%", "/var/mobile"_ns.get(), "x.mp4"_ns.get(), 50);
  EXPECT_EQ(recorder.texts("log"),
            (std::vector<std::string>{"Downloading Started",
                                      "[TessalyKlipo: Tweak:131] ERROR: class RCMeSectionHeader not found",
                                      "/var/mobile/x.mp4 50%"}));
  EXPECT_EQ(recorder.events().size(), 3u);
}

}  // namespace
