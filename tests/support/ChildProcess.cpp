/*
 * Runs a program as a child process with its standard output and error piped back, each pipe
 * drained by its own reader thread into a buffer guarded by `mutex_`. Every chunk and every end of
 * stream wakes `changed_`, which `waitForError` and `wait` block on with a time bound. `wait`
 * joins both readers, closes the pipes and reaps the child. `running` reaps without blocking, and
 * once a wait status is recorded later reaps return at once.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace test_support {

ChildProcess::ChildProcess(std::vector<std::string> arguments, std::optional<rlim_t> fileSizeLimit) {
  int outPipe[2];
  int errPipe[2];
  // When a pipe cannot be made, `pid_` stays -1, so `started()` is false and both `wait` and the
  // destructor do nothing.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return;
  }
  std::vector<char*> argv;
  // These pointers borrow the storage of `arguments`, so `arguments` must stay alive until `execv`
  // has copied them.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  // The pipes are close-on-exec, so in the exec'd program only the duplicated standard output and
  // error stay open.
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec. A test killed by its timeout
    // takes its children with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    if (fileSizeLimit) {
      // Soft and hard limits are both set. Resetting SIGXFSZ to its default makes a write past the
      // limit kill the child rather than just fail.
      rlimit limit{*fileSizeLimit, *fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_DFL);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // With the parent's write ends closed above, a reader sees end of file once the child's side
  // closes.
  out_.fd = outPipe[0];
  err_.fd = errPipe[0];
  // When `fork` fails, the read ends are closed and the negative `pid_` keeps `wait` and the
  // destructor from touching them.
  if (pid_ < 0) {
    ::close(out_.fd);
    ::close(err_.fd);
    return;
  }
  out_.reader = std::thread([this] { read(out_); });
  err_.reader = std::thread([this] { read(err_); });
}

ChildProcess::~ChildProcess() {
  if (running()) ::kill(pid_, SIGKILL);
  if (started()) (void)wait();
}

void ChildProcess::read(Stream& stream) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(stream.fd, buffer, sizeof buffer);
    // An interrupted read is retried. Any other error ends the stream as end of file does. The
    // lock is taken only after `read` returns, so a blocked reader never holds it.
    if (n < 0 && errno == EINTR) continue;
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      stream.ended = true;
      changed_.notify_all();
      return;
    }
    stream.text.append(buffer, static_cast<std::size_t>(n));
    changed_.notify_all();
  }
}

void ChildProcess::reap(int options) {
  if (!started() || waitStatus_) return;
  int status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(pid_, &status, options);
  } while (reaped < 0 && errno == EINTR);
  // With `WNOHANG`, a child still running gives 0, so `waitStatus_` stays empty.
  if (reaped == pid_) waitStatus_ = status;
}

bool ChildProcess::running() {
  reap(WNOHANG);
  return started() && !waitStatus_;
}

bool ChildProcess::waitForError(std::string_view text, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  // The predicate also stops at end of stream, so a child that exits without the text does not
  // hold the caller for the whole bound. The final `find` tells the two outcomes apart.
  return changed_.wait_for(lock, bound,
                           [&] { return err_.text.find(text) != std::string::npos || err_.ended; }) &&
         err_.text.find(text) != std::string::npos;
}

ChildRun ChildProcess::wait(std::chrono::milliseconds bound) {
  ChildRun run;
  if (!started()) return run;
  {
    std::unique_lock lock(mutex_);
    bool ended = changed_.wait_for(lock, bound, [&] { return out_.ended && err_.ended; });
    if (!ended && !waitStatus_) ::kill(pid_, SIGKILL);  // not yet reaped: the pid is still the child's
  }
  // The readers are joined outside the lock, since each one takes the mutex to append.
  for (Stream* stream : {&out_, &err_}) {
    if (stream->reader.joinable()) stream->reader.join();
    if (stream->fd >= 0) ::close(std::exchange(stream->fd, -1));
  }
  reap(0);
  std::lock_guard lock(mutex_);
  run.out = out_.text;
  run.err = err_.text;
  // For example, `exit(3)` gives status 3 and signal 0, while a SIGKILL leaves status -1 and gives
  // signal 9.
  if (waitStatus_ && WIFEXITED(*waitStatus_)) run.status = WEXITSTATUS(*waitStatus_);
  if (waitStatus_ && WIFSIGNALED(*waitStatus_)) run.signal = WTERMSIG(*waitStatus_);
  return run;
}

ChildRun runChild(std::vector<std::string> arguments, std::chrono::milliseconds bound) {
  return ChildProcess(std::move(arguments)).wait(bound);
}

}  // namespace test_support
