// The two deliverables in two processes on one device: a switch flipped in the
// Settings application (the device tool, a process of its own) is what the
// hook library reads at its next decision point in a running host.
#include "tests/hook/HostFixture.h"
#include "tests/support/ChildProcess.h"

#include <string>
#include <vector>

using namespace foundation::literals;

namespace {

// Runs the device tool on the test's device root; its exit status and output.
std::pair<int, std::string> runTool(const std::string& root, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {KLIPO_TOOL, "--device", root});
  auto run = test_support::runChild(std::move(arguments));
  return {run.status, run.out + run.err};
}

class CrossProcess : public test_hook::HostFixture {};

TEST_F(CrossProcess, ASwitchFlippedInSettingsReachesTheRunningHost) {
  test_support::setPreference("hide", false);
  auto& app = launch();
  app.setUserNames("u/first"_ns.get());
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "u/first");

  auto [status, output] = runTool(env_.root().string(), {"settings", "--flip", "hide", "--flip", "enable"});
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("settings: hide on"), std::string::npos) << output;

  app.setUserNames("u/second"_ns.get());
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "Hello World");
  EXPECT_EQ(app.sectionHeader()->label()->text()->utf8(), "Hello World");
  auto viewer = app.openClip(nullptr);
  EXPECT_EQ(viewer->view()->gestureRecognizers().size(), 1u);

  std::tie(status, output) = runTool(env_.root().string(), {"settings", "--flip", "hide"});
  ASSERT_EQ(status, 0) << output;
  app.setUserNames("u/third"_ns.get());
  EXPECT_EQ(app.authorLabel()->text()->utf8(), "u/third");
}

}  // namespace
