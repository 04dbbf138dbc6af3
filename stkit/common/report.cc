// Quoting outside text for the toolkit's messages.
#include "stkit/common/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stkit/common/options.h"
#include "text/escape.h"
#include "text/stream.h"

namespace stkit {

// Sends what calls do to the journal or to standard output, and decides for the systems' Report
// whether a line is still to be said. What has been said is remembered for the life of the
// process, so repeats are dropped across calls as well as within one.
std::string Why() { return std::strerror(errno); }

void Tell(const std::string& line) { text::WriteUtf8(stdout, line + "\n"); }

bool Journaling() { return CurrentOptions().journal != nullptr; }

void TellFile(FileAction action, const std::string& path, const std::string* before,
              const std::string* after) {
  static constexpr const char* kJournal[] = {"write", "replace", "remove", "unchanged",
                                             "make folder"};
  static constexpr const char* kLine[] = {"would write: ", "would replace: ", "would remove: ",
                                          "unchanged: ", "would make the folder: "};
  const auto at = static_cast<std::size_t>(action);
  Options& options = CurrentOptions();
  if (!options.journal && !options.check_only) return;
  if (!options.said.files.emplace(static_cast<int>(action), path).second) return;
  const std::string text = PathText(path);
  if (options.journal) {
    options.journal(options.journal_context, kJournal[at], text.c_str(),
                    before ? before->c_str() : nullptr, after ? after->c_str() : nullptr);
  } else {
    Tell(kLine[at] + text);
  }
}

// Neither looks at check_only nor drops repeats, so without a journal each call prints a line.
void TellStart(const char* action, const std::string& what) {
  const Options& options = CurrentOptions();
  if (options.journal) {
    options.journal(options.journal_context, action, what.c_str(), nullptr, nullptr);
  } else {
    Tell(std::string("would ") + action + ": " + what);
  }
}

bool FirstTimeSaid(const std::string& line) {
  return CurrentOptions().said.lines.insert(line).second;
}

std::string Quoted(std::string_view text) { return text::QuotedUtf8(text); }

std::string LeftAloneLine(std::string_view path, std::string_view why) {
  return "left alone: " + Quoted(path) + std::string(why);
}

std::string NotOursLine(std::string_view path) {
  return LeftAloneLine(path, " was not written by pindrel");
}

}  // namespace stkit
