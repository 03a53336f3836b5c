/*
 * Writes each log line to stderr, to an optional file and to registered sinks. All of them live in
 * one shared state behind a mutex, and a sink is removed by the token it got when added. Capture
 * is such a sink, collecting lines for as long as it exists.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform::log {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool echo = true;
  int nextToken = 1;
  std::vector<std::pair<int, Sink>> sinks;
};

LogState& state() {
  static LogState s;
  return s;
}

const char* prefix(Level level) {
  switch (level) {
    case Level::Info: return "";
    case Level::Warn: return "warning: ";
    case Level::Error: return "error: ";
  }
  return "";
}

}  // namespace

void write(Level level, std::string_view text) {
  auto& s = state();
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    if (s.file) {
      std::fprintf(s.file, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
      std::fflush(s.file);
    }
    // Sinks are copied under the lock and called after it is released. A sink may therefore log,
    // or add and remove sinks, without locking the non-recursive mutex a second time.
    for (auto& [token, sink] : s.sinks) sinks.push_back(sink);
  }
  for (auto& sink : sinks) sink(level, text);
}

void openFile(const std::string& path) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  // If opening fails the pointer is null, and write then simply skips the file.
  s.file = std::fopen(path.c_str(), "a");
}

void closeFile() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void setEcho(bool echoToStderr) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.echo = echoToStderr;
}

int addSink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  int token = s.nextToken++;
  s.sinks.emplace_back(token, std::move(sink));
  return token;
}

void removeSink(int token) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [token](auto& p) { return p.first == token; });
}

// The sink holds this, so the destructor must remove it before lines_ goes away.
Capture::Capture() {
  token_ = addSink([this](Level, std::string_view text) { lines_.emplace_back(text); });
}
Capture::~Capture() { removeSink(token_); }

bool Capture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds 1.
int Capture::count(std::string_view fragment) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace platform::log
