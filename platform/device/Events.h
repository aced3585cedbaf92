#pragma once
// What the device shows, as a stream of events: the system log, what labels
// and overlays display, URLs handed to other applications, imported assets.
//
//   device::emit("overlay", "Downloading");
//   auto sub = device::subscribe([](const device::Event& e) { ... });
//
// The command-line tool prints each event as printedLine() gives it; tests
// record them.
// Thread safety: emit and subscribe may be called from any thread; listeners
// run on the emitting thread, one event at a time, in emission order.

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace device {

struct Event {
  std::string kind;
  std::string text;
  // A log line's level, numbered as the system log numbers them (0 emergency,
  // 1 alert, 2 critical, 3 error, 4 warning, 5 notice, 6 info, 7 debug);
  // none for other events.
  std::optional<int> level = std::nullopt;
  friend bool operator==(const Event&, const Event&) = default;
};

void emit(std::string kind, std::string text);

// The system log's ordinary level: where NSLog writes, and the device's own
// warnings (UIKit's, the loader's).
inline constexpr int kWarningLevel = 4;

// "KIND: TEXT". A log line at a level other than warning shows its level
// first, as the device's syslog writes it: "log: <Error> TEXT".
[[nodiscard]] std::string printedLine(const Event& event);

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(int number) : id_(number) {}
  Subscription(Subscription&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept;
  ~Subscription();

 private:
  int id_ = 0;
};

[[nodiscard]] Subscription subscribe(std::function<void(const Event&)> listener);

// The system log: one "log" event per line, at `level`.
void logLine(const std::string& line, int level = kWarningLevel);

// Collects events for tests, and waits for the one a test expects.
class EventRecorder {
 public:
  EventRecorder();
  [[nodiscard]] std::vector<Event> events() const;
  [[nodiscard]] std::vector<std::string> texts(const std::string& kind) const;
  // Waits, with a bound, until some recorded event satisfies `match`.
  bool waitFor(const std::function<bool(const Event&)>& match,
               std::chrono::milliseconds bound = std::chrono::seconds(20)) const;
  bool waitFor(const std::string& kind, const std::string& text,
               std::chrono::milliseconds bound = std::chrono::seconds(20)) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Event> events_;
  Subscription subscription_;
};

}  // namespace device
