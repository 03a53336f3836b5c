#pragma once
// The local analytics sink: each event becomes one JSON line, {"time": UTC, "event": name},
// appended to analytics.jsonl in the data directory. The service is usable only when the
// settings allow analytics and the file opens for appending; otherwise it says why, once.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::analytics {

class Service {
 public:
  // Opens `file` for appending when `enabled`; see available() and unavailableReason().
  Service(std::string file, bool enabled);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Started at boot with analytics.enabled and <data dir>/analytics.jsonl; stopped on shutdown.
  static Service* start();
  static void stop();
  static Service* current();

  bool available() const { return fd_ >= 0; }
  const std::string& unavailableReason() const { return reason_; }
  const std::string& path() const { return path_; }
  const std::string& lastEvent() const { return lastEvent_; }
  int sentCount() const { return sent_; }

  // Appends one event and flushes it to the file. Throws std::runtime_error, with the
  // system's reason, when the service is unavailable or the line cannot be written.
  void sendEvent(std::string_view name);

 private:
  std::string path_;
  std::string reason_;
  int fd_ = -1;
  std::mutex mutex_;
  std::string lastEvent_;
  int sent_ = 0;
};

// JSON string body for `text` (quotes, backslashes and control characters escaped).
std::string jsonEscape(std::string_view text);

}  // namespace platform::analytics
