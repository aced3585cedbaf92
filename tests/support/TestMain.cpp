// The main of every test binary. A test gets a process of its own, as under
// ctest, however the binary is run: the device's process-wide state (hooks
// installed for good, classes registered once, the host application and the
// run loop) is set up by one test and cannot be undone for the next.
//
//   build/debug/tests/hook/hook_tests                          each test in a child process
//   build/debug/tests/hook/hook_tests --gtest_filter='Save.*'  likewise, for those selected
//   build/debug/tests/hook/hook_tests --gtest_filter=Save.SavesTheClipIntoTheAlbum
//                                                              one test: runs in this process
//
// With more than one test selected, the binary lists them (running itself
// with --gtest_list_tests and the same arguments), runs itself once per test
// with a filter naming that test alone, and ends with a summary; its exit
// status is non-zero when any test failed or crashed. Listing, and a
// selection of one test, run here as GoogleTest's own main would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Set for the children, which run the one test they are given.
constexpr const char* kChildVariable = "KLIPO_TEST_ALONE";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Runs this binary with `arguments`; its exit status, or 128 + the signal
// that ended it. Its standard output goes to `output` when given, else to
// this process's.
int runSelf(const std::vector<std::string>& arguments, std::string* output) {
  int pipeFds[2] = {-1, -1};
  if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    if (output) ::dup2(pipeFds[1], STDOUT_FILENO);  // the pipe's own descriptors close at exec
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  if (output) {
    ::close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) {
        output->append(buffer, static_cast<std::size_t>(n));
      } else if (errno != EINTR) {
        break;
      }
    }
    ::close(pipeFds[0]);
  }
  if (child < 0) return -1;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The full names of the tests that --gtest_list_tests prints.
std::vector<std::string> namesIn(const std::string& listing) {
  std::vector<std::string> names;
  std::string suite;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(start, end - start);
    start = end + 1;
    line = line.substr(0, line.find("  #"));  // "  # GetParam() = ..."
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    if (line[0] != ' ') {
      suite = line;  // "Suite."
    } else {
      names.push_back(suite + line.substr(line.find_first_not_of(' ')));
    }
  }
  return names;
}

// Whether the arguments can select more than one test. A filter that names
// one test exactly, as ctest gives it, cannot.
bool mayRunSeveral(int argc, char** argv) {
  if (std::getenv(kChildVariable)) return false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (startsWith(argument, "--gtest_list_tests")) return false;
    if (startsWith(argument, "--gtest_filter=") &&
        argument.find_first_of("*?:-", std::strlen("--gtest_filter=")) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Runs each of `names` in a child of its own; the exit status for them all.
int runEachAlone(const std::vector<std::string>& names, int argc, char** argv) {
  std::vector<std::string> passOn;  // the arguments, less any filter and report file
  for (int i = 1; i < argc; ++i) {
    if (startsWith(argv[i], "--gtest_output")) {
      std::fprintf(stderr, "%s: no report file is written when each test runs in a process of its own; "
                           "name one test with --gtest_filter for one\n", argv[0]);
    } else if (!startsWith(argv[i], "--gtest_filter=")) {
      passOn.emplace_back(argv[i]);
    }
  }
  ::setenv(kChildVariable, "1", 1);
  std::vector<std::string> failed;
  for (const auto& name : names) {
    std::vector<std::string> one{argv[0]};
    one.insert(one.end(), passOn.begin(), passOn.end());
    one.push_back("--gtest_filter=" + name);
    int status = runSelf(one, nullptr);
    if (status > 128) {
      failed.push_back(name + " (ended by signal " + std::to_string(status - 128) + ")");
    } else if (status != 0) {
      failed.push_back(name);
    }
  }
  std::printf("\n[==========] %zu tests, each in a process of its own: %zu passed or skipped, %zu failed\n", names.size(),
              names.size() - failed.size(), failed.size());
  for (const auto& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
  return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (mayRunSeveral(argc, argv)) {
    std::vector<std::string> list(argv, argv + argc);
    list.emplace_back("--gtest_list_tests");
    std::string printed;
    if (runSelf(list, &printed) != 0) {
      std::fprintf(stderr, "%s: cannot list the tests\n", argv[0]);
      return 1;
    }
    auto names = namesIn(printed);
    if (names.size() > 1) return runEachAlone(names, argc, argv);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
