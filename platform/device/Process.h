#pragma once
// Who the running process is on the device: its bundle identifier, executable
// name and data container. An application stand-in sets it at launch, before
// anything reads it.

#include <optional>
#include <string>

namespace device {

struct ProcessIdentity {
  std::optional<std::string> bundleIdentifier;  // none for a bare executable
  std::string executableName;
  std::string dataContainer;  // device path, e.g. /var/mobile/Containers/Data/Application/<UUID>
};

void setProcess(ProcessIdentity identity);
[[nodiscard]] ProcessIdentity process();

}  // namespace device
