#pragma once
// The tool's commands. Each returns the process's exit status; what the
// device shows goes to standard output one event per line ("KIND: TEXT"),
// errors to standard error.

#include "apps/host/HostApplication.h"
#include "apps/klipo/Options.h"

namespace klipo {

int runInstall(const Options& options);
int runNames(const Options& options);
int runSave(const Options& options);
int runSettings(const Options& options);

// Sets the device root, installs the deliverables and prints every device
// event from then on; false (after printing why) when installing fails.
bool prepareDevice(const Options& options);

// How the tool launches the host: it says on standard error, once, when it
// waits for another host process on the device.
host::HostOptions hostOptions();

}  // namespace klipo
