/*
 * Parses RFC 3986 URI references into NSURL parts and builds file URLs from device paths. The
 * character-class predicates feed allOf, which checks each component and its percent-escapes.
 * parseReference splits the text in a fixed order: scheme, then fragment, then query, then
 * authority (through parseAuthority and isIpLiteral), then path. URLWithString and fileURLWithPath
 * keep both the text and its parts, and the accessors read from those. path() decodes escapes and
 * checks the result is UTF-8 before returning it.
 */
#include "platform/foundation/NSURL.h"

#include "platform/device/DeviceRoot.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/ClassBuilder.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}
bool isRegNameChar(char c) { return isUnreserved(c) || isSubDelim(c); }
bool isUserInfoChar(char c) { return isRegNameChar(c) || c == ':'; }
bool isPathSegmentChar(char c) { return isUserInfoChar(c) || c == '@'; }  // pchar
bool isPathChar(char c) { return isPathSegmentChar(c) || c == '/'; }
bool isQueryChar(char c) { return isPathChar(c) || c == '?'; }

// True when `text` holds only `allowed` characters and well-formed
// percent-escapes ("%" and two hexadecimal digits).
bool allOf(std::string_view text, bool (*allowed)(char)) {
  // A "%" must be followed by two hex digits, which the loop then skips. For "a%2" the check fails
  // because i + 2 (3) is not below the size (4 - 1), so a short escape is refused rather than read
  // past the end.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!allowed(text[i])) {
      return false;
    }
  }
  return true;
}

bool isScheme(std::string_view text) {
  // The first character must be a letter, so "1a" or "+x" before a colon is not a scheme.
  if (text.empty() || !isAlpha(text[0])) return false;
  for (char c : text) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// "[" ( IPv6address / IPvFuture ) "]", given without its brackets.
bool isIpLiteral(std::string_view text) {
  // IPvFuture is "v", at least one hex digit, ".", then at least one userinfo character. dot < 2
  // refuses "v.x", and dot + 1 == size refuses "v1.".
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) {
    auto dot = text.find('.');
    if (dot == std::string_view::npos || dot < 2 || dot + 1 == text.size()) return false;
    for (char c : text.substr(1, dot - 1)) {
      if (!isHex(c)) return false;
    }
    for (char c : text.substr(dot + 1)) {
      if (!isUserInfoChar(c)) return false;
    }
    return true;
  }
  // inet_pton reads a C string: only the address's own characters may reach
  // it, or a NUL would end the text early.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return isHex(c) || c == ':' || c == '.'; })) return false;
  in6_addr address{};
  // inet_pton returns 1 only for a complete IPv6 address, so a partial or malformed one such as
  // "1:::2" is refused.
  return inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

// authority = [ userinfo "@" ] host [ ":" port ]
bool parseAuthority(std::string_view authority, NSURL::Parts& parts) {
  // Userinfo ends at the first "@". The host that follows is checked without "@" in its character
  // class, so a second "@" makes parsing fail.
  auto at = authority.find('@');
  if (at != std::string_view::npos) {
    if (!allOf(authority.substr(0, at), isUserInfoChar)) return false;
    authority.remove_prefix(at + 1);
  }
  std::string_view host;
  std::string_view afterHost;
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos || !isIpLiteral(authority.substr(1, close - 1))) return false;
    // A bracketed host is stored with its brackets, so parts.host for "[::1]:80" is "[::1]".
    host = authority.substr(0, close + 1);
    afterHost = authority.substr(close + 1);
  } else {
    auto colon = authority.find(':');
    host = authority.substr(0, colon);
    // afterHost keeps the colon so the check below can tell "host:port" from trailing junk after a
    // "]".
    afterHost = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    if (!allOf(host, isRegNameChar)) return false;
  }
  parts.host = std::string(host);
  if (afterHost.empty()) return true;
  // Only a port may follow the host; "[::1]x" fails here.
  if (afterHost[0] != ':') return false;
  std::string_view digits = afterHost.substr(1);
  int port = 0;
  for (char c : digits) {
    if (!isDigit(c)) return false;
    port = port * 10 + (c - '0');
    // Checking after each digit stops the int from overflowing on long digit strings; "65536"
    // fails on its last digit.
    if (port > 65535) return false;  // not a port any connection could use
  }
  // "host:" with no digits is accepted and leaves port unset rather than zero.
  if (!digits.empty()) parts.port = port;
  return true;
}

