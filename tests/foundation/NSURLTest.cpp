/*
 * Tests URL parsing through URLWithString: against tables of accepted and rejected text, then the
 * host, port, query and fragment from parts(), then file URLs built from paths. Accepted text must
 * give back its scheme, decoded path and file flag, and round-trip to the same absoluteString.
 * Rejected text, and nil, must give no URL. File URLs escape the characters that would otherwise
 * start a query or fragment, and their text parses again.
 */
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/Send.h"

#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

using namespace objc::literals;
using namespace std::string_view_literals;

namespace {

// Maps a nil string to nullopt, so a missing part and an empty part compare differently, as the
// "empty" and "notUtf8HasNoPath" cases need.
std::optional<std::string> textOf(const objc::Strong<NSString>& s) {
  return s ? std::optional<std::string>(s->utf8()) : std::nullopt;
}

// Sends URLWithString: by selector; a null result means the text was rejected.
objc::Strong<NSURL> urlWithString(std::string_view text) {
  return objc::send<objc::Strong<NSURL>(NSString*)>(NSURL::objcClass(), "URLWithString:"_sel,
                                                     NSString::from(text).get());
}

// An accepted input, with the scheme and path expected back (each nullopt when the URL has none)
// and whether it counts as a file URL.
struct ValidCase : test_support::NamedCase {
  const char* text;
  std::optional<std::string> scheme;
  std::optional<std::string> path;
  bool isFile;
};

class UrlParses : public testing::TestWithParam<ValidCase> {};

TEST_P(UrlParses, GivesItsParts) {
  const auto& c = GetParam();
  auto url = urlWithString(c.text);
  ASSERT_TRUE(url) << c.text;
  EXPECT_EQ(textOf(objc::send<objc::Strong<NSString>()>(url, "scheme"_sel)), c.scheme);
  EXPECT_EQ(textOf(objc::send<objc::Strong<NSString>()>(url, "path"_sel)), c.path);
  EXPECT_EQ(objc::send<bool()>(url, "isFileURL"_sel), c.isFile);
  // absoluteString must reproduce the input byte for byte, including escapes and dot segments.
  EXPECT_EQ(textOf(objc::send<objc::Strong<NSString>()>(url, "absoluteString"_sel)), std::string(c.text));
}

// Kept at namespace scope because the table stores its c_str(), which must stay valid for as long
// as the cases are used.
const std::string kClipPath = "/var/mobile/Containers/Data/Application/0D5A/Documents/tempVideo.mp4";

// Paths come back percent-decoded ("a%20b" gives "a b", "%2f" gives "/") with a trailing slash
// dropped. The file flag ignores the case of the scheme. Escapes that decode to invalid UTF-8
// leave the URL accepted but without a path.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlParses,
    testing::Values(
        ValidCase{"http", "http://127.0.0.1:8080/clip.mp4", "http", "/clip.mp4", false},
        ValidCase{"httpsEscapesQueryFragment", "https://i.example.com/a%20b.mp4?x=1&y=%2F#top", "https", "/a b.mp4",
                  false},
        ValidCase{"absolutePathWithoutScheme", kClipPath.c_str(), std::nullopt, kClipPath, false},
        ValidCase{"bareFileName", "tempVideo.mp4", std::nullopt, "tempVideo.mp4", false},
        ValidCase{"dotSegmentsKept", "../a/./b", std::nullopt, "../a/./b", false},
        ValidCase{"empty", "", std::nullopt, "", false},
        ValidCase{"fileUrl", "file:///var/mobile/x.plist", "file", "/var/mobile/x.plist", true},
        ValidCase{"fileSchemeAnyCase", "FILE:///a", "FILE", "/a", true},
        ValidCase{"schemeOnly", "tweetbot:", "tweetbot", "", false},
        ValidCase{"appLinkWithHost", "twitter://user?screen_name=nimb0fern", "twitter", "", false},
        ValidCase{"opaquePath", "mailto:someone@example.com", "mailto", "someone@example.com", false},
        ValidCase{"userInfoAndPort", "http://user:pw@host:8080/p", "http", "/p", false},
        ValidCase{"emptyPort", "http://host:/p", "http", "/p", false},
        ValidCase{"ipv6Host", "http://[::1]:80/x", "http", "/x", false},
        ValidCase{"ipFutureHost", "http://[v7.abc:def]/", "http", "/", false},
        ValidCase{"trailingSlashDropped", "http://host/a/b/", "http", "/a/b", false},
        ValidCase{"escapedSlashDecoded", "/a%2fb", std::nullopt, "/a/b", false},
        ValidCase{"escapedUtf8", "/caf%C3%A9", std::nullopt, "/caf\xC3\xA9", false},
        ValidCase{"notUtf8HasNoPath", "/a%FFb", std::nullopt, std::nullopt, false},
        ValidCase{"networkPathReference", "//cdn.example.com/x.mp4", std::nullopt, "/x.mp4", false},
        ValidCase{"subDelimiters", "/a!$&'()*+,;=:@b", std::nullopt, "/a!$&'()*+,;=:@b", false}),
    test_support::CaseName());

