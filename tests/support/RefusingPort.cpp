/*
 * Holds a loopback TCP socket bound to a port the kernel picks and never listened on, so
 * connections to that port are refused until the destructor closes it; url builds an HTTP address
 * on that port.
 */
#include "tests/support/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace test_support {

namespace {

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

RefusingPort::RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) fail("RefusingPort: socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in the zeroed address lets the kernel choose; getsockname then reads back the number it
  // chose.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) fail("RefusingPort: bind");
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) fail("RefusingPort: getsockname");
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RefusingPort::url(std::string_view path) const {
  std::string slash = path.starts_with('/') ? "" : "/";
  return "http://127.0.0.1:" + std::to_string(port_) + slash + std::string(path);
}

}  // namespace test_support
