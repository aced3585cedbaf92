#pragma once
// A program run as a process of its own, as a user runs it from a shell: its
// standard output and error collected as they come, its exit awaited.
//
//   test_support::ChildProcess tool({KLIPO_TOOL, "--device", root, "save"});
//   ASSERT_TRUE(tool.waitForError("waiting", 20s));   // an expected line, with a bound
//   auto run = tool.wait();                            // run.status, run.out, run.err
//
// A child still running when its owner goes is killed. Limits (the file-size
// limit, whose SIGXFSZ then kills the child) apply to the child alone.
// Thread safety: one owner thread.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

struct ChildRun {
  int status = -1;  // the exit status; -1 when a signal ended it (see `signal`) or it never started
  int signal = 0;   // the signal that ended it, or 0
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  // Whether it still runs (reaping it once it has ended).
  bool running();
  // Waits, at most `bound`, until its standard error holds `text`.
  bool waitForError(std::string_view text, std::chrono::milliseconds bound);
  // Waits, at most `bound` (then kills it), for it to end and for all of its output.
  ChildRun wait(std::chrono::milliseconds bound = std::chrono::seconds(120));

 private:
  struct Stream {
    int fd = -1;
    std::string text;
    bool ended = false;
    std::thread reader;
  };
  void read(Stream& stream);
  void reap(int options);

  pid_t pid_ = -1;
  std::optional<int> waitStatus_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Stream out_;
  Stream err_;
};

// Runs a program to its end.
ChildRun runChild(std::vector<std::string> arguments, std::chrono::milliseconds bound = std::chrono::seconds(120));

}  // namespace test_support
