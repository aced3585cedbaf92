#include "platform/foundation/HttpFetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

namespace foundation {

namespace {

struct Transfer {
  CURL* curl;
  device::Bytes body;
  bool sized = false;
};

// Each response's status line starts its headers; a body seen before it
// belonged to a response that was left for a redirect.
size_t onHeader(char* line, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  size_t length = size * count;
  if (length >= 5 && std::memcmp(line, "HTTP/", 5) == 0) {
    transfer->body.clear();
    transfer->sized = false;
  }
  return length;
}

// A body that cannot be held ends the transfer: returning less than was
// handed over makes libcurl stop with a write error.
size_t onBody(char* bytes, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  size_t length = size * count;
  if (!transfer->sized) {
    transfer->sized = true;
    // The whole announced length at once: its pages are only taken as the
    // bytes arrive, and a body that cannot be held fails now, not at the end.
    curl_off_t announced = -1;
    if (curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0 && !transfer->body.reserve(static_cast<size_t>(announced))) {
      return 0;
    }
  }
  return transfer->body.append({reinterpret_cast<const std::uint8_t*>(bytes), length}) ? length : 0;
}

void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<device::Bytes> fetchHttp(const std::string& url) {
  initialiseOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::nullopt;
  Transfer transfer{curl.get(), {}, false};
  CURL* c = curl.get();
  bool configured =
      curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      // The device has no proxy settings; the host's environment is not its.
      curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
      // Large reads: clips run to tens of megabytes.
      curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024L) == CURLE_OK;
  if (!configured || curl_easy_perform(c) != CURLE_OK) return std::nullopt;
  long status = 0;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 299) {
    return std::nullopt;
  }
  return std::move(transfer.body);
}

}  // namespace foundation
