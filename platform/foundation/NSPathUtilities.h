#pragma once
// Where an application keeps its files.
//
//   auto dirs = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
//   dirs->firstObject()   // "/var/mobile/Containers/Data/Application/<UUID>/Documents"
//
// The user domain's folders lie in the running application's data container
// (device::process().dataContainer) and are device paths. Without tilde
// expansion they read "~/Documents" and so on. Other domains hold none of
// these folders on the device, and other directories are not provided: both
// give an empty list.

#include "platform/objc/Object.h"

class NSArray;

enum NSSearchPathDirectory : unsigned long {
  NSLibraryDirectory = 5,
  NSDocumentDirectory = 9,
  NSCachesDirectory = 13,
};

enum NSSearchPathDomainMask : unsigned long {
  NSUserDomainMask = 1,
  NSLocalDomainMask = 2,
  NSNetworkDomainMask = 4,
  NSSystemDomainMask = 8,
  NSAllDomainsMask = 0x0ffff,
};

// An array of NSString.
objc::Strong<NSArray> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                          NSSearchPathDomainMask domains, bool expandTilde);
