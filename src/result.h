// What a run, a check or a removal did, for tools: each file the toolkit wrote, replaced or
// removed (or would), with its text before and after, as one JSON object.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pindrel {

/// Writes `document` on standard output as UTF-8 (bytes that are none written as U+FFFD), for
/// tools: --json's one object.
void PrintJson(const nlohmann::ordered_json& document);

class Result {
 public:
  /// What was done to one file, all UTF-8: the action as the toolkit names it ("write",
  /// "replace", "remove", "unchanged", "make folder"), and the text before and after (none: no
  /// file, or one that is no text).
  struct File {
    std::string path, action;
    std::optional<std::string> before, after;
  };

  /// The toolkit's journal: takes what it does to files, for `context`, a Result.
  static void Take(void* context, const char* action, const char* subject, const char* before,
                   const char* after);

  /// A value read from the settings (nothing: not found), in the order read.
  void Read(const std::wstring& key, const std::optional<std::wstring>& value);

  /// True when a file was (or would be) written, replaced or removed.
  bool Changed() const;

  /// The object: `fields` (UTF-8 texts, as given) and then "status", "changed", "values",
  /// "files" and, for a check, "starts".
  nlohmann::ordered_json Document(const std::vector<std::pair<std::string, std::string>>& fields,
                                  int status) const;

 private:
  std::vector<File> files_;  // one for each file, in the order first touched
  std::vector<std::pair<std::string, std::optional<std::string>>> values_;
  std::optional<std::pair<std::string, std::string>> start_;  // "run" or "open", and what
};

}  // namespace pindrel
