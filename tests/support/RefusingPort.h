#pragma once
// A loopback port that is certain to refuse connections while this object
// lives: a socket is bound to it and never listens, so no server can take it.
//
//   test_support::RefusingPort refusing;
//   download(refusing.url("/clip.mp4"));     // connection refused

#include <string>
#include <string_view>

namespace test_support {

class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  // "http://127.0.0.1:PORT/path"
  [[nodiscard]] std::string url(std::string_view path) const;

 private:
  int fd_;
  int port_;
};

}  // namespace test_support
