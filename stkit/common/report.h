// The toolkit's one-line messages on standard error, under the name of the program that uses it.
#pragma once

#include <string>
#include <string_view>

namespace stkit {

/// Writes "<program>: <line>" and a line end to standard error, unless the same line was written
/// before in this process: a cause is said once (a group's folder refused, then the link's).
void Report(const std::string& line);

/// Writes `line` and a line end to standard output: what a check finds, for the user to read.
void Tell(const std::string& line);

/// The system's text for the error in errno, for the end of a report's line.
std::string Why();

/// While one lives, Report says nothing: for looking at a link without making it.
class MutedReports {
 public:
  MutedReports();
  ~MutedReports();
  MutedReports(const MutedReports&) = delete;
  MutedReports& operator=(const MutedReports&) = delete;
};

/// True the first time `line` is asked about in this process, and reports are not muted; for
/// the systems' Report.
bool FirstTimeSaid(const std::string& line);

/// `text` in double quotes, with '"', '\' and control characters (C0, DEL and C1) escaped, and
/// bytes that are no part of a UTF-8 character written as \xNN, so that it stays on one line and
/// no terminal acts on it.
std::string Quoted(std::string_view text);

}  // namespace stkit
