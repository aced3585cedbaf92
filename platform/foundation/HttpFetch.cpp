#include "platform/foundation/HttpFetch.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

namespace foundation {

namespace {

// Beyond this an announced length is not trusted for preallocation: the
// buffer grows as the bytes arrive instead.
constexpr curl_off_t kLargestPreallocation = curl_off_t{1} << 30;

// The body's buffer is advised to take huge pages. Each 4 KiB page of a fresh
// buffer costs on its first touch: a page fault when the body is filled, and
// (measured in a virtual machine) again when the kernel first reads it, as the
// clip is written to a file. For a body of tens of megabytes that dominated
// both the read and the write; a 2 MiB page pays once for 512. Only advice:
// without transparent huge pages nothing changes.
void reserveBody(std::vector<std::uint8_t>& body, std::size_t capacity) {
  body.reserve(capacity);
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  auto start = reinterpret_cast<std::uintptr_t>(body.data());
  std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  std::uintptr_t last = (start + body.capacity()) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

struct Transfer {
  CURL* curl;
  std::vector<std::uint8_t> body;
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

size_t onBody(char* bytes, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  size_t length = size * count;
  if (!transfer->sized) {
    transfer->sized = true;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0) {
      reserveBody(transfer->body, static_cast<size_t>(std::min(announced, kLargestPreallocation)));
    }
  }
  // Without an announced length the buffer doubles, as the vector's own growth would.
  auto& body = transfer->body;
  if (body.capacity() - body.size() < length) reserveBody(body, std::max(body.size() + length, 2 * body.capacity()));
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
  body.insert(body.end(), begin, begin + length);
  return length;
}

void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::vector<std::uint8_t>> fetchHttp(const std::string& url) {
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
