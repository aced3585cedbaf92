/*
 * Answers folder lookups by joining a fixed subpath to a home folder, either the process's data
 * container or the literal "~"; the array holds one path or none.
 */
#include "platform/foundation/NSPathUtilities.h"

#include "platform/device/Process.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSString.h"

namespace {

// The folder's place inside the home folder, or none.
const char* homeRelative(NSSearchPathDirectory directory) {
  switch (directory) {
    case NSLibraryDirectory: return "/Library";
    case NSDocumentDirectory: return "/Documents";
    case NSCachesDirectory: return "/Library/Caches";
  }
  return nullptr;
}

}  // namespace

objc::Strong<NSArray> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                          NSSearchPathDomainMask domains, bool expandTilde) {
  std::vector<objc::Strong<NSObject>> paths;
  const char* relative = homeRelative(directory);
  // Only the user-domain bit counts: NSAllDomainsMask includes it, while NSLocalDomainMask alone
  // gives an empty array.
  if (relative && (domains & NSUserDomainMask) != 0) {
    std::string home = expandTilde ? device::process().dataContainer : "~";
    paths.push_back(NSString::from(home + relative));
  }
  return objc::make<NSArray>(std::move(paths));
}
