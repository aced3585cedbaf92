#pragma once
// URLs, parsed as RFC 3986 references.
//
// URLWithString: gives none for text that is not a valid URL reference (a
// space, for example); text without a scheme is a valid relative URL whose
// path is the text.
//
//   auto url = NSURL::URLWithString(text.get());   // none when malformed
//   url->path()    // "/a b.mp4" for ".../a%20b.mp4": escapes decoded, no trailing slash
//   NSURL::fileURLWithPath(path)                   // "file:///var/mobile/x%20y.mp4"
//
// Percent-escapes must be well formed ("%" and two hex digits). A port above
// 65535 is refused. fileURLWithPath: takes a device path; a relative one is
// taken from "/", and an existing folder gets a trailing slash.

#include "platform/objc/Object.h"

#include <optional>
#include <string>
#include <string_view>

class NSString;

class NSURL : public NSObject {
  OBJC_CLASS(NSURL);

  struct Parts {
    std::string scheme;  // empty for a relative reference
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
  };
  NSURL(std::string text, Parts parts) : text_(std::move(text)), parts_(std::move(parts)) {}

  static objc::Strong<NSURL> URLWithString(NSString* text);
  static objc::Strong<NSURL> fileURLWithPath(NSString* path);

  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] const Parts& parts() const { return parts_; }
  objc::Strong<NSString> absoluteString() const;
  objc::Strong<NSString> scheme() const;  // none for a relative URL
  objc::Strong<NSString> path() const;
  bool isFileURL() const;
  // Compares the scheme without regard to case; `lowercase` is lower case.
  [[nodiscard]] bool hasScheme(std::string_view lowercase) const;
  objc::Strong<NSString> description() const;

 private:
  std::string text_;
  Parts parts_;
};