// RFC 3986 URI-reference: an absolute URI or a relative reference.
std::optional<NSURL::Parts> parseReference(std::string_view rest) {
  NSURL::Parts parts;
  auto colon = rest.find(':');
  // find_first_of returns npos when there is no "/", "?" or "#", so any colon counts then. In
  // "a/b:c" the colon comes after the slash and stays in the path.
  if (colon != std::string_view::npos && colon < rest.find_first_of("/?#")) {
    // A colon in the first segment makes it a scheme; a relative path may not
    // have one there.
    if (!isScheme(rest.substr(0, colon))) return std::nullopt;
    parts.scheme = std::string(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  // The fragment is cut first, so a "?" after "#" belongs to the fragment. In "x?a#b?c" the
  // fragment is "b?c" and the query is "a".
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    if (!allOf(rest.substr(hash + 1), isQueryChar)) return std::nullopt;
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    if (!allOf(rest.substr(question + 1), isQueryChar)) return std::nullopt;
    parts.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  // The authority runs to the next "/", or to the end when there is none. Query and fragment are
  // already removed, so "//h?q" gives host "h".
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    if (!parseAuthority(rest.substr(0, slash), parts)) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  if (!allOf(rest, isPathChar)) return std::nullopt;
  parts.path = std::string(rest);
  return parts;
}

// OR-ing 0x20 lower-cases a hex letter: 'B' (0x42) becomes 'b', giving 11. Only called after isHex
// has accepted the character.
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

bool isValidUtf8(std::string_view text) {
  // The smallest code point each sequence length may encode. A two-byte C0 80 decodes to 0, below
  // 0x80, and is refused as overlong.
  static const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};  // shorter forms are overlong
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = lead;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F;
      } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F;
      } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07;
      } else {
        return false;
      }
    }
    // Refuses a lead byte whose continuation bytes would run past the end.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Surrogates D800–DFFF and values above 10FFFF are not Unicode scalar values, so their
    // encodings are refused.
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Every escape decoded; none when the bytes are not UTF-8 text.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied through as-is.
    if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  // Escapes can produce any byte, such as "%FF", so the decoded bytes are checked as a whole
  // before being used as text.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::string percentEncodedPath(std::string_view path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    // Bytes outside the path characters become uppercase escapes: a space becomes "%20", "%"
    // becomes "%25", and each byte of a multibyte character is escaped separately. Because "?" and
    // "#" are escaped too, they stay in the path when the text is parsed.
    if (isPathChar(c)) {
      out += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

Class NSURL::objcClass() {
  // The class is built on the first call only and reused afterwards.
  static Class cls = objc::ClassBuilder<NSURL, NSObject>("NSURL")
                         .classMethod<&NSURL::URLWithString>("URLWithString:")
                         .classMethod<&NSURL::fileURLWithPath>("fileURLWithPath:")
                         .method<&NSURL::absoluteString>("absoluteString")
                         .method<&NSURL::scheme>("scheme")
                         .method<&NSURL::path>("path")
                         .method<&NSURL::isFileURL>("isFileURL")
                         .method<&NSURL::description>("description")
                         .build();
  return cls;
}

objc::Strong<NSURL> NSURL::URLWithString(NSString* text) {
  if (!text) return nullptr;
  // The reference is parsed from the UTF-8 form, and the untouched text is kept for absoluteString
  // and description.
  auto parts = parseReference(text->utf8());
  if (!parts) return nullptr;
  return objc::make<NSURL>(text->utf8(), std::move(*parts));
}

// A relative path is taken from "/", an application's working folder on the
// device; an existing folder gets a trailing slash, as the platform adds.
objc::Strong<NSURL> NSURL::fileURLWithPath(NSString* path) {
  if (!path) return nullptr;
  // A relative path is joined to "/", so "a.mp4" becomes "/a.mp4".
  std::string absolute = path->utf8().starts_with('/') ? path->utf8() : "/" + path->utf8();
  std::error_code ec;
  // The device path is resolved to a host path before the folder check. The error_code overload
  // does not throw, and a failed check counts as not a folder, so no slash is added.
  if (!absolute.ends_with('/') && std::filesystem::is_directory(device::resolve(absolute), ec)) absolute += '/';
  std::string text = "file://" + percentEncodedPath(absolute);
  auto parts = parseReference(text);
  return objc::make<NSURL>(std::move(text), std::move(*parts));
}

objc::Strong<NSString> NSURL::absoluteString() const { return NSString::from(text_); }

objc::Strong<NSString> NSURL::scheme() const {
  return parts_.scheme.empty() ? nullptr : NSString::from(parts_.scheme);
}

// Percent-escapes decoded and a trailing slash dropped, as the platform
// gives it; none when the decoded bytes are not UTF-8.
objc::Strong<NSString> NSURL::path() const {
  // Decodes the stored path; "/a%20b/" becomes "/a b/" and then "/a b" below.
  auto decoded = percentDecoded(parts_.path);
  if (!decoded) return nullptr;
  // size > 1 keeps the root path "/" as it is.
  if (decoded->size() > 1 && decoded->ends_with('/')) decoded->pop_back();
  return NSString::from(*decoded);
}

bool NSURL::hasScheme(std::string_view lowercase) const {
  if (parts_.scheme.size() != lowercase.size()) return false;
  for (std::size_t i = 0; i < lowercase.size(); ++i) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
    if (std::tolower(static_cast<unsigned char>(parts_.scheme[i])) != lowercase[i]) return false;
  }
  return true;
}

bool NSURL::isFileURL() const { return hasScheme("file"); }

objc::Strong<NSString> NSURL::description() const { return NSString::from(text_); }
