#include "apps/loopback/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace loopback {

namespace {

// Only used where the server cannot run at all (socket setup, poll, opening or mapping a served
// file), so it aborts with the errno text instead of returning an error.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "LoopbackHttpServer: %s: %s\n", what.c_str(), std::strerror(errno));
  std::abort();
}

// Bytes that requests share: `owner` keeps `bytes` alive.
struct Body {
  // Holds whatever owns the memory `bytes` points into (a string, a byte vector or a mapping), so
  // a script copy or a connection keeps it alive after the script is replaced.
  std::shared_ptr<const void> owner;
  std::string_view bytes;
};

Body textBody(std::string text) {
  // The string is const and owned by the shared pointer, never moved, so the view taken from it
  // stays valid as long as `owner` lives.
  auto owner = std::make_shared<const std::string>(std::move(text));
  return Body{owner, *owner};
}

class MappedFile {
 public:
  MappedFile(void* address, std::size_t length) : address_(address), length_(length) {}
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  // The mapping lives until the last Body holding this object is gone.
  ~MappedFile() { ::munmap(address_, length_); }
  [[nodiscard]] std::string_view bytes() const { return {static_cast<const char*>(address_), length_}; }

 private:
  void* address_;
  std::size_t length_;
};

struct Script {
  // A default Script is the answer to any path with no script: 404 with "Not Found\n".
  int status = 404;
  std::vector<std::string> headers;  // "Name: value"
  Body body = textBody("Not Found\n");
  // Set only by truncate; the head then promises more bytes than the body holds, and the
  // connection closes after the body.
  std::optional<std::size_t> announced;  // a Content-Length other than the body's
  // A stalled script gets no answer at all; the connection waits for closeStalled.
  bool stall = false;
};

const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any status not listed still gets a well-formed status line, with "Status" as its phrase.
    default: return "Status";
  }
}

// Makes "clip.mp4" and "/clip.mp4" the same key for scripts and counts.
std::string normalised(std::string_view path) {
  return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

enum class Phase { Reading, Writing, Stalled };

struct Connection {
  explicit Connection(int socket) : fd(socket) {}
  int fd;
  Phase phase = Phase::Reading;
  std::string request;
  std::string head;
  Body body;
  // One offset across the head and then the body: with a 60-byte head, sent == 70 means 10 body
  // bytes are out.
  std::size_t sent = 0;  // of head and body together
  // The stall generation current when the request was read; a later closeStalled raises the shared
  // one above it.
  std::uint64_t stallGeneration = 0;
};

// A request whose blank line has not arrived within 64 KiB is refused by closing.
constexpr std::size_t kLargestRequest = 64 * 1024;
constexpr short kReadable = POLLIN;
constexpr short kWritable = POLLOUT;

}  // namespace

