// The host setting a user name on its reply author label with the hook
// library loaded (setText: through the runtime: the hook reads the
// preferences file, then calls the host's own setter) next to the host's own
// setter alone (UILabel's setText: implementation called directly, no hook).
// The difference is the hook's read of the preferences file; one bare
// preference read, as the hook does it, is measured beside them to show it.
//
// This process is the host: the deliverables are installed into a device root
// of its own, with "hide" on in the preferences file, and the device's loader
// loads the hook library at launch.
#include "tests/support/ScratchDeviceRoot.h"
#include "apps/host/HostApplication.h"
#include "apps/installer/Installer.h"
#include "platform/device/DeviceRoot.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/objc/Send.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace objc::literals;

namespace {

constexpr const char* kPath = "/var/mobile/Library/Preferences/TessalyPrefs.plist";

[[noreturn]] void quit(const std::string& why) {
  std::fprintf(stderr, "klipo_bench_label_set: %s\n", why.c_str());
  std::exit(1);
}

struct HookedHost {
  HookedHost() {
    std::string error;
    if (!installer::install({}, error)) quit(error);
    auto prefs = objc::make<NSMutableDictionary>();
    for (const char* key : {"enable", "hide", "redirect1", "redirect2"}) {
      prefs->setObjectForKey(NSNumber::numberWithBool(true).get(), NSString::from(key).get());
    }
    if (!foundation::writePropertyList(prefs.get(), kPath, foundation::PropertyListFormat::Binary, &error)) {
      quit(error);
    }
    app = &host::HostApplication::launch({});
    const auto& loaded = app->loaded().loaded;
    if (std::find(loaded.begin(), loaded.end(), "TessalyKlipo.dylib") == loaded.end()) {
      quit("the device's loader did not load the hook library");
    }
    objc::send<void(NSString*)>(app->authorLabel(), "setText:"_sel, NSString::from("u/reader").get());
    if (app->authorLabel()->text()->utf8() != "Hello World") quit("the hook did not hide the user name");
  }
  test_support::ScratchDeviceRoot root{"klipo-bench"};
  host::HostApplication* app = nullptr;
};

HookedHost& hookedHost() {
  static HookedHost host;
  return host;
}

void BM_HookedLabelSet(benchmark::State& state) {
  const auto& label = hookedHost().app->authorLabel();
  auto name = NSString::from("u/reader");
  for (auto _ : state) {
    objc::send<void(NSString*)>(label, "setText:"_sel, name.get());
  }
}
BENCHMARK(BM_HookedLabelSet);

void BM_HostSetterAlone(benchmark::State& state) {
  const auto& label = hookedHost().app->authorLabel();
  auto name = NSString::from("u/reader");
  SEL setText = "setText:"_sel;
  auto setter = objc::fromImp<void (*)(id, SEL, NSString*)>(
      method_getImplementation(class_getInstanceMethod(UILabel::objcClass(), setText)));
  for (auto _ : state) {
    setter(label.objcId(), setText, name.get());
  }
}
BENCHMARK(BM_HostSetterAlone);

void BM_PreferenceRead(benchmark::State& state) {
  hookedHost();
  auto path = NSString::from(kPath);
  auto key = NSString::from("hide");
  for (auto _ : state) {
    auto prefs = NSMutableDictionary::dictionaryWithContentsOfFile(path.get());
    auto value = prefs ? prefs->objectForKeyedSubscript(key.get()) : nullptr;
    bool on = value && objc::send<bool()>(value, "boolValue"_sel);
    benchmark::DoNotOptimize(on);
  }
}
BENCHMARK(BM_PreferenceRead);

}  // namespace

BENCHMARK_MAIN();
