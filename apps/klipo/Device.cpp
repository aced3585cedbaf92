#include "apps/installer/Installer.h"
#include "apps/klipo/Commands.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"

#include <cstdio>

namespace klipo {

bool prepareDevice(const Options& options) {
  device::setRoot(options.device);
  std::string error;
  if (!installer::install({}, error)) {
    std::fprintf(stderr, "klipo: %s\n", error.c_str());
    return false;
  }
  // Printed for the life of the process.
  static device::Subscription printer = device::subscribe([](const device::Event& event) {
    std::printf("%s\n", device::printedLine(event).c_str());
    std::fflush(stdout);
  });
  return true;
}

int runInstall(const Options& options) {
  if (!prepareDevice(options)) return 1;
  std::printf("installed: %s\n", device::root().c_str());
  return 0;
}

}  // namespace klipo