class LoopbackHttpServer::Impl {
 public:
  Impl() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back the one it chose.
    address.sin_port = 0;  // ephemeral
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
    if (::listen(listenFd_, 128) != 0) fail("listen");
    socklen_t length = sizeof address;
    if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) fail("getsockname");
    port_ = ntohs(address.sin_port);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) fail("eventfd");
    // Started last, so the thread sees both descriptors and the port already set.
    thread_ = std::thread([this] { run(); });
  }

  ~Impl() {
    // The flag alone would not end a poll waiting with no timeout; the wake interrupts it. Join
    // comes before the closes so the thread never polls a closed descriptor.
    stopping_.store(true);
    wake();
    thread_.join();
    ::close(wakeFd_);
    ::close(listenFd_);
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  [[nodiscard]] int port() const { return port_; }

  void setScript(std::string_view path, Script script) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier script for the path; connections already answering keep the body they
    // took.
    scripts_[normalised(path)] = std::move(script);
  }

  void closeStalled() {
    {
      std::lock_guard lock(mutex_);
      // Every connection stalled before this call now has an older generation and is closed on the
      // thread's next pass.
      ++stallGeneration_;
    }
    wake();
  }

  [[nodiscard]] std::size_t requestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(normalised(path));
    return it == counts_.end() ? 0 : it->second;
  }

  bool waitForRequests(std::string_view path, std::size_t count, std::chrono::milliseconds bound) const {
    std::string key = normalised(path);
    std::unique_lock lock(mutex_);
    // Woken by readRequest's notify_all; on timeout it returns the predicate's value at that
    // moment.
    return requested_.wait_for(lock, bound, [&] {
      auto it = counts_.find(key);
      return it != counts_.end() && it->second >= count;
    });
  }

 private:
  void wake() {
    std::uint64_t one = 1;
    // Only needs to make the eventfd readable; if the counter is already raised, poll wakes
    // anyway.
    [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof one);
  }

  void run() {
    std::vector<Connection> connections;
    std::vector<pollfd> polled;
    while (!stopping_.load()) {
      // Slots 0 and 1 are the listener and the eventfd; connection i is at slot i + 2. A writing
      // connection waits to be writable, and any other waits to be readable, stalled ones
      // included, so a peer's close is seen.
      polled.assign({{listenFd_, kReadable, 0}, {wakeFd_, kReadable, 0}});
      for (const auto& c : connections) {
        polled.push_back({c.fd, c.phase == Phase::Writing ? kWritable : kReadable, 0});
      }
      if (::poll(polled.data(), polled.size(), -1) < 0) {
        // A signal interrupting poll is not an error; the set is rebuilt and polled again.
        if (errno == EINTR) continue;
        fail("poll");
      }
      if (polled[1].revents != 0) {
        std::uint64_t count = 0;
        // Draining resets the eventfd counter; otherwise it stays readable and poll returns at
        // once forever.
        [[maybe_unused]] ssize_t got = ::read(wakeFd_, &count, sizeof count);
      }
      // Read once per pass, under the lock, and compared against every stalled connection.
      std::uint64_t generation = currentStallGeneration();
      std::vector<Connection> open;
      for (std::size_t i = 0; i < connections.size(); ++i) {
        Connection& c = connections[i];
        if (serve(c, polled[i + 2].revents, generation)) {
          // Connections are moved between vectors; writeSome rebuilds its view from `head` each
          // time, so moving a connection leaves nothing pointing into the old string.
          open.push_back(std::move(c));
        } else {
          ::close(c.fd);
        }
      }
      connections.swap(open);
      // Accepted only after the serve loop, because new connections have no slot in `polled` for
      // this pass.
      if (polled[0].revents & POLLIN) acceptAll(connections);
    }
    for (const auto& c : connections) ::close(c.fd);
  }

  std::uint64_t currentStallGeneration() const {
    std::lock_guard lock(mutex_);
    return stallGeneration_;
  }

  void acceptAll(std::vector<Connection>& connections) {
    for (;;) {
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      // EAGAIN ends the loop once the backlog is empty, and any other failure is treated the same
      // way.
      if (fd < 0) return;
      // Accepts every connection waiting at once, so one wake-up handles a burst of connects.
      connections.emplace_back(fd);
    }
  }

  // False when the connection is done with and should be closed.
  bool serve(Connection& c, short events, std::uint64_t generation) {
    switch (c.phase) {
      case Phase::Stalled:
        // Closes when closeStalled was called after this request was read, even if the socket
        // reported nothing.
        if (c.stallGeneration < generation) return false;
        // A connection with no events stays as it is.
        return events == 0 || discardInput(c);
      case Phase::Reading:
        return events == 0 || readRequest(c);
      case Phase::Writing:
        return events == 0 || writeSome(c);
    }
    return false;
  }

  static bool discardInput(Connection& c) {
    char buffer[4096];
    ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
    // Keeps the stalled connection open while the peer sends or nothing is ready; end of stream
    // (0) or an error closes it.
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
  }

  bool readRequest(Connection& c) {
    char buffer[4096];
    ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
    // Nothing to read yet keeps the connection; any other error closes it.
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    if (got == 0) return false;
    c.request.append(buffer, static_cast<std::size_t>(got));
    // A request line starts with a method in capitals; anything else (a TLS
    // handshake, for one) is not HTTP and is refused by closing.
    if (c.request[0] < 'A' || c.request[0] > 'Z') return false;
    // The head is incomplete, so the connection keeps reading until the head reaches 64 KiB. At
    // that size it is refused.
    if (c.request.find("\r\n\r\n") == std::string::npos) return c.request.size() < kLargestRequest;

    // "GET /path?query HTTP/1.1"
    auto firstSpace = c.request.find(' ');
    // The path runs from the first space to the second; if the first space is missing, npos + 1
    // wraps to 0 and the check below refuses the request.
    auto secondSpace = c.request.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
    std::string target = c.request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // The query is cut off, so "/a?x=1" and "/a" share a script and a count.
    std::string path = target.substr(0, target.find('?'));

    Script script;
    {
      std::lock_guard lock(mutex_);
      // The count is raised before the script is chosen, so a request answered with 404 or stalled
      // still counts. Waiters are notified in the same locked section.
      ++counts_[path];
      // Copies the script, so a setScript during the answer cannot change this connection's bytes.
      if (auto it = scripts_.find(path); it != scripts_.end()) script = it->second;
      c.stallGeneration = stallGeneration_;
      requested_.notify_all();
    }
    if (script.stall) {
      c.phase = Phase::Stalled;
      return true;
    }
    // Content-Length is the announced size when one is set: truncate("/x", 100, "abc") promises
    // 100 bytes, sends 3 and closes.
    c.head = "HTTP/1.1 " + std::to_string(script.status) + " " + reasonPhrase(script.status) + "\r\n" +
             "Content-Length: " + std::to_string(script.announced.value_or(script.body.bytes.size())) + "\r\n" +
             "Connection: close\r\n";
    for (const auto& header : script.headers) c.head += header + "\r\n";
    c.head += "\r\n";
    c.body = std::move(script.body);
    c.phase = Phase::Writing;
    // Tries to send at once; only what the socket will not take waits for POLLOUT.
    return writeSome(c);
  }

  // Sends what the socket takes; false once everything is sent (the
  // connection then closes) or the peer has gone.
  static bool writeSome(Connection& c) {
    for (;;) {
      std::string_view rest = c.sent < c.head.size() ? std::string_view(c.head).substr(c.sent)
                                                     : c.body.bytes.substr(c.sent - c.head.size());
      // Everything is sent; returning false closes the connection, which ends the answer as
      // "Connection: close" promised.
      if (rest.empty()) return false;
      ssize_t sent = ::send(c.fd, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        // A full socket buffer keeps the connection open for POLLOUT. Any other error (the peer
        // gone, with MSG_NOSIGNAL preventing SIGPIPE) closes it.
        return errno == EAGAIN;
      }
      c.sent += static_cast<std::size_t>(sent);
    }
  }

  int listenFd_ = -1;
  int wakeFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable requested_;
  std::map<std::string, Script> scripts_;
  std::map<std::string, std::size_t> counts_;
  // Guarded by `mutex_` like the two maps; raised only by closeStalled.
  std::uint64_t stallGeneration_ = 0;
  std::thread thread_;
};

