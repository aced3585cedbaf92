/*
 * Tests NSData's loading of http, https and file URLs against a loopback server and a one-shot
 * chunked server. The cases cover whole and empty bodies, redirect chains and loops, a table of
 * reads that must give nil, stalled and concurrent reads, and file URLs resolved to device paths.
 * Memory rows run in a forked child whose address space is capped, so that holding a body twice
 * shows up as a failed read. The last test covers writeToFile:atomically:. Each test gets its own
 * DeviceEnvironment holding a file "secret", which is the target for the file URLs and for
 * redirects that must be refused.
 */
#include "platform/foundation/HttpFetch.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/objc/Send.h"

#include "apps/loopback/LoopbackHttpServer.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>

using namespace objc::literals;

namespace {

// Goes through objc::send with the selector, so the class method is reached by message dispatch;
// NilUrlGivesNone calls it directly instead.
objc::Strong<NSData> dataWithContentsOfURL(const std::string& text) {
  auto url = NSURL::URLWithString(NSString::from(text).get());
  return objc::send<objc::Strong<NSData>(NSURL*)>(NSData::objcClass(), "dataWithContentsOfURL:"_sel, url.get());
}

// Copies the bytes into a string so that a failed comparison prints readable text.
std::string textOf(const objc::Strong<NSData>& data) {
  return {data->bytes().begin(), data->bytes().end()};
}

// Bytes that differ from position to position, so a shifted or repeated
// chunk shows.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // A xorshift32 generator; its seed must be nonzero, because a zero state stays zero and would
  // give all-zero bytes.
  std::uint32_t state = 2463534242u;
  for (auto& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Each byte takes the low 8 bits of the state after one step.
    b = static_cast<std::uint8_t>(state);
  }
  return bytes;
}

class NSDataTest : public testing::Test {
 protected:
  NSDataTest() {
    env_.makeFolder("/var/mobile/Documents");
    put("/var/mobile/Documents/secret", "device file");
  }

