// The device's conditions file on arbitrary bytes: the input is the whole
// content of /device.plist, read as every command reads it at start-up.
#include "tests/support/ScratchDeviceRoot.h"
#include "platform/device/Conditions.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Prints the broken rule and aborts, so the fuzzer keeps the input as a crash.
void fail(const char* rule) {
  std::fprintf(stderr, "fuzz_conditions: %s\n", rule);
  std::abort();
}

std::filesystem::path prepareConditionsFile() {
  // Made once, on the first call, before the path is resolved, so the conditions file lies inside
  // the scratch folder for the whole run.
  static test_support::ScratchDeviceRoot root("klipo-fuzz");
  return device::resolve(device::kConditionsPath);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = prepareConditionsFile();
  {
    // Truncating on every input keeps no bytes of a longer earlier input.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  std::string error;
  auto conditions = device::loadConditions(error);
  if (!conditions) {
    // Only two outcomes are allowed: a refusal with a reason, or conditions that pass both checks
    // below.
    if (error.empty()) fail("a refused file gives a reason");
    return 0;
  }
  // Any accepted file must give an application for the "https" scheme.
  if (!conditions->appForScheme("https")) fail("the browser is always installed");
  if (conditions->adResponse != "ad" && conditions->adResponse != "failure") fail("AdResponse is ad or failure");
  return 0;
}
