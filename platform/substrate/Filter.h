#pragma once
// A hook library's filter: which processes it is loaded into. See Loader.h
// for the property list's keys.

#include "platform/device/Process.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace substrate {

struct Filter {
  std::optional<std::vector<std::string>> bundles;
  std::optional<std::vector<std::string>> executables;
  std::optional<std::vector<std::string>> classes;
  bool any = false;  // Mode "Any"
};

// The filter in a property list's root node (plist_t); a Filter without
// lists when the list has no "Filter". None, with `error` set, when the root
// is not a dictionary or a key has the wrong type.
[[nodiscard]] std::optional<Filter> filterOf(void* root, std::string& error);
// The same for a property list's bytes, read as device::parsePropertyList
// reads them.
[[nodiscard]] std::optional<Filter> parseFilter(std::string_view bytes, std::string& error);

[[nodiscard]] bool matches(const Filter& filter, const device::ProcessIdentity& process);

}  // namespace substrate