  void put(std::string_view devicePath, const std::string& text) {
    std::ofstream(env_.host(devicePath), std::ios::binary | std::ios::trunc) << text;
  }
  std::string contents(std::string_view devicePath) {
    std::ifstream in(env_.host(devicePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  test_support::DeviceEnvironment env_;
  loopback::LoopbackHttpServer server_;
};

TEST_F(NSDataTest, ReadsTheWholeBody) {
  // The 18 bytes hold a NUL and a CRLF CRLF, so the body must not be cut at a NUL or at anything
  // that looks like the end of the headers.
  std::string body("clip\0bytes\r\n\r\nmore", 18);
  server_.serveBytes("/clip.mp4", body);
  auto data = dataWithContentsOfURL(server_.url("/clip.mp4"));
  ASSERT_TRUE(data);
  EXPECT_EQ(textOf(data), body);
  // One request shows that the read was not retried.
  EXPECT_EQ(server_.requestCount("/clip.mp4"), 1u);
}

TEST_F(NSDataTest, EmptySuccessfulBodyIsEmptyData) {
  server_.serveBytes("/empty", "");
  // A 204 with no body must still give non-nil empty data, which differs from the nil a failure
  // gives.
  server_.serveStatus("/no-content", 204);
  for (const char* path : {"/empty", "/no-content"}) {
    auto data = dataWithContentsOfURL(server_.url(path));
    ASSERT_TRUE(data) << path;
    EXPECT_EQ(data->length(), 0u) << path;
  }
}

TEST_F(NSDataTest, FollowsRedirectsToTheFinalBody) {
  server_.redirect("/a", server_.url("/b"), 302);
  // The relative Location is resolved against the URL of /b.
  server_.redirect("/b", "/c", 301);  // relative Location
  server_.redirect("/c", server_.url("/clip.mp4"), 307);
  server_.serveBytes("/clip.mp4", "final");
  auto data = dataWithContentsOfURL(server_.url("/a"));
  ASSERT_TRUE(data);
  EXPECT_EQ(textOf(data), "final");
  // Each hop is requested exactly once along the chain /a, /b, /c, /clip.mp4.
  for (const char* path : {"/a", "/b", "/c", "/clip.mp4"}) EXPECT_EQ(server_.requestCount(path), 1u) << path;
}

TEST_F(NSDataTest, RedirectLoopEndsAfterABoundedNumberOfRequests) {
  server_.redirect("/loop", server_.url("/loop"));
  EXPECT_FALSE(dataWithContentsOfURL(server_.url("/loop")));
  // The first request plus kMaxRedirects followed redirects, after which the read gives nil
  // instead of going on.
  EXPECT_EQ(server_.requestCount("/loop"), static_cast<std::size_t>(foundation::kMaxRedirects) + 1);
}

struct FailureCase : test_support::NamedCase {
  // Scripts the server; gives the URL to read.
  std::function<std::string(loopback::LoopbackHttpServer&)> script;
};

class NSDataFailure : public NSDataTest, public testing::WithParamInterface<FailureCase> {};

// The row's script sets up the server and returns the URL, and every row must read as nil.
TEST_P(NSDataFailure, GivesNone) { EXPECT_FALSE(dataWithContentsOfURL(GetParam().script(server_))); }

INSTANTIATE_TEST_SUITE_P(
    Table, NSDataFailure,
    testing::Values(
        FailureCase{"notFound",
                    [](auto& s) {
                      s.serveStatus("/x", 404);
                      return s.url("/x");
                    }},
        FailureCase{"serverError",
                    [](auto& s) {
                      s.serveStatus("/x", 500);
                      return s.url("/x");
                    }},
        FailureCase{"unscriptedPath", [](auto& s) { return s.url("/nothing"); }},
        FailureCase{"redirectStatusWithoutLocation",
                    [](auto& s) {
                      s.serveStatus("/x", 302);
                      return s.url("/x");
                    }},
        FailureCase{"bodyShorterThanAnnounced",
                    [](auto& s) {
                      // The row announces 1000 bytes but sends only the 15-byte text; a short body
                      // is a failure, not partial data.
                      s.truncate("/x", 1000, "only part of it");
                      return s.url("/x");
                    }},
        FailureCase{"redirectToFileUrl",
                    [](auto& s) {
                      // An http response must not redirect a read onto a device file.
                      s.redirect("/x", "file:///var/mobile/Documents/secret");
                      return s.url("/x");
                    }},
        FailureCase{"redirectToOtherScheme",
                    [](auto& s) {
                      // Only http and https redirects are followed; an ftp target fails.
                      s.redirect("/x", "ftp://127.0.0.1:" + std::to_string(s.port()) + "/y");
                      return s.url("/x");
                    }},
        FailureCase{"httpsAgainstPlainServer",
                    [](auto& s) {
                      s.serveBytes("/x", "plain");
                      // The TLS handshake against a server speaking plain HTTP fails.
                      return "https://127.0.0.1:" + std::to_string(s.port()) + "/x";
                    }},
        FailureCase{"connectionRefused",
                    [](auto&) {
                      // A function-local static is built once and lives until the process ends, so
                      // its URL stays refused for the whole run.
                      static const test_support::RefusingPort refusing;
                      return refusing.url("/x");
                    }},
        FailureCase{"otherScheme", [](auto& s) { return "ftp://127.0.0.1:" + std::to_string(s.port()) + "/x"; }},
        FailureCase{"relativeUrl", [](auto&) { return std::string("/var/mobile/Documents/secret"); }},
        FailureCase{"fileUrlOnAnotherHost",
                    [](auto&) { return std::string("file://elsewhere/var/mobile/Documents/secret"); }},
        FailureCase{"missingFile", [](auto&) { return std::string("file:///var/mobile/Documents/missing"); }}),
    test_support::CaseName());

TEST_F(NSDataTest, NilUrlGivesNone) { EXPECT_FALSE(NSData::dataWithContentsOfURL(nullptr)); }

TEST_F(NSDataTest, StalledServerThatClosesFailsWhileOtherReadsGoOn) {
  server_.stallThenClose("/stalled");
  server_.serveBytes("/clip.mp4", "served meanwhile");
  auto stalled = std::async(std::launch::async, [&] { return dataWithContentsOfURL(server_.url("/stalled")); });
  // Waiting until the stalled request has reached the server proves that the next read runs while
  // that one is still blocked.
  ASSERT_TRUE(server_.waitForRequests("/stalled", 1));

  auto other = dataWithContentsOfURL(server_.url("/clip.mp4"));
  ASSERT_TRUE(other);
  EXPECT_EQ(textOf(other), "served meanwhile");

  server_.closeStalled();
  // Once the server closes the stalled connection, that read gives nil.
  EXPECT_FALSE(stalled.get());
}

TEST_F(NSDataTest, LargeFileBodyIsKeptInOneBufferOfItsSize) {
  // For 64 MiB, a capacity equal to the length shows a single allocation sized from
  // Content-Length, with no slack left from growing.
  constexpr std::size_t kSize = 64u << 20;
  auto expected = pattern(kSize);
  auto file = env_.host("/clip-64MiB.mp4");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(expected.data()), kSize);
  server_.serveFile("/large.mp4", file);

  auto data = dataWithContentsOfURL(server_.url("/large.mp4"));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->length(), kSize);
  EXPECT_EQ(data->capacity(), kSize) << "sized once from Content-Length";
  EXPECT_EQ(std::memcmp(data->bytes().data(), expected.data(), kSize), 0);
}

// Answers one request with a chunked body, which announces no length, in
// pieces of the given sizes cut from `body`.
class ChunkedServer {
 public:
  // Binds loopback with port zero, so the kernel chooses a free port, and getsockname reads that
  // port back; the backlog of 1 fits the single connection served.
  ChunkedServer(std::vector<std::uint8_t> body, std::vector<std::size_t> pieces) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (::bind(listener_, raw, length) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, raw, &length) != 0) {
      ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
    }
    port_ = ntohs(address.sin_port);
    // The thread takes ownership of body and pieces and serves exactly one connection.
    thread_ = std::thread([this, body = std::move(body), pieces = std::move(pieces)] { serve(body, pieces); });
  }
  ChunkedServer(const ChunkedServer&) = delete;
  ChunkedServer& operator=(const ChunkedServer&) = delete;
  ~ChunkedServer() {
    // The join waits for that one connection to be served.
    thread_.join();
    ::close(listener_);
  }

  [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/clip.mp4"; }

 private:
  void serve(const std::vector<std::uint8_t>& body, const std::vector<std::size_t>& pieces) {
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    std::string request;
    char buffer[1024];
    // Reads only until the end of the headers; the request itself is ignored.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::read(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    std::size_t offset = 0;
    for (std::size_t piece : pieces) {
      char size[32];
      // Each chunk opens with its size in hex and a CRLF; a piece of 70000 bytes writes
      // "11170\r\n".
      std::snprintf(size, sizeof size, "%zx\r\n", piece);
      response += size;
      response.append(reinterpret_cast<const char*>(body.data()) + offset, piece);
      response += "\r\n";
      offset += piece;
    }
    // The zero-size chunk ends the body.
    response += "0\r\n\r\n";
    // Loops because write may send only part of the response.
    for (std::size_t sent = 0; sent < response.size();) {
      ssize_t n = ::write(connection, response.data() + sent, response.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(connection);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(NSDataTest, BodyWithoutALengthGrowsAsItArrives) {
  // The pieces total 9,631,647 bytes, and their mixed sizes make a growing buffer cross many
  // boundaries.
  std::vector<std::size_t> pieces{1, 1000, 70000, 3u << 20, 5, 6u << 20, 123457};
  std::size_t total = 0;
  for (std::size_t piece : pieces) total += piece;
  auto expected = pattern(total);
  ChunkedServer server(expected, pieces);

  auto data = dataWithContentsOfURL(server.url());
  ASSERT_TRUE(data);
  ASSERT_EQ(data->length(), total);
  EXPECT_EQ(std::memcmp(data->bytes().data(), expected.data(), total), 0);
}

TEST_F(NSDataTest, OverlappingReadsOfASharedBodyEachGetAllOfIt) {
  // Two concurrent readers of one 8 MiB body must each get all of it over its own request.
  auto body = std::make_shared<const std::vector<std::uint8_t>>(pattern(8u << 20));
  server_.serveShared("/shared.mp4", body);
  auto read = [&] { return dataWithContentsOfURL(server_.url("/shared.mp4")); };
  auto first = std::async(std::launch::async, read);
  auto second = std::async(std::launch::async, read);
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_TRUE(std::ranges::equal(a->bytes(), *body));
  EXPECT_TRUE(std::ranges::equal(b->bytes(), *body));
  EXPECT_EQ(server_.requestCount("/shared.mp4"), 2u);
}

TEST_F(NSDataTest, FileUrlsAndPathsNameDevicePaths) {
  for (const char* url : {"file:///var/mobile/Documents/secret", "file://localhost/var/mobile/Documents/secret",
                          "file:///var/mobile/../mobile/Documents/secret"}) {
    auto data = dataWithContentsOfURL(url);
    ASSERT_TRUE(data) << url;
    EXPECT_EQ(textOf(data), "device file");
  }
  auto fromPath = objc::send<objc::Strong<NSData>(NSString*)>(
      NSData::objcClass(), "dataWithContentsOfFile:"_sel, NSString::from("/var/mobile/Documents/secret").get());
  ASSERT_TRUE(fromPath);
  EXPECT_EQ(textOf(fromPath), "device file");
  EXPECT_FALSE(NSData::dataWithContentsOfFile(NSString::from("/var/mobile/Documents/missing").get()));
  // A nil path gives nil.
  EXPECT_FALSE(NSData::dataWithContentsOfFile(nullptr));
  // Opening a FIFO for reading would wait for a writer forever.
  ASSERT_EQ(::mkfifo(env_.host("/var/mobile/Documents/fifo").c_str(), 0644), 0);
  EXPECT_FALSE(dataWithContentsOfURL("file:///var/mobile/Documents/fifo"));
}

// Memory for a body is taken once, as large as it announces, never as a
// second copy while it grows; a body that memory cannot hold is a read
// without data, not the end of the process. Each row reads in a child
// process whose address space is limited to what it has plus `headroom`.
struct MemoryCase : test_support::NamedCase {
  // Size of the served body in bytes.
  std::size_t body;
  // Address space the child may take beyond what it already uses.
  std::size_t headroom;
  // Whether the read must succeed (exit 0) or give nil (exit 1).
  bool read;
};

class NSDataMemory : public NSDataTest, public testing::WithParamInterface<MemoryCase> {};

// VmSize is given in kB, so the value is multiplied by 1024; it returns 0 if the line is absent.
std::size_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

TEST_P(NSDataMemory, ABodyIsHeldOnceOrNotAtAll) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit leaves";
#endif
  const MemoryCase& row = GetParam();
  auto file = env_.host("/body.mp4");
  std::ofstream(file).close();
  // Resizing makes a sparse file of the needed length without writing its bytes.
  std::filesystem::resize_file(file, row.body);  // sparse: nothing to write
  server_.serveFile("/body.mp4", file);
  const std::string url = server_.url("/body.mp4");

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The soft and hard limits are both set to the current size plus the headroom, so an
    // allocation past that limit fails instead of succeeding.
    rlim_t limit = addressSpaceInUse() + row.headroom;
    rlimit space{limit, limit};
    ::setrlimit(RLIMIT_AS, &space);
    auto data = dataWithContentsOfURL(url);
    ::_exit(!data ? 1 : data->length() == row.body ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the reading process was ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), row.read ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, NSDataMemory,
    testing::Values(MemoryCase{"TooLargeForMemory", std::size_t{256} << 20, std::size_t{64} << 20, false},
                    MemoryCase{"PastOneGibibyteWithRoomForOneCopy", (std::size_t{1} << 30) + 2825,
                               (std::size_t{1} << 30) + (std::size_t{48} << 20), true}),
    test_support::CaseName());

TEST_F(NSDataTest, WriteToFileAtomicallyOrInPlace) {
  auto data = objc::make<NSData>(std::vector<std::uint8_t>{'c', 'l', 'i', 'p'});
  auto write = [&](const char* path, bool atomically) {
    return objc::send<bool(NSString*, bool)>(data, "writeToFile:atomically:"_sel, NSString::from(path).get(),
                                             atomically);
  };
  // The older file is longer than "clip", so a leftover tail after the write would show.
  put("/var/mobile/Documents/tempVideo.mp4", "an older, longer clip");
  EXPECT_TRUE(write("/var/mobile/Documents/tempVideo.mp4", true));
  EXPECT_EQ(contents("/var/mobile/Documents/tempVideo.mp4"), "clip");
  EXPECT_TRUE(write("/var/mobile/Documents/inPlace.mp4", false));
  EXPECT_EQ(contents("/var/mobile/Documents/inPlace.mp4"), "clip");
  // A missing folder fails in both modes.
  EXPECT_FALSE(write("/var/mobile/Missing/tempVideo.mp4", true));
  EXPECT_FALSE(write("/var/mobile/Missing/tempVideo.mp4", false));
}

}  // namespace
