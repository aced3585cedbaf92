// klipo: drives the simulated device from the command line.
#include "apps/klipo/Commands.h"
#include "apps/klipo/Options.h"

#include <cstdio>
#include <exception>

namespace {

int run(int argc, char** argv) {
  std::string error;
  auto options = klipo::parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "klipo: %s\n%s", error.c_str(), klipo::kUsage);
    return 2;
  }
  if (options->command == "help") {
    std::fputs(klipo::kUsage, stdout);
    return 0;
  }
  if (options->command == "install") return klipo::runInstall(*options);
  if (options->command == "names") return klipo::runNames(*options);
  if (options->command == "save") return klipo::runSave(*options);
  if (options->command == "settings") return klipo::runSettings(*options);
  std::fprintf(stderr, "klipo: unknown command %s\n%s", options->command.c_str(), klipo::kUsage);
  return 2;
}

}  // namespace

// Bad input is answered where it is read; what still escapes (the machine's
// memory running out, for one) ends the command with its message, not an
// abort.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "klipo: %s\n", failure.what());
    return 1;
  }
}
