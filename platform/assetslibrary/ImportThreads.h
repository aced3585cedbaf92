#pragma once
// The threads that imports run on: one of its own per import, never the main
// thread. Every thread is joined, by a later start, by waitForImports, or at
// the latest when the process exits (static destruction waits for imports
// still running), so none outlives the process unjoined.
//
//   assetslibrary::runOnImportThread([clip = std::move(fd)] { ... });
//   assetslibrary::waitForImports(std::chrono::seconds(5));
//
// Thread safety: both may be called from any thread, but waitForImports not
// from an import's own work (it would wait for itself).

#include "platform/objc/Block.h"

#include <chrono>

namespace assetslibrary {

// Starts `work` on a new thread and returns at once.
void runOnImportThread(objc::OnceBlock work);

// Waits, up to `bound`, until every import started so far has finished (its
// completion called and let go); true when none is left running.
bool waitForImports(std::chrono::milliseconds bound);

}  // namespace assetslibrary
