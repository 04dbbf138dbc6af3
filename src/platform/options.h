// What the command line asks beside a section: usage, help, version, and how a run reads and says
// things.
#pragma once

#include <optional>

#include "platform/system_platform.h"

namespace pindrel {

/// Reads the command line's options and answers those that end the run.
///
/// When the whole argument text names a section of the settings file, that section runs, whatever
/// it looks like. Only otherwise is a leading word that starts with '-' an option, each in turn,
/// until the rest names a section or a word is no option: "--help"/"-h" and "--version"/"-V"
/// print the usage text or the version on standard output; "--no-box" shows "not found" on
/// standard error only, even in a graphical session; "--file PATH" reads the settings from PATH;
/// "--" ends the options. An unknown option gets one line and the usage, status 2. Without an
/// argument text, prints the usage line on standard error when that is a terminal, and touches no
/// file. Returns the exit status when the run is answered, nothing when it goes on (with
/// `platform` set up to run the section that is left).
std::optional<int> AnswerOptions(SystemPlatform& platform);

}  // namespace pindrel
