#pragma once
// How many routines the current engine held when its last frame ended (running or waiting).
// For long-run reports: a count that keeps climbing is a routine that never ends.
#include <cstddef>

namespace platform {

std::size_t routinesAtFrameEnd();

}  // namespace platform
