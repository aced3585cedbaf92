// The Settings application as a process of its own, for load tests: it opens
// the add-on's pane from the bundle installed in a device root and flips the
// switch of one preference key COUNT times, as a user's taps do.
//
//   klipo_test_switch_flipper DEVICE-ROOT KEY COUNT
//
// Exits 0 when every flip was stored; 1, with the reason on standard error,
// when the pane, the switch or a write fails; 2 for a wrong command line.
#include "apps/settings/SettingsApplication.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/RunLoop.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"
#include "tests/support/PaneRows.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

using namespace std::chrono_literals;

int main(int argc, char** argv) {
  long count = 0;
  if (argc != 4 || std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), count).ec != std::errc() || count < 0) {
    std::fprintf(stderr, "usage: klipo_test_switch_flipper DEVICE-ROOT KEY COUNT\n");
    return 2;
  }
  device::setRoot(argv[1]);
  const std::string key = argv[2];

  auto& app = settings::SettingsApplication::launch();
  std::string error;
  auto pane = app.openPane("TessalyPrefs", error);
  if (!pane) {
    std::fprintf(stderr, "klipo_test_switch_flipper: cannot open the pane: %s\n", error.c_str());
    return 1;
  }
  // The rows arrive from a timer a moment after the pane first asks for them.
  device::RunLoop::main().runUntil([&] { return test_support::switchRow(*pane, key) != nullptr; }, 10s);
  auto row = test_support::switchRow(*pane, key);
  if (!row) {
    std::fprintf(stderr, "klipo_test_switch_flipper: the pane has no switch for %s\n", key.c_str());
    return 1;
  }
  for (long i = 0; i < count; ++i) {
    if (!pane->flipSwitch(row.get()) || pane->lastWriteError()) {
      std::fprintf(stderr, "klipo_test_switch_flipper: flip %ld of %s was not stored: %s\n", i + 1, key.c_str(),
                   pane->lastWriteError() ? pane->lastWriteError()->c_str() : "the row took no flip");
      return 1;
    }
  }
  app.closePane();
  return 0;
}
