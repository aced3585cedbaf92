#pragma once
// How the hook library reads one of its preferences, at every decision point:
//
//   if (hook::readPreference(shared::kEnableKey)) { ... }
//
// The whole preferences file is loaded again for each call; nothing is kept
// between calls. Every decision point calls it on the main thread.

namespace hook {

// The boolean reading of `key` in the preferences file. A missing or
// malformed file, a missing key, or a value that has no boolean reading
// reads false.
[[nodiscard]] bool readPreference(const char* key);

}  // namespace hook
