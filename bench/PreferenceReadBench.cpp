// One preference read as the hook library does it at every decision point
// (load the whole file into a dictionary, look the key up, read it as a
// boolean), next to the bare cost of opening, reading and parsing the same
// file with libplist.
#include "tests/support/ScratchDeviceRoot.h"
#include "hook/ReadPreference.h"
#include "platform/device/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kPath = "/var/mobile/Library/Preferences/TessalyPrefs.plist";

// The file as the Settings application leaves it: a binary property list
// with the four switches.
struct PreferencesFile {
  PreferencesFile() {
    std::filesystem::create_directories(device::resolve("/var/mobile/Library/Preferences"));
    auto prefs = objc::make<NSMutableDictionary>();
    for (const char* key : {"enable", "hide", "redirect1", "redirect2"}) {
      prefs->setObjectForKey(NSNumber::numberWithBool(true).get(), NSString::from(key).get());
    }
    std::string error;
    if (!foundation::writePropertyList(prefs.get(), kPath, foundation::PropertyListFormat::Binary, &error)) {
      std::fprintf(stderr, "cannot write the preferences file: %s\n", error.c_str());
      std::exit(1);
    }
    hostPath = device::resolve(kPath).string();
  }
  test_support::ScratchDeviceRoot root{"klipo-bench"};
  std::string hostPath;
};

PreferencesFile& file() {
  static PreferencesFile f;
  return f;
}

void BM_PreferenceRead(benchmark::State& state) {
  file();
  for (auto _ : state) {
    bool on = hook::readPreference("hide");
    benchmark::DoNotOptimize(on);
  }
}
BENCHMARK(BM_PreferenceRead);

void BM_BareLibplistRead(benchmark::State& state) {
  const std::string& path = file().hostPath;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> bytes;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    uint8_t on = 0;
    if (plist_t node = plist_dict_get_item(root, "hide")) plist_get_bool_val(node, &on);
    plist_free(root);
    benchmark::DoNotOptimize(on);
  }
}
BENCHMARK(BM_BareLibplistRead);

}  // namespace

BENCHMARK_MAIN();
