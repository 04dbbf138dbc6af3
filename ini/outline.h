// A settings file's sections in one pass: for listing them, completing their names and telling
// why a lookup found nothing, by the rules every lookup follows. Memory stays bounded whatever the
// file holds: section texts are handed on as they are read, never kept.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ini/header_rule.h"
#include "ini/scanner.h"
#include "ini/settings_file.h"

namespace ini {

/// Finds the sections of a file's text handed over piece by piece, as Scanner judges headers: a
/// line whose first byte past blanks is '[' and on which a ']' follows; the name ends at the last
/// ']', or at a NUL before it (blanks before the NUL are part of the name). Keeps at most the first
/// kMaxHeaderLine bytes of a line that starts with '[', nothing else.
class Outline {
 public:
  /// A header line longer than this still ends the section before it, but its name is not kept:
  /// it heads a section that no name given to the outline's readers finds.
  static constexpr std::size_t kMaxHeaderLine = 64 * 1024;

  struct Events {
    /// A header, in file order. `found`: the first header of this name (ignoring ASCII case),
    /// the only one a lookup reads, and not empty.
    std::function<void(std::string_view name, bool found)> header;
    /// The next piece of the text the last header heads (from its line's end to the next
    /// header's '[', or the file's end): what a lookup in the section reads.
    std::function<void(std::string_view piece)> body;
    /// The text the last header heads is complete.
    std::function<void()> end;
  };

  explicit Outline(Events events) : events_(std::move(events)) {}

  void Feed(std::string_view piece);
  /// Called after the last piece.
  void Finish();

 private:
  enum class Line { kStart, kBracket, kPlain };
  void Body(std::string_view piece);
  void EndLine();

  Events events_;
  Line line_state_ = Line::kStart;
  std::string line_;           // the current line, from its '[', while it may be a header
  bool line_spilled_ = false;  // it grew past kMaxHeaderLine and was handed on as text
  HeaderLine header_{0};       // what the line is, should it start with '['
  bool in_section_ = false;
  std::unordered_set<std::string> seen_;  // the names found, ASCII capitals made small
};

/// The key lines of one section's text handed over piece by piece, by the rules a lookup reads
/// them with (Scanner's for a section's lines), in one pass: each line's key name as a lookup
/// compares it, and the value of each key asked for.
class KeyLines {
 public:
  /// What is to be done with a line's key.
  enum class Want { kNothing, kValue, kNothingMore };
  struct Events {
    /// A line's key: its name (blanks around it dropped, or ended by a NUL), or none when it is
    /// longer than the longest name asked about; what is wanted of it.
    std::function<Want(std::optional<std::string_view> name)> key;
    /// The value of the key last wanted: its first `keep` bytes, blanks around it and one pair
    /// of surrounding quotes dropped (a key without '=' has the empty value).
    std::function<void(std::string_view value)> value;
  };

  /// `longest`: the longest name that `key` is to be told of.
  KeyLines(Events events, std::size_t longest, std::size_t keep);
  KeyLines(const KeyLines&) = delete;  // its events may see it
  KeyLines(KeyLines&&) = default;
  void Feed(std::string_view piece);
  /// Called after the section's last piece; starts over for the next section.
  void Finish();

 private:
  enum class State { kLineStart, kName, kNameEnded, kValue, kSkipLine, kDone };
  // The line's name is complete: at its '=' (`equals`), else at the line's end.
  void EndName(bool equals);
  // The value being read is complete.
  void EndValue();
  void EndLine();
  void AddValueBytes(std::string_view bytes);

  Events events_;
  std::size_t longest_, keep_;
  State state_ = State::kLineStart;
  bool bracket_line_ = false;  // the line starts with '[': a ']' on it ends the section
  std::string name_;           // the line's name so far, without the blanks after it
  std::string blanks_;         // the blanks after it, inside it should another byte follow
  bool name_too_long_ = false;
  bool reading_ = false;          // the line's value is wanted
  bool value_ended_ = false;      // at a NUL
  std::string value_;             // its first `keep_` bytes, leading blanks dropped
  std::size_t value_size_ = 0;    // bytes of the value so far
  std::size_t trimmed_size_ = 0;  // up to its last byte that is not a blank
  char last_ = 0;                 // that byte
};

/// The values of some keys in one section's text handed over piece by piece, as a lookup reads
/// them: each value's first `keep` bytes, quotes removed; nothing for a key the section lacks (a
/// key without a value has the empty value).
class KeyValues {
 public:
  KeyValues(const std::vector<std::string>& keys, std::size_t keep);
  KeyValues(const KeyValues&) = delete;  // its reader's events see it
  void Feed(std::string_view piece) { lines_.Feed(piece); }
  /// Called after the section's last piece; starts over for the next section.
  std::vector<std::optional<std::string>> Finish();

 private:
  std::vector<std::string> keys_;
  std::vector<std::optional<std::string>> found_;
  std::size_t missing_;  // keys not found yet
  std::size_t reading_ = 0;
  KeyLines lines_;
};

/// One header of a file and the values of the keys asked for in the text it heads.
struct Section {
  std::string name;  // as a lookup compares it: blanks around it dropped, or ended by a NUL
  bool found;        // as Outline::Events::header tells
  std::vector<std::optional<std::string>> values;  // in the order of the keys
};

/// Events for an Outline that call `visit` for each header once the text it heads is read.
Outline::Events SectionsWith(const std::vector<std::string>& keys, std::size_t keep,
                             std::function<void(const Section&)> visit);

/// Reads the file at `path` (the run's `kept` file, when given) through an Outline with `events`.
/// Returns how it could be opened; `why` (when not null) receives the system's reason for
/// kUnreadable, also when a read failed on the way.
Access ReadOutline(const std::string& path, Outline::Events events, std::string* why = nullptr,
                   KeptFile* kept = nullptr);

}  // namespace ini
