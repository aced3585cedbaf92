#pragma once
// Immutable bytes.
//
// dataWithContentsOfURL: reads a whole http, https or file URL, blocking the
// calling thread with no time limit of its own. Redirects are followed, to
// http and https only and at most foundation::kMaxRedirects of them (a loop
// fails); TLS is verified; the body counts only when the final
// status is a success (2xx). Any failure (connection, status, a body shorter
// than announced, another scheme, a missing file, a path that is not a
// regular file, not enough memory for the content) gives none. File URLs and
// paths name device paths.
//
// writeToFile:atomically:YES writes a temporary file in the destination's
// folder, flushes it, then renames it over the destination: a partial file
// never stands at the path, and on failure the destination is unchanged
// (see Files.h). With atomically:NO the file is rewritten in place. Either
// returns false when the file cannot be written, a missing folder for one.
//
//   auto data = NSData::dataWithContentsOfURL(url.get());   // none on failure
//   data->writeToFileAtomically(path.get(), true);           // "writeToFile:atomically:"

#include "platform/device/Bytes.h"
#include "platform/objc/Object.h"

#include <cstdint>
#include <span>

class NSString;
class NSURL;

class NSData : public NSObject {
  OBJC_CLASS(NSData);

  NSData() = default;
  explicit NSData(device::Bytes bytes) : bytes_(std::move(bytes)) {}
  // A copy of `bytes`; empty when memory runs out.
  explicit NSData(std::span<const std::uint8_t> bytes);

  static objc::Strong<NSData> dataWithContentsOfURL(NSURL* url);
  static objc::Strong<NSData> dataWithContentsOfFile(NSString* path);

  [[nodiscard]] unsigned long length() const { return bytes_.size(); }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return bytes_.span(); }
  // How much memory holds the bytes.
  [[nodiscard]] std::size_t capacity() const { return bytes_.capacity(); }
  bool writeToFileAtomically(NSString* path, bool atomically) const;

 private:
  device::Bytes bytes_;
};
