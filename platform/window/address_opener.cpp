/*
 * Checks a web address, starts a given program with it as the sole argument and remembers the
 * child's pid, which reapOpeners later collects without blocking.
 */
#include "platform/window/address_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/log.h"

extern char** environ;

namespace platform::window {
namespace {

std::vector<pid_t>& children() {
  static std::vector<pid_t> pids;
  return pids;
}

}  // namespace

bool isOpenableAddress(const std::string& url) {
  bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web) return false;
  std::size_t schemeEnd = url.find("://") + 3;
  if (url.size() <= schemeEnd) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Without the cast, bytes from 0x80 up could be negative and count as control characters.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == ' ' || c == '"' || c == '\'' || c == '`' || c == '\\';
  });
}

bool openAddressWith(const std::string& url, const std::string& program) {
  if (!isOpenableAddress(url)) {
    log::warnf("not opening '{}': only http and https addresses are opened", url);
    return false;
  }
  std::vector<char> prog(program.begin(), program.end()), arg(url.begin(), url.end());
  prog.push_back('\0');
  arg.push_back('\0');
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, prog.data(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so strerror takes rc, not errno.
  if (rc != 0) {
    log::errorf("cannot open {}: {} does not start ({})", url, program, std::strerror(rc));
    return false;
  }
  children().push_back(pid);
  log::infof("open address {}", url);
  return true;
}

void reapOpeners() {
  std::erase_if(children(), [](pid_t pid) {
    int status = 0;
    // Zero means still running; a pid or -1 means nothing is left to wait for, so the entry goes.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace platform::window
