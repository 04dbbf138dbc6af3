// The toolkit's one-line messages on standard error, under the name of the program that uses it.
#pragma once

#include <string>
#include <string_view>

namespace stkit {

/// Writes "<program>: <line>" and a line end to standard error, unless the same line was written
/// since the options were set: a cause is said once (a group's folder refused, then the link's).
void Report(const std::string& line);

/// Writes `line` and a line end to standard output: what a check finds, for the user to read.
void Tell(const std::string& line);

/// What a call does to a file, or with the option to check only would do.
enum class FileAction { kWrite, kReplace, kRemove, kUnchanged, kMakeFolder };

/// The system's path `path` as UTF-8 text: on POSIX systems its bytes are in the locale's
/// charset; on Windows the toolkit has it as UTF-8 already.
std::string PathText(const std::string& path);

/// Says what is done to the file at `path` (a system's path), with its text before and after
/// (null: none):
/// to the journal when one is set; else, with the option to check only, as a line on standard
/// output ("would write: PATH"); else not at all. Each action on a path is said once for the calls
/// since the options were set.
void TellFile(FileAction action, const std::string& path, const std::string* before = nullptr,
              const std::string* after = nullptr);

/// Says what a checked link would start: `action` "run" (a command line) or "open" (a file or an
/// address), to the journal or as "would run: ..." on standard output.
void TellStart(const char* action, const std::string& what);

/// True when a journal takes what the calls do: the texts of the files are worth reading for it.
bool Journaling();

/// The system's text for the error in errno, for the end of a report's line.
std::string Why();

/// True the first time `line` is asked about since the options were set; for the systems' Report.
bool FirstTimeSaid(const std::string& line);

/// `text` in double quotes, with '"', '\' and control characters (C0, DEL and C1) escaped, and
/// bytes that are no part of a UTF-8 character written as \xNN, so that it stays on one line and
/// no terminal acts on it.
std::string Quoted(std::string_view text);

/// The line that leaves what lies at `path` alone, and `why` (" is a symbolic link", ": …").
std::string LeftAloneLine(std::string_view path, std::string_view why);

/// The line that leaves alone a file at `path` that the toolkit did not write.
std::string NotOursLine(std::string_view path);

}  // namespace stkit
