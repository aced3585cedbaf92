// The hook library's reading rule on an arbitrary preferences file: the input
// is the file's whole content, read for both keys the hook library reads.
#include "tests/support/ScratchDeviceRoot.h"
#include "hook/ReadPreference.h"
#include "shared/PreferenceNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::filesystem::path preparePreferencesFile() {
  static test_support::ScratchDeviceRoot root("klipo-fuzz");
  auto file = device::resolve(shared::kPreferencesPath);
  std::filesystem::create_directories(file.parent_path());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = preparePreferencesFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  // The file is loaded afresh for each key, as at two decision points.
  for (const char* key : {shared::kEnableKey, shared::kHideKey}) {
    static_cast<void>(hook::readPreference(key));
  }
  return 0;
}
