/*
 * Forks a child that lowers its file-size limit, restores SIGXFSZ's default action, runs the work
 * and exits 0; the parent reports whether SIGXFSZ ended it.
 */
#include "tests/support/FileSizeKill.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

bool killedByFileSizeLimit(rlim_t limit, const std::function<void()>& work) {
  pid_t child = ::fork();
  // A failed fork counts as not killed.
  if (child < 0) return false;
  if (child == 0) {
    rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::signal(SIGXFSZ, SIG_DFL);
    work();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

}  // namespace test_support
