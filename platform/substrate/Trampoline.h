#pragma once
// Functions that call on to a superclass's implementation of a selector,
// looked up afresh at each call. They work for a method of any signature
// because they never touch its arguments: each saves the argument
// registers, looks the implementation up, restores them and jumps to it.
// 256-bit vector arguments are not supported (only xmm halves are saved).

#include <objc/runtime.h>

namespace substrate {

// A new function on pages of its own that are never writable and executable
// at once; none (and an "MS:Error: ..." log line) when memory cannot be had.
// It lives as long as the process.
[[nodiscard]] IMP makeSuperTrampoline(Class superclass, SEL selector);

}  // namespace substrate
