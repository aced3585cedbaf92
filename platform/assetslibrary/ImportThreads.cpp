#include "platform/assetslibrary/ImportThreads.h"

#include "platform/objc/Object.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace assetslibrary {

namespace {

// A thread moves itself from running_ to finished_ as its last step; whoever
// comes next joins it, outside the lock.
class ImportThreads {
 public:
  ImportThreads() = default;
  ImportThreads(const ImportThreads&) = delete;
  ImportThreads& operator=(const ImportThreads&) = delete;
  ~ImportThreads() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return running_.empty(); });
    joinFinished(lock);
  }

  void start(objc::OnceBlock work) {
    std::unique_lock lock(mutex_);
    joinFinished(lock);
    std::uint64_t id = nextId_++;
    try {
      // Inserted under the lock, so the thread cannot finish before it is listed.
      running_.emplace(id, std::thread([this, id, work = std::move(work)]() mutable {
                         ::pthread_setname_np(::pthread_self(), "klipo-import");
                         std::move(work)();
                         finish(id);
                       }));
    } catch (const std::system_error& error) {
      objc::fatal("ALAssetsLibrary: cannot start an import thread: %s", error.what());
    }
  }

  bool waitFor(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    bool idle = idle_.wait_for(lock, bound, [&] { return running_.empty(); });
    joinFinished(lock);
    return idle;
  }

 private:
  void finish(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto node = running_.extract(id);
    finished_.push_back(std::move(node.mapped()));
    if (running_.empty()) idle_.notify_all();
  }

  // Joins the threads that have finished their work; takes the lock again before returning.
  void joinFinished(std::unique_lock<std::mutex>& lock) {
    std::vector<std::thread> done = std::exchange(finished_, {});
    lock.unlock();
    for (auto& thread : done) thread.join();
    lock.lock();
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  std::map<std::uint64_t, std::thread> running_;
  std::vector<std::thread> finished_;
  std::uint64_t nextId_ = 1;
};

ImportThreads& importThreads() {
  static ImportThreads threads;
  return threads;
}

}  // namespace

void runOnImportThread(objc::OnceBlock work) { importThreads().start(std::move(work)); }

bool waitForImports(std::chrono::milliseconds bound) { return importThreads().waitFor(bound); }

}  // namespace assetslibrary
