// A tiny launcher for timing the host's launch as a process of its own, with
// and without the hook library installed in the device root.
//
//   klipo_bench_host_launch install DIR [--without-hook]   lay the deliverables into DIR
//   klipo_bench_host_launch launch DIR                     launch the host on DIR and exit
//
// `launch` prints one line, "loaded: NAME..." (or "loaded: none"), naming the
// libraries that the device's loader loaded into the host.
#include "apps/host/HostApplication.h"
#include "apps/installer/Installer.h"
#include "platform/device/DeviceRoot.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const std::string command = argc > 2 ? argv[1] : "";
  const std::string option = argc > 3 ? argv[3] : "";
  bool install = command == "install" && argc <= 4 && (argc == 3 || option == "--without-hook");
  bool launch = command == "launch" && argc == 3;
  if (!install && !launch) {
    std::fprintf(stderr, "usage: klipo_bench_host_launch install DIR [--without-hook] | launch DIR\n");
    return 2;
  }
  device::setRoot(argv[2]);
  if (install) {
    installer::InstallOptions options;
    options.hookLibrary = option.empty();
    std::string error;
    if (!installer::install(options, error)) {
      std::fprintf(stderr, "klipo_bench_host_launch: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  auto& app = host::HostApplication::launch({});
  std::string names;
  for (const auto& name : app.loaded().loaded) names += " " + name;
  std::printf("loaded:%s\n", names.empty() ? " none" : names.c_str());
  return 0;
}
