// The loader's filter on an arbitrary property list: parsing, then matching
// against a few processes, with the rules that must hold whatever the list.
#include "platform/device/Process.h"
#include "platform/substrate/Filter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void fail(const char* rule) {
  std::fprintf(stderr, "fuzz_filter: %s\n", rule);
  std::abort();
}

// A process named after the filter's own first entries.
device::ProcessIdentity namedBy(const substrate::Filter& filter) {
  device::ProcessIdentity process;
  if (filter.bundles && !filter.bundles->empty()) process.bundleIdentifier = filter.bundles->front();
  if (filter.executables && !filter.executables->empty()) process.executableName = filter.executables->front();
  return process;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto filter = substrate::parseFilter(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!filter) {
    if (error.empty()) fail("a refused filter gives a reason");
    return 0;
  }

  const device::ProcessIdentity processes[] = {
      {"com.tessaly.client", "Tessaly", "/var/mobile/Containers/Data/Application/A"},
      {std::nullopt, "launchd", ""},
      namedBy(*filter),
  };
  substrate::Filter all = *filter;
  all.any = false;
  substrate::Filter any = *filter;
  any.any = true;
  bool hasLists = filter->bundles || filter->executables || filter->classes;
  for (const auto& process : processes) {
    bool matchesAll = substrate::matches(all, process);
    bool matchesAny = substrate::matches(any, process);
    if (substrate::matches(*filter, process) != (filter->any ? matchesAny : matchesAll)) fail("Mode picks the rule");
    if (matchesAll && !matchesAny) fail("every list matching means one list matches");
    if (!hasLists && !matchesAll) fail("a filter without lists matches every process");
  }
  // Named after its own entries, a process passes the bundle and executable
  // lists whenever they are not empty.
  if (!filter->classes && (!filter->bundles || !filter->bundles->empty()) &&
      (!filter->executables || !filter->executables->empty()) && !substrate::matches(all, processes[2])) {
    fail("a process named by the filter's first entries matches it");
  }
  return 0;
}
