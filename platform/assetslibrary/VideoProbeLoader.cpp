#include "platform/assetslibrary/VideoProbeLoader.h"

#include "platform/assetslibrary/VideoProbeModule.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace assetslibrary {

namespace {

struct Loaded {
  ProbeFunction probe = nullptr;
  std::string error;  // why there is none
};

// The module built beside this library.
std::string defaultModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&defaultModulePath), &info) || !info.dli_fname) {
    return kVideoProbeModuleFile;  // left to the dynamic linker's search
  }
  return (std::filesystem::path(info.dli_fname).parent_path() / kVideoProbeModuleFile).string();
}

Loaded load(const std::string& path) {
  // Lazy binding and a scope of its own: only what the probe calls is bound,
  // and nothing of libavformat's becomes visible to the rest of the process.
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!module) return {nullptr, dlerror()};
  const auto* table = static_cast<const VideoProbeModule*>(dlsym(module, kVideoProbeModuleSymbol));
  if (!table || !table->probe) {
    dlclose(module);
    return {nullptr, path + ": no video probe in the module"};
  }
  return {table->probe, {}};
}

// One load at a time. The future of a load started with std::async is waited
// for when its last copy goes, so a load still running at exit is finished
// before the loader is (the imports, which use it, are joined before that:
// their threads' record is made after the loader, when a library is made).
// When no thread can be started the load is deferred to the first probe.
class Loader {
 public:
  void preload() {
    std::lock_guard lock(mutex_);
    startUnlessUnderway();
  }

  bool ready() const { return probe_.load(std::memory_order_acquire) != nullptr; }

  std::variant<ProbeFunction, ImportError> probe() {
    if (ProbeFunction loaded = probe_.load(std::memory_order_acquire)) return loaded;
    std::shared_future<Loaded> loading;
    std::uint64_t setting = 0;
    {
      std::lock_guard lock(mutex_);
      startUnlessUnderway();
      loading = loading_;
      setting = setting_;
    }
    const Loaded& loaded = loading.get();
    if (!loaded.probe) {
      return ImportError{ALAssetsLibraryWriteFailedError, "the video probe cannot be loaded: " + loaded.error};
    }
    std::lock_guard lock(mutex_);
    if (setting == setting_) probe_.store(loaded.probe, std::memory_order_release);
    return loaded.probe;
  }

  std::string setPath(std::string path) {
    std::lock_guard lock(mutex_);
    probe_.store(nullptr, std::memory_order_release);
    loading_ = {};
    ++setting_;
    return std::exchange(path_, std::move(path));
  }

 private:
  // Under the lock. A load that failed is started again.
  void startUnlessUnderway() {
    if (loading_.valid() &&
        (loading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready || loading_.get().probe)) {
      return;
    }
    std::string path = path_.empty() ? defaultModulePath() : path_;
    auto task = [path = std::move(path)] { return load(path); };
    try {
      loading_ = std::async(std::launch::async | std::launch::deferred, task).share();
    } catch (const std::system_error&) {
      loading_ = std::async(std::launch::deferred, task).share();  // no thread to be had: load at the probe
    }
  }

  std::mutex mutex_;
  std::string path_;
  std::uint64_t setting_ = 0;  // counts setPath calls
  std::shared_future<Loaded> loading_;
  std::atomic<ProbeFunction> probe_{nullptr};
};

Loader& loader() {
  static Loader instance;
  return instance;
}

}  // namespace

void preloadVideoProbe() { loader().preload(); }

bool videoProbeLoaded() { return loader().ready(); }

std::optional<ImportError> probeWithModule(int fd) {
  auto probe = loader().probe();
  if (auto* failure = std::get_if<ImportError>(&probe)) return *failure;
  return std::get<ProbeFunction>(probe)(fd);
}

std::string setVideoProbeModulePath(std::string path) { return loader().setPath(std::move(path)); }

}  // namespace assetslibrary
