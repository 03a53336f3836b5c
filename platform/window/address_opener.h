#pragma once
// Opens web addresses in the desktop's browser through xdg-open, started directly (no shell),
// so nothing in an address can become a command.
#include <string>

namespace platform::window {

// Whether `url` is an http or https address with no spaces, quotes or control characters.
bool isOpenableAddress(const std::string& url);

// Starts `program url` (default xdg-open) without a shell; false with a log line when the
// address is refused or the program cannot start. Finished children are reaped by
// reapOpeners(), which the window loop calls every frame.
bool openAddressWith(const std::string& url, const std::string& program = "xdg-open");
void reapOpeners();

}  // namespace platform::window
