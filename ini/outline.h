// A settings file's sections in one pass: for listing them, completing their names and telling
// why a lookup found nothing, by the rules every lookup follows.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "ini/settings_file.h"

namespace ini {

/// One header of the file and the text it heads.
struct Section {
  std::string name;  // as a lookup compares it: blanks around it dropped, or ended by a NUL
  /// The text from the header line's end to the next header's '[' (or the file's end): what a
  /// lookup in the section reads.
  std::string_view body;
  /// The first header of this name (ignoring ASCII case), the only one a lookup reads, and not
  /// empty: a name that a lookup finds.
  bool found;
};

/// Finds the sections of a file's text handed over piece by piece, as Scanner judges headers: a
/// line whose first byte past blanks is '[' and on which a ']' follows; the name ends at the last
/// ']', or at a NUL before it (blanks before the NUL are part of the name). Keeps the section being
/// read and the current header line, nothing more.
class Outline {
 public:
  /// `visit` is called for each header in file order, once the text it heads is complete.
  explicit Outline(std::function<void(const Section&)> visit) : visit_(std::move(visit)) {}

  void Feed(std::string_view piece);
  /// Called after the last piece.
  void Finish();

 private:
  enum class Line { kStart, kBracket, kPlain };
  void EndLine();
  void EndSection();

  std::function<void(const Section&)> visit_;
  Line line_state_ = Line::kStart;
  std::string line_;  // the current line while it may be a header
  bool in_section_ = false;
  std::string name_;
  bool found_ = false;
  std::string body_;
  std::unordered_set<std::string> seen_;  // the names found, ASCII capitals made small
};

/// The value of `key` in a section's `body`, as a lookup reads it: its first `keep` bytes, quotes
/// removed; nothing when the section has no such key. A key without a value has the empty value.
std::optional<std::string> Lookup(std::string_view body, std::string_view key,
                                  std::size_t keep = 1 << 20);

/// Reads the file at `path` through an Outline. Returns how it could be opened; `why` (when not
/// null) receives the system's reason for kUnreadable, also when a read failed on the way.
Access ReadOutline(const std::string& path, const std::function<void(const Section&)>& visit,
                   std::string* why = nullptr);

}  // namespace ini