// A string_view rather than a C string, so a case can carry bytes after an embedded NUL.
struct InvalidCase : test_support::NamedCase {
  std::string_view text;
};

class UrlRejects : public testing::TestWithParam<InvalidCase> {};

TEST_P(UrlRejects, GivesNone) { EXPECT_FALSE(urlWithString(GetParam().text)) << GetParam().text; }

// Rejected inputs include unescaped spaces, quotes, brackets outside a host, backslashes,
// non-ASCII bytes and control characters. Also rejected are malformed escapes, a second "#", a
// colon in a first segment that is not a valid scheme, bad IPv6 hosts, and ports that are not
// digits or exceed 65535.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlRejects,
    testing::Values(InvalidCase{"space", "has space"}, InvalidCase{"spaceInHost", "http://a b.com/"},
                    InvalidCase{"spaceInPath", "/var/mobile/my clip.mp4"},
                    InvalidCase{"bareEscape", "100%"}, InvalidCase{"shortEscape", "/a%4"},
                    InvalidCase{"notHexEscape", "/a%zz"}, InvalidCase{"quote", "/a\"b"},
                    InvalidCase{"angleBrackets", "<http://x>"}, InvalidCase{"backslash", "/a\\b"},
                    InvalidCase{"nonAscii", "/caf\xC3\xA9"}, InvalidCase{"secondHash", "/a#b#c"},
                    InvalidCase{"bracketInPath", "/a[1]"}, InvalidCase{"colonInFirstSegment", "1abc:def"},
                    InvalidCase{"emptyScheme", ":x"}, InvalidCase{"unclosedIpv6", "http://[::1/x"},
                    InvalidCase{"badIpv6", "http://[::g]/"}, InvalidCase{"letterPort", "http://host:port/"},
                    InvalidCase{"portTooLarge", "http://host:65536/"}, InvalidCase{"twoAts", "http://a@b@c/"},
                    InvalidCase{"controlCharacter", "/a\tb"},
                    // The address was handed on as a C string, so text after a
                    // NUL went unchecked.
                    InvalidCase{"nulInIpv6", "http://[::1\0zz]/"sv}),
    test_support::CaseName());

// The direct C++ call also returns no URL for a null argument.
TEST(Url, NilTextGivesNone) { EXPECT_FALSE(NSURL::URLWithString(nullptr)); }

TEST(Url, KeepsHostAndPort) {
  auto url = urlWithString("http://127.0.0.1:8080/clip.mp4?x#y");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->parts().host, "127.0.0.1");
  EXPECT_EQ(url->parts().port, 8080);
  EXPECT_EQ(url->parts().query, "x");
  EXPECT_EQ(url->parts().fragment, "y");
  // A relative reference without a scheme has no host at all, not an empty one.
  EXPECT_FALSE(urlWithString("tempVideo.mp4")->parts().host);
}

TEST(Url, FileUrlWithPathEscapesAndRoundTrips) {
  // The folder is created so that fileURLWithPath: finds a directory there: that URL text ends in
  // a slash, while its path does not.
  test_support::DeviceEnvironment env;
  env.makeFolder("/var/mobile/Documents");
  auto make = [](const char* path) {
    return objc::send<objc::Strong<NSURL>(NSString*)>(NSURL::objcClass(), "fileURLWithPath:"_sel,
                                                       NSString::from(path).get());
  };
  auto file = make("/var/mobile/my clip#1?.mp4");
  // Space, "#" and "?" are percent-escaped in the URL text but come back decoded from path.
  EXPECT_EQ(file->absoluteString()->utf8(), "file:///var/mobile/my%20clip%231%3F.mp4");
  EXPECT_EQ(file->path()->utf8(), "/var/mobile/my clip#1?.mp4");
  EXPECT_TRUE(file->isFileURL());
  EXPECT_TRUE(urlWithString(file->absoluteString()->UTF8String())) << "its text is a valid URL";

  EXPECT_EQ(make("/var/mobile/Documents")->absoluteString()->utf8(), "file:///var/mobile/Documents/");
  EXPECT_EQ(make("/var/mobile/Documents")->path()->utf8(), "/var/mobile/Documents");
  // A relative path comes out rooted at "/", with no directory put in front of it.
  EXPECT_EQ(make("relative/x")->absoluteString()->utf8(), "file:///relative/x");
}

}  // namespace
