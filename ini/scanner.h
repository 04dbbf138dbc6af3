// The INI scanner: finds one value in a file handed over piece by piece, by the rules that Windows'
// GetPrivateProfileStringA follows, keeping only a bounded part of it. No file access of its own.
//
// Section and key names match ignoring ASCII letter case. Lines end at CR, LF or CRLF and are
// trimmed of blanks and tabs; blanks just inside the brackets and around the first '=' are dropped.
// A key belongs to the nearest header above it; only the first section of the name is searched and
// the first key of the name there wins, even one without a value. A value is trimmed, loses one
// surrounding pair of matching quotes, and ends at a NUL byte. There are no comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ini/header_rule.h"

namespace ini {

/// Finds one value in a file that is handed over piece by piece, keeping only a bounded part of it.
/// Outside the section sought it only looks for the '[' of the next header.
///
/// A line that starts with '[' is a header when a ']' follows on it; the name ends at the last ']'.
/// Without a ']' the line is a key line. A line without '=' is a key without a value. A NUL ends a
/// name and a value. An empty section name is never found.
class Scanner {
 public:
  /// `keep`: how many leading bytes of the value are needed. `resume`: the file is handed over
  /// from the end of the section's header line, as header_end() told of an earlier scan.
  /// `whole_section`: the scan goes on to the end of the section once the value is found, so
  /// that section_end() is known.
  Scanner(std::string_view section, std::string_view key, std::size_t keep, bool resume = false,
          bool whole_section = false);

  /// Scans the next piece of the file. Returns false once the rest of the file cannot matter.
  bool Feed(std::string_view piece);

  /// Called after the last piece. Returns true when the key has a value; `value` then holds its
  /// first `keep` bytes (or all of it), quotes removed.
  bool Finish(std::string_view* value);

  /// The sought section's name as its header writes it (it differs from the name sought in ASCII
  /// case at most); empty while the section has not been found.
  const std::string& written_name() const { return written_name_; }

  /// How many bytes of the file come before the end of the section's header line; -1 while the
  /// section has not been found.
  long long header_end() const { return header_end_; }

  /// How many bytes of the file come before the line that ends the section (the next header),
  /// or all that were handed over when none follows; -1 while the section has not ended. Known
  /// after Finish() for a scan of the whole section.
  long long section_end() const { return section_end_; }

 private:
  // Compares a name, fed one byte at a time, with the name sought.
  class NameMatcher {
   public:
    void Reset(std::string_view target);
    void Feed(char c);
    bool failed() const { return failed_; }
    /// True when no byte fed from now on can change the verdict: it failed, or a NUL ended it.
    bool settled() const { return failed_ || ended_; }
    bool Matches() const { return !failed_ && pos_ == target_.size(); }

   private:
    std::string_view target_;
    std::size_t pos_ = 0;      // bytes of the target matched
    std::size_t pending_ = 0;  // blanks seen since the last other byte
    bool pending_differ_ = false;
    bool started_ = false;
    bool ended_ = false;  // a NUL ends a name; what follows it up to ']' or '=' is not compared
    bool failed_ = false;
  };

  // kHeader: a line that starts with '[' outside the section, which may head it; kBracket: one
  // inside it, which a ']' makes the next header, else a key line.
  enum class State { kLineStart, kHeader, kBracket, kKey, kValue, kSkipLine, kSeekHeader };

  // True when `line` heads the section sought.
  bool IsSought(const HeaderLine& line) const;
  // A line that starts with '[' outside the section ends at `line_end`: the section's header, or
  // another line.
  void EndHeaderLine(long long line_end);
  void EndBracketLine();
  void AddValueByte(char c);
  // AddValueByte for each byte of [from, to).
  void AddValueBytes(const char* from, const char* to);
  // Past the bytes from `p` on that can change nothing but the value's bytes and counts: the rest
  // of a key's name that a NUL ended, a value's bytes, the bytes of a line that starts with '['
  // once no name on it can match any more. Where the state machine must look again.
  const char* PassOver(const char* p, const char* end);
  void EndValue();

  std::string_view section_, key_;
  std::string folded_;  // the section's name, ASCII capitals made small
  std::string written_name_;
  std::size_t keep_;
  bool whole_section_;
  State state_ = State::kLineStart;
  NameMatcher matcher_;        // the key's, on a key line
  NameMatcher key_matcher_;    // on a line that starts with '[' in the section, in case it is none
  HeaderLine header_line_{0};  // a line that starts with '[' outside the section
  bool saw_equals_ = false;
  bool key_matched_ = false;
  bool in_section_ = false;
  bool line_start_ = true;      // only blanks since the last line end, as of the piece's start
  unsigned long long fed_ = 0;  // bytes handed over before this piece
  long long header_end_ = -1;
  long long section_end_ = -1;
  long long bracket_at_ = 0;  // where the line that starts with '[' starts
  bool done_ = false;
  bool found_ = false;
  bool value_ended_ = false;      // at a NUL
  std::string value_;             // its first `keep_` bytes, leading blanks dropped
  std::size_t value_size_ = 0;    // bytes of the value so far
  std::size_t trimmed_size_ = 0;  // up to its last byte that is not a blank
  char last_ = 0;                 // that byte
};

}  // namespace ini
