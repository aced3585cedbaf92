// Linked into every executable. Two libraries keep allocations that live as
// long as the process in places the leak checker cannot see:
//   - the GNU Objective-C runtime, from its start-up;
//   - OpenSSL (under libcurl), per-thread state of the dispatch workers that
//     are still alive when the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libobjc.so\nleak:libcrypto.so\n"; }

// The list of suppressions used would otherwise end every process's
// standard error, which the device tool's callers read.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
