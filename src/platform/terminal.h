// Whether a person reads the program's messages.
#pragma once

#include <string>

namespace pindrel {

/// True when standard error is a terminal.
bool StandardErrorIsTerminal();

/// Makes sure that someone reads the program's lines. On Windows, where the program has a window
/// of its own and no console: standard output and error go to the console of the process that
/// started it when there is one, stay where they were sent when they were, and are otherwise kept
/// for one box at the end (ShowKeptLines). Elsewhere each of the three that was closed is opened
/// on /dev/null, so that no file the program opens takes its place: lines meant for the user never
/// go into a file of the menu, and standard input is never a file the program opened itself.
void RouteLinesToTheUser();

/// From now on the lines meant for standard error, the toolkit's too, are appended to the file at
/// `path` (made when missing, relative to the current directory) in place of standard error.
/// False, said on standard error, when it cannot be opened for that.
bool SendLinesToLog(const std::wstring& path);

/// Shows the lines kept by RouteLinesToTheUser, if any, in one box captioned with the program's
/// name (a warning's with `trouble`, else an information's), or when they are too many for a box,
/// in a window whose text scrolls.
void ShowKeptLines(bool trouble);

/// From now on the kept lines are shown in no box: nobody is to be asked to click (--no-box,
/// --json, which a task or an installer that nobody watches asks for).
void ShowNoKeptLines();

/// From now on the kept lines are shown only when the run fails: a run that made its link (with a
/// mere warning, say) ends with no box beyond its "not found" boxes.
void ShowKeptLinesOnlyOnTrouble();

}  // namespace pindrel
