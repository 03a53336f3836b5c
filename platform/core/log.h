#pragma once
// The game's log: every line goes to stderr and to precinct.log in the data directory.
// The game's own log texts are passed through word for word; the level is a prefix only.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Info, Warn, Error };

void write(Level level, std::string_view text);
inline void info(std::string_view text) { write(Level::Info, text); }
inline void warn(std::string_view text) { write(Level::Warn, text); }
inline void error(std::string_view text) { write(Level::Error, text); }

template <class... A>
void infof(fmt::format_string<A...> f, A&&... a) { write(Level::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void warnf(fmt::format_string<A...> f, A&&... a) { write(Level::Warn, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void errorf(fmt::format_string<A...> f, A&&... a) { write(Level::Error, fmt::format(f, std::forward<A>(a)...)); }

// Opens (appending) the log file; before this call lines go to stderr only.
void openFile(const std::string& path);
void closeFile();
// stderr output can be silenced (tests, benchmarks); the file and sinks still receive every line.
void setEcho(bool echoToStderr);

using Sink = std::function<void(Level, std::string_view)>;
// A sink sees every line; the returned token removes it. Used by tests to read what the game logged.
int addSink(Sink sink);
void removeSink(int token);

// Collects the lines written while it lives.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  int count(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  int token_;
  std::vector<std::string> lines_;
};

}  // namespace platform::log
