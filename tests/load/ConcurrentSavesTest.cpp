// Saves in flight at once: six clip viewers save six different clips from the
// loopback server. Every save writes the same temporary clip, so each import
// must take the file as it stood when its own save handed it over.
#include "tests/hook/HostFixture.h"

#include "apps/loopback/LoopbackHttpServer.h"
#include "platform/assetslibrary/Album.h"
#include "platform/device/DeviceRoot.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/NSURL.h"
#include "platform/device/RunLoop.h"
#include "tests/support/Clips.h"

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace test_hook {
namespace {

using namespace std::chrono_literals;
using test_support::paddedClip;
using test_support::readFile;

constexpr int kSaves = 6;

std::size_t hashOf(const std::string& bytes) { return std::hash<std::string>{}(bytes); }

// Holds every worker of the global queue until opened, so that downloads
// queued meanwhile wait, and then start together. The held tasks share the
// gate's state, which outlives the gate until the last of them has woken.
class GlobalQueueGate {
 public:
  GlobalQueueGate() : state_(std::make_shared<State>()) {
    for (std::size_t i = 0; i < dispatch::kMaxWorkers; ++i) {
      dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [state = state_] {
        std::unique_lock lock(state->mutex);
        ++state->held;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->open; });
      });
    }
  }
  ~GlobalQueueGate() { open(); }
  GlobalQueueGate(const GlobalQueueGate&) = delete;
  GlobalQueueGate& operator=(const GlobalQueueGate&) = delete;

  // True once every worker is held, within a bound.
  bool holdingEveryWorker() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, 20s, [&] { return state_->held == dispatch::kMaxWorkers; });
  }
  void open() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t held = 0;
    bool open = false;
  };
  std::shared_ptr<State> state_;
};

class ConcurrentSaves : public HostFixture {
 protected:
  ConcurrentSaves() { setPreference("enable", true); }

  loopback::LoopbackHttpServer server_;
};

TEST_F(ConcurrentSaves, SixOverlappingSavesEachImportTheirOwnClip) {
  std::multiset<std::size_t> clipHashes;
  std::vector<std::string> paths;
  for (int i = 0; i < kSaves; ++i) {
    std::string clip = paddedClip(static_cast<std::size_t>(i + 1) * 256 * 1024);
    clipHashes.insert(hashOf(clip));
    paths.push_back("/clip" + std::to_string(i) + ".mp4");
    server_.serveBytes(paths.back(), std::move(clip));
  }
  ASSERT_EQ(std::set<std::size_t>(clipHashes.begin(), clipHashes.end()).size(), std::size_t{kSaves});

  // Every save gets to "Downloading" while the downloads wait at the gate;
  // then all six download at once, and their writes and imports queue on the
  // main queue one after another, each import still copying as the next
  // save replaces the temporary clip.
  {
    GlobalQueueGate gate;
    ASSERT_TRUE(gate.holdingEveryWorker());
    for (const auto& path : paths) startSave(server_.url(path));
    for (const auto& path : paths) EXPECT_EQ(server_.requestCount(path), 0u) << path;
    EXPECT_EQ(overlaysShown("Downloading"), std::size_t{kSaves});
  }
  ASSERT_TRUE(dispatch::waitForGlobalQueueIdle(30s));
  ASSERT_TRUE(device::RunLoop::main().runUntil([&] { return outcomesShown() == std::size_t{kSaves}; }, 30s));

  EXPECT_EQ(overlaysShown("DONE!"), std::size_t{kSaves});
  for (const auto& path : paths) EXPECT_EQ(server_.requestCount(path), 1u) << path;
  auto album = assetslibrary::albumAssets();
  ASSERT_EQ(album.size(), std::size_t{kSaves});
  // The clips are all different: a clip lost to another save's write, or
  // imported twice, shows here.
  std::multiset<std::size_t> importedHashes;
  for (const auto& asset : album) importedHashes.insert(hashOf(readFile(device::resolve(asset))));
  EXPECT_EQ(importedHashes, clipHashes);
}

}  // namespace
}  // namespace test_hook
