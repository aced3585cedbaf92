/*
 * Registers NSData, builds instances from a URL, a file path or a byte span, and writes the held
 * bytes back to a file. Every load goes through dataOf, which turns a missing result from the
 * fetch or file helpers into nil. http and https URLs go to the HTTP fetcher, and file URLs go
 * through their path to the file reader.
 */
#include "platform/foundation/NSData.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/HttpFetch.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/ClassBuilder.h"

Class NSData::objcClass() {
  static Class cls = objc::ClassBuilder<NSData, NSObject>("NSData")
                         .classMethod<&NSData::dataWithContentsOfURL>("dataWithContentsOfURL:")
                         .classMethod<&NSData::dataWithContentsOfFile>("dataWithContentsOfFile:")
                         .method<&NSData::length>("length")
                         .method<&NSData::writeToFileAtomically>("writeToFile:atomically:")
                         .build();
  return cls;
}

namespace {

objc::Strong<NSData> dataOf(std::optional<device::Bytes> bytes) {
  return bytes ? objc::make<NSData>(std::move(*bytes)) : nullptr;
}

// A file URL names a device path on this device: no host, or "localhost".
objc::Strong<NSData> dataOfFileURL(const NSURL& url) {
  const auto& host = url.parts().host;
  // Only an absent or empty host, or exactly "localhost", passes; a file URL naming another host
  // gives nil without touching the disk.
  if (host && !host->empty() && *host != "localhost") return nullptr;
  auto path = url.path();
  return path ? NSData::dataWithContentsOfFile(path.get()) : nullptr;
}

}  // namespace

NSData::NSData(std::span<const std::uint8_t> bytes) {
  // A failed append, when memory runs out, clears the buffer, so the object never holds a partial
  // copy.
  if (!bytes_.append(bytes)) bytes_.clear();
}

objc::Strong<NSData> NSData::dataWithContentsOfURL(NSURL* url) {
  if (!url) return nullptr;
  if (url->hasScheme("http") || url->hasScheme("https")) return dataOf(foundation::fetchHttp(url->text()));
  if (url->isFileURL()) return dataOfFileURL(*url);
  // Any other scheme gives nil.
  return nullptr;
}

objc::Strong<NSData> NSData::dataWithContentsOfFile(NSString* path) {
  return path ? dataOf(foundation::readFile(path->utf8())) : nullptr;
}

bool NSData::writeToFileAtomically(NSString* path, bool atomically) const {
  if (!path) return false;
  return atomically ? foundation::writeFileAtomically(path->utf8(), bytes_.span(), nullptr)
                    : foundation::writeFile(path->utf8(), bytes_.span(), nullptr);
}
