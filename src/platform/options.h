// What the program says of itself: usage, help and version.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace pindrel {

/// Answers an argument text that asks about the program rather than for a section: "--help" or
/// "-h" print the usage text and "--version" or "-V" the version, on standard output, unless the
/// settings file has a section of exactly that name, which then runs as any other. Without an
/// argument text, prints the usage line on standard error when that is a terminal, and touches
/// no file. Returns the exit status when the run is answered, nothing when it goes on.
std::optional<int> AnswerOptions(Platform& platform);

}  // namespace pindrel
