/*
 * Appends app events to a local file as lines of JSON and keeps the shared service object in a
 * function-local slot. The constructor settles once whether sending can work: it leaves either an
 * open descriptor or a reason, and sendEvent turns that reason into an exception. start() has to
 * run before current() gives anything but null, and stop() destroys the object, so pointers taken
 * earlier must not be used after it.
 */
#include "platform/services/analytics/analytics_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform::analytics {
namespace {
std::unique_ptr<Service>& currentSlot() {
  static std::unique_ptr<Service> s;
  return s;
}
}  // namespace

std::string jsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        else out += c;
    }
  }
  return out;
}

Service::Service(std::string file, bool enabled) : path_(std::move(file)) {
  if (!enabled) {
    reason_ = "analytics is switched off (setting analytics.enabled)";
  } else if (path_.empty()) {
    reason_ = "no data directory for analytics.jsonl";
  } else {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) reason_ = fmt::format("cannot open {} for appending: {}", path_, std::strerror(errno));
  }
  if (fd_ >= 0) log::infof("analytics: sending events to {}", path_);
  else log::warnf("analytics: not available: {}", reason_);
}

Service::~Service() {
  if (fd_ >= 0) ::close(fd_);
}

Service* Service::start() {
  // The setting and the data directory are read only while the slot is empty, so a change to
  // either takes effect after stop() and a new start().
  if (!currentSlot()) {
    std::string dir = App::dataDir();
    std::string file = dir.empty() ? std::string() : (std::filesystem::path(dir) / "analytics.jsonl").string();
    currentSlot() = std::make_unique<Service>(file, Settings::getBool("analytics.enabled", true));
  }
  return currentSlot().get();
}

void Service::stop() { currentSlot().reset(); }
Service* Service::current() { return currentSlot().get(); }

void Service::sendEvent(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) throw std::runtime_error("analytics is not available: " + reason_);
  std::string line = fmt::format("{{\"time\": \"{}\", \"event\": \"{}\"}}\n", WallClock::formatUtc(WallClock::now()),
                                 jsonEscape(name));
  // One write per line on an append-only descriptor: a line lands whole or not at all.
  ssize_t written;
  do {
    written = ::write(fd_, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0)
    throw std::runtime_error(fmt::format("cannot write to {}: {}", path_, std::strerror(errno)));
  if (static_cast<std::size_t>(written) != line.size())
    throw std::runtime_error(fmt::format("cannot write to {}: only {} of {} bytes written", path_, written, line.size()));
  // Reached only after a complete write, so a failed event changes neither the last name nor the
  // count.
  lastEvent_ = std::string(name);
  ++sent_;
}

}  // namespace platform::analytics
