// Deciding what a link runs, by looking at its location in the file system.
#include "stkit/xdg/launch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/common/windows_arguments.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/mime_database.h"

namespace stkit {
namespace {

// Where `location` is, when it is there: in a tree staged for a package, where the package puts
// it (under the root), else on this machine.
std::optional<std::string> There(const std::string& location, struct stat* st) {
  const auto& root = CurrentOptions().root;
  if (root && location.starts_with('/') && stat((*root + location).c_str(), st) == 0) {
    return *root + location;
  }
  if (stat(location.c_str(), st) == 0) return location;
  return std::nullopt;
}

void WarnMissing(const std::string& program, Status* status) {
  status->Warn("warning: the program " + Quoted(program) +
               " does not exist yet; desktops hide the link until it does");
}

std::vector<std::string> Opener(const std::string& location, const std::string& arguments,
                                const std::vector<std::string>& more, Status* status) {
  if (!arguments.empty() || !more.empty()) {
    status->Warn("warning: " + Quoted(location) +
                 " is opened, not run: its arguments are left out");
  }
  // xdg-open takes a leading '-' for an option.
  return {"xdg-open", location[0] == '-' ? "./" + location : location};
}

}  // namespace

std::vector<std::string> LaunchCommand(const std::string& location, const std::string& arguments,
                                       const std::vector<std::string>& more, Status* status) {
  if (IsAddress(location)) return Opener(location, arguments, more, status);
  if (location.find('/') == std::string::npos) {
    // A bare name is the program of that name on PATH, as desktops look it up.
    if (FindProgram(location).empty()) WarnMissing(location, status);
  } else if (struct stat st; const auto found = There(location, &st)) {
    if (!IsProgramFile(*found, st)) return Opener(location, arguments, more, status);
  } else if (IsDocumentToCome(location)) {
    status->Warn("warning: the file " + Quoted(location) +
                 " does not exist yet; the link opens it once it does");
    return Opener(location, arguments, more, status);
  } else {
    WarnMissing(location, status);
  }
  std::vector<std::string> command = {location};
  for (std::string& argument : SplitWindowsArguments(arguments)) {
    command.push_back(std::move(argument));
  }
  command.insert(command.end(), more.begin(), more.end());
  // Desktops cannot start a program whose name holds '%' or '='; a shell can, taking it as data.
  if (location.find_first_of("%=") != std::string::npos) {
    command.insert(command.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\""});
  }
  return command;
}

std::optional<std::vector<std::string>> ShellWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(text.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"') break;
        if (text[i] == '\\' && i + 1 < text.size() &&
            std::string_view("$`\"\\\n").find(text[i + 1]) != std::string_view::npos) {
          if (text[++i] != '\n') word.push_back(text[i]);
        } else {
          word.push_back(text[i]);
        }
      }
    } else if (c == '\\') {
      if (i + 1 < text.size() && text[++i] != '\n') word.push_back(text[i]);
    } else {
      word.push_back(c);
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace stkit
