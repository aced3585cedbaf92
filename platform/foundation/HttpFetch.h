#pragma once
// Reads a whole http or https resource with libcurl, for NSData's
// dataWithContentsOfURL:.
//
//   auto body = foundation::fetchHttp("https://example.com/clip.mp4");  // none on any failure
//
// Redirects are followed, at most kMaxRedirects of them and only to http and
// https; TLS peers and host names are verified; no proxy is used. The body
// counts only when the final status is 2xx and it is as long as its
// Content-Length announced. There is no time limit: a server that stops
// sending holds the caller, while one that closes the connection ends the
// read as a failure. The body is kept in one buffer, sized up front from
// Content-Length where the server gives it and grown without copying
// otherwise; a body that memory cannot hold fails the read.
// Thread safety: may be called from any thread; each call has its own transfer.

#include "platform/device/Bytes.h"

#include <optional>
#include <string>

namespace foundation {

inline constexpr long kMaxRedirects = 16;

[[nodiscard]] std::optional<device::Bytes> fetchHttp(const std::string& url);

}  // namespace foundation
