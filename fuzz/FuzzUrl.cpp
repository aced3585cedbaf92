// NSURL on arbitrary text: URLWithString: and its accessors, and
// fileURLWithPath: on the same text taken as a device path.
#include "tests/support/ScratchDeviceRoot.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Only the input's size is printed, not its bytes; the fuzzer keeps the input itself.
void fail(const char* rule, std::string_view text) {
  std::fprintf(stderr, "fuzz_url: %s (%zu bytes)\n", rule, text.size());
  std::abort();
}

// The characters a URL reference may hold at all: unreserved, reserved and "%".
bool isUrlCharacter(char c) {
  // The '\0' test matters because strchr matches a NUL against the string's terminator, which
  // would let a NUL byte pass as a URL character.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr);
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx give lengths 1 to 4; a stray
    // continuation byte or a lead of 0xF8 and above gives 0 and fails.
    std::size_t length = lead < 0x80 ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the lead's payload bits. For "é" (C3 A9): 0x7F >> 2 is 0x1F, C3 & 0x1F is
    // 0x03, and then (0x03 << 6) | 0x29 is 0xE9.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), code points past 0x10FFFF and
    // UTF-16 surrogates.
    static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

void checkURLWithString(std::string_view text) {
  auto url = NSURL::URLWithString(NSString::from(text).get());
  // A refused text has nothing to check.
  if (!url) return;
  for (char c : text) {
    if (!isUrlCharacter(c)) fail("a URL holds only URL characters", text);
  }
  if (url->absoluteString()->utf8() != text) fail("absoluteString is the text", text);
  if (url->description()->utf8() != text) fail("description is the text", text);
  auto scheme = url->scheme();
  if (scheme) {
    // The scheme must not be empty and must lead the text, followed by ':'.
    if (scheme->utf8().empty() || !text.starts_with(scheme->utf8() + ":")) fail("the scheme starts the text", text);
  } else if (url->isFileURL()) {
    fail("a file URL has a scheme", text);
  }
  // The path, query and fragment end the text, in that order.
  const auto& parts = url->parts();
  std::string tail = parts.path;
  if (parts.query) tail += "?" + *parts.query;
  if (parts.fragment) tail += "#" + *parts.fragment;
  if (!text.ends_with(tail)) fail("path, query and fragment end the text", text);
  // A host follows "//" or, after user information, "@".
  if (parts.host && text.find("//" + *parts.host) == std::string_view::npos &&
      text.find("@" + *parts.host) == std::string_view::npos) {
    fail("the host is part of the text", text);
  }
  // Only an unescaped path is compared, and path() drops one trailing slash unless the path is
  // just "/".
  if (auto path = url->path(); path && parts.path.find('%') == std::string::npos) {
    std::string expected = parts.path;
    if (expected.size() > 1 && expected.ends_with('/')) expected.pop_back();
    if (path->utf8() != expected) fail("an unescaped path reads as itself", text);
  }
}

void checkFileURLWithPath(std::string_view text) {
  auto url = NSURL::fileURLWithPath(NSString::from(text).get());
  // Any text, even empty or not UTF-8, must give a file URL whose text parses again.
  if (!url) fail("fileURLWithPath: always gives a URL", text);
  if (!url->isFileURL()) fail("fileURLWithPath: gives a file URL", text);
  auto again = NSURL::URLWithString(url->absoluteString().get());
  if (!again) fail("a file URL's text is a valid URL", text);
  auto path = url->path();
  // Bytes that are not UTF-8 must read back as no path at all.
  if (!isValidUtf8(text)) {
    if (path) fail("a path that is not UTF-8 reads as none", text);
    return;
  }
  if (!path) fail("a UTF-8 path reads back", text);
  // A relative path is taken from "/"; path drops one trailing slash (the
  // one an existing folder gains, or the text's own).
  std::string expected = text.starts_with('/') ? std::string(text) : "/" + std::string(text);
  if (expected.size() > 1 && expected.ends_with('/')) expected.pop_back();
  if (path->utf8() != expected) fail("path reads back the path", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Constructed on the first input and kept for the whole run, so every input runs with the same
  // scratch root.
  static test_support::ScratchDeviceRoot root("klipo-fuzz");
  std::string_view text(reinterpret_cast<const char*>(data), size);
  checkURLWithString(text);
  checkFileURLWithPath(text);
  return 0;
}
