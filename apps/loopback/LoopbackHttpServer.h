#pragma once
// A real HTTP/1.1 server on 127.0.0.1: the device tool serves the sample clip
// with it, and tests script servers that misbehave.
//
//   loopback::LoopbackHttpServer server;          // listening on an ephemeral port
//   server.serveBytes("/clip.mp4", "....");
//   server.redirect("/old", server.url("/clip.mp4"));
//   auto url = server.url("/old");                   // "http://127.0.0.1:PORT/old"
//   ... download ...
//   EXPECT_EQ(server.requestCount("/clip.mp4"), 1u);
//
// Each path answers as scripted; a path with no script answers 404. Every
// answer closes its connection, and so does anything that is not an HTTP
// request (a TLS handshake, for one). The server runs one thread of its own that
// serves any number of connections at once, so downloads may overlap. Large
// bodies are shared, never copied per request: serveShared takes a buffer
// that requests share, serveFile maps the file once.
// Thread safety: every member may be called from any thread while the server
// runs; the destructor closes every connection and joins the thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace loopback {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  [[nodiscard]] int port() const;
  // "http://127.0.0.1:PORT/path"; the leading slash of `path` is optional.
  [[nodiscard]] std::string url(std::string_view path) const;

  // 200 with the body and its Content-Length.
  void serveBytes(std::string_view path, std::string body);
  void serveShared(std::string_view path, std::shared_ptr<const std::vector<std::uint8_t>> body);
  void serveFile(std::string_view path, const std::filesystem::path& file);
  // The status with a short text body.
  void serveStatus(std::string_view path, int status);
  // The status with a Location header: another path, another scheme, itself.
  void redirect(std::string_view path, std::string location, int status = 302);
  // Reads the request and holds the connection without answering until
  // closeStalled(), then closes it.
  void stallThenClose(std::string_view path);
  void closeStalled();
  // Announces `announced` bytes, sends `sent` (fewer), then closes.
  void truncate(std::string_view path, std::size_t announced, std::string sent);

  // Requests read for `path`, whatever the answer.
  [[nodiscard]] std::size_t requestCount(std::string_view path) const;
  // Waits, with a bound, until `path` has had at least `count` requests.
  bool waitForRequests(std::string_view path, std::size_t count,
                       std::chrono::milliseconds bound = std::chrono::seconds(20)) const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace loopback
