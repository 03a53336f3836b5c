#pragma once
// Runs a program through the shell and keeps what it printed (stdout and stderr together).
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace precinct_test {

struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit (a signal ended it)
  std::string output;
};

inline ProgramRun runProgram(const std::string& commandLine) {
  ProgramRun r;
  FILE* p = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  int status = ::pclose(p);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  return r;
}

}  // namespace precinct_test
