/*
 * Checks which addresses may be handed to an external opener program, and that the program gets
 * the address untouched. The first test is a table of accepted and refused addresses. The second
 * writes a small script as the opener, lets it report its arguments through an inherited pipe, and
 * compares the report with the address that was passed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/window/address_opener.h"

using namespace platform::window;
namespace fs = std::filesystem;

TEST(AddressOpener, OnlyWebAddressesWithoutShellCharactersAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.com/privacy", true}, {"http://example.com/?a=1&b=2", true}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},        {"https://", false},                   {"https://a.com/x y", false},
      {"https://a.com/\"; rm -rf ~", false}, {"https://a.com/\n", false},           {"ftp://a.com", false},
      {"-https://a.com", false},
  };
  for (auto& c : cases) EXPECT_EQ(isOpenableAddress(c.url), c.ok) << c.url;
}

TEST(AddressOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
  platform::log::setEcho(false);
  fs::path dir = fs::temp_directory_path() / ("opener_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path opener = dir / "opener.sh";
  // The opener writes its arguments into a pipe it inherits; reading to the pipe's end waits
  // exactly until it has exited, however long it takes to start.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_LT(fds[1], 10) << "the shell redirects single-digit descriptors only";
  {
    std::ofstream s(opener);
    // The script prints its argument count on the first line and then each argument on its own
    // line, so an address split in two would show up as a count above 1.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >&" << fds[1] << "\n";
  }
  chmod(opener.c_str(), 0755);
  // A shell would run the part after ';' and the $(...) substitution.
  std::string url = "https://example.com/a;touch${IFS}" + (dir / "pwned").string() + "&$(id)";
  // In a shell ${IFS} expands to whitespace, so the touch would work without the literal space
  // that the address check refuses.
  const bool started = openAddressWith(url, opener.string());
  // This process's write end must close before the loop below, or read would wait forever for the
  // end of the pipe.
  close(fds[1]);
  ASSERT_TRUE(started);
  std::string written;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) written.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  reapOpeners();
  std::istringstream in(written);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(fs::exists(dir / "pwned"));

  platform::log::Capture logs;
  EXPECT_FALSE(openAddressWith("file:///etc/passwd", opener.string()));
  // A program that cannot be started has to come back as false to the caller, besides being
  // logged.
  EXPECT_FALSE(openAddressWith("https://example.com", (dir / "missing-program").string()));
  EXPECT_TRUE(logs.contains("does not start"));
  fs::remove_all(dir);
}