LoopbackHttpServer::LoopbackHttpServer() : impl_(std::make_unique<Impl>()) {}
LoopbackHttpServer::~LoopbackHttpServer() = default;

int LoopbackHttpServer::port() const { return impl_->port(); }

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + normalised(path);
}

void LoopbackHttpServer::serveBytes(std::string_view path, std::string body) {
  impl_->setScript(path, Script{200, {}, textBody(std::move(body)), std::nullopt, false});
}

void LoopbackHttpServer::serveShared(std::string_view path, std::shared_ptr<const std::vector<std::uint8_t>> body) {
  // The view points into the vector, which the Body below keeps alive through its owner.
  std::string_view bytes(reinterpret_cast<const char*>(body->data()), body->size());
  impl_->setScript(path, Script{200, {}, Body{std::move(body), bytes}, std::nullopt, false});
}

void LoopbackHttpServer::serveFile(std::string_view path, const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open " + file.string());
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail("stat " + file.string());
  Body body;
  // An empty file keeps the empty default Body, since mmap does not accept a zero length.
  if (info.st_size > 0) {
    auto length = static_cast<std::size_t>(info.st_size);
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) fail("mmap " + file.string());
    auto mapped = std::make_shared<const MappedFile>(address, length);
    body = Body{mapped, mapped->bytes()};
  }
  ::close(fd);
  impl_->setScript(path, Script{200, {}, std::move(body), std::nullopt, false});
}

void LoopbackHttpServer::serveStatus(std::string_view path, int status) {
  impl_->setScript(path, Script{status, {}, textBody(std::string(reasonPhrase(status)) + "\n"), std::nullopt, false});
}

void LoopbackHttpServer::redirect(std::string_view path, std::string location, int status) {
  // The body is empty, so the head carries "Content-Length: 0" and the Location header.
  impl_->setScript(path, Script{status, {"Location: " + location}, Body{}, std::nullopt, false});
}

void LoopbackHttpServer::stallThenClose(std::string_view path) {
  impl_->setScript(path, Script{200, {}, Body{}, std::nullopt, true});
}

void LoopbackHttpServer::closeStalled() { impl_->closeStalled(); }

void LoopbackHttpServer::truncate(std::string_view path, std::size_t announced, std::string sent) {
  impl_->setScript(path, Script{200, {}, textBody(std::move(sent)), announced, false});
}

std::size_t LoopbackHttpServer::requestCount(std::string_view path) const { return impl_->requestCount(path); }

bool LoopbackHttpServer::waitForRequests(std::string_view path, std::size_t count,
                                         std::chrono::milliseconds bound) const {
  return impl_->waitForRequests(path, count, bound);
}

}  // namespace loopback
