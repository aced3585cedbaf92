// Linked into every executable: the GNU Objective-C runtime keeps a few
// allocations of its own start-up only in places the leak checker cannot
// see, so they are reported as leaks though they live as long as the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libobjc.so\n"; }
