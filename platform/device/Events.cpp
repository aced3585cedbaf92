/*
 * Runs one process-wide bus of listeners keyed by increasing ids. subscribe adds a listener and
 * returns a Subscription whose destruction removes it. publish calls each listener in id order
 * under a recursive mutex, so a listener may emit again on the same thread while other emitting
 * threads wait. EventRecorder subscribes itself and stores every event for tests.
 */
#include "platform/device/Events.h"

#include <algorithm>
#include <map>

namespace device {

namespace {

struct Bus {
  std::recursive_mutex mutex;  // a listener may emit in turn
  std::map<int, std::function<void(const Event&)>> listeners;
  int nextId = 1;
};

Bus& bus() {
  static Bus* instance = new Bus;  // outlives every static listener
  return *instance;
}

void publish(const Event& event) {
  auto& b = bus();
  std::lock_guard lock(b.mutex);
  for (auto& [id, listener] : b.listeners) listener(event);
}

}  // namespace

void emit(std::string kind, std::string text) { publish({std::move(kind), std::move(text)}); }

std::string printedLine(const Event& event) {
  static const char* const kLevelWords[] = {"Emergency", "Alert",  "Critical", "Error",
                                            "Warning",   "Notice", "Info",     "Debug"};
  std::string line = event.kind + ": ";
  // Warning, the ordinary level, prints no tag, and neither does an event with no level. Level 3
  // gives "log: <Error> TEXT" and level 9 gives "log: <9> TEXT".
  if (event.level && *event.level != kWarningLevel) {
    bool known = *event.level >= 0 && *event.level <= 7;
    line += "<" + (known ? std::string(kLevelWords[*event.level]) : std::to_string(*event.level)) + "> ";
  }
  return line + event.text;
}

Subscription subscribe(std::function<void(const Event&)> listener) {
  auto& b = bus();
  std::lock_guard lock(b.mutex);
  // Ids start at 1 because 0 marks an empty Subscription.
  int id = b.nextId++;
  b.listeners.emplace(id, std::move(listener));
  return Subscription(id);
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // The old subscription is moved into a local, so its listener is removed when that local goes
    // out of scope.
    Subscription old(std::move(*this));
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Subscription::~Subscription() {
  if (id_ == 0) return;
  auto& b = bus();
  std::lock_guard lock(b.mutex);
  b.listeners.erase(id_);
}

void logLine(const std::string& line, int level) { publish({"log", line, level}); }

EventRecorder::EventRecorder()
    : subscription_(subscribe([this](const Event& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
      })) {}

std::vector<Event> EventRecorder::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> EventRecorder::texts(const std::string& kind) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : events_) {
    if (e.kind == kind) out.push_back(e.text);
  }
  return out;
}

bool EventRecorder::waitFor(const std::function<bool(const Event&)>& match, std::chrono::milliseconds bound) const {
  std::unique_lock lock(mutex_);
  // Events recorded before the wait count too, so an event emitted earlier still satisfies it;
  // returns false when the bound passes first.
  return changed_.wait_for(lock, bound, [&] { return std::any_of(events_.begin(), events_.end(), match); });
}

bool EventRecorder::waitFor(const std::string& kind, const std::string& text, std::chrono::milliseconds bound) const {
  return waitFor([&](const Event& e) { return e.kind == kind && e.text == text; }, bound);
}

void EventRecorder::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace device
