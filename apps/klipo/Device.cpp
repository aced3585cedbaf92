/*
 * Readies the device for a command. It points the device root at the --device folder, installs the
 * deliverables with every option on, and then prints each device event as a line. hostOptions and
 * runInstall build on it.
 */
#include "apps/installer/Installer.h"
#include "apps/klipo/Commands.h"
#include "platform/device/DeviceRoot.h"
#include "platform/device/Events.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace klipo {

namespace {

// The folder that --device names, made if missing; false (after saying why)
// when there is none to be had.
bool useDeviceFolder(const std::string& folder) {
  if (folder.empty()) {
    std::fprintf(stderr, "klipo: --device needs a folder\n");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // is_directory also catches a path that raised no error yet is not a folder; the message then
  // falls back to "not a folder".
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "klipo: --device %s: %s\n", folder.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return false;
  }
  device::setRoot(folder);
  return true;
}

}  // namespace

bool prepareDevice(const Options& options) {
  if (!useDeviceFolder(options.device)) return false;
  std::string error;
  // Default InstallOptions turn every deliverable on; a repeat install lays only changed files, so
  // each command can call this.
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

host::HostOptions hostOptions() {
  host::HostOptions options;
  options.waitingForAnotherHost = [] {
    std::fprintf(stderr, "klipo: the host application already runs on this device; waiting for it to end\n");
  };
  return options;
}

int runInstall(const Options& options) {
  if (!prepareDevice(options)) return 1;
  std::printf("installed: %s\n", device::root().c_str());
  return 0;
}

}  // namespace klipo
