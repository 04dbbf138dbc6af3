// The INI scanner: Windows' profile-file rules over a file handed over piece by piece.
#include "ini/scanner.h"

#include <algorithm>
#include <cstring>

#include "ini/header_rule.h"
#include "ini/header_search.h"
#include "text/ascii.h"

namespace ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
using ini::FindFirstOf;
using ini::FindLineEnd;
using text::AsciiLower;

}  // namespace

void Scanner::NameMatcher::Reset(std::string_view target) {
  *this = NameMatcher();
  target_ = target;
}

void Scanner::NameMatcher::Feed(char c) {
  if (failed_ || ended_) return;
  if (c == '\0') {  // the blanks before it are inside the name
    ended_ = true;
    if (pending_differ_) failed_ = true;
    pos_ += pending_;
    pending_ = 0;
    return;
  }
  if (IsBlank(c)) {
    // Blanks inside a name must match exactly; trailing ones are dropped at the end.
    if (!started_) return;
    const std::size_t at = pos_ + pending_++;
    if (at >= target_.size() || target_[at] != c) pending_differ_ = true;
    return;
  }
  started_ = true;
  if (pending_differ_) {
    failed_ = true;
    return;
  }
  pos_ += pending_;
  pending_ = 0;
  if (pos_ >= target_.size() || AsciiLower(target_[pos_]) != AsciiLower(c)) {
    failed_ = true;
    return;
  }
  ++pos_;
}

Scanner::Scanner(std::string_view section, std::string_view key, std::size_t keep, bool resume,
                 bool whole_section)
    : section_(section), key_(key), keep_(keep), whole_section_(whole_section) {
  folded_ = text::AsciiLowered(section_);
  if (resume) in_section_ = true;
}

void Scanner::EndBracketLine() {
  if (saw_equals_ ? key_matched_ : key_matcher_.Matches()) EndValue();
}

void Scanner::AddValueByte(char c) {
  if (value_ended_ || found_) return;
  if (c == '\0') {
    value_ended_ = true;
  } else if (value_size_ > 0 || !IsBlank(c)) {
    if (value_.size() < keep_) value_.push_back(c);
    ++value_size_;
    if (!IsBlank(c)) trimmed_size_ = value_size_, last_ = c;
  }
}

void Scanner::AddValueBytes(const char* from, const char* to) {
  if (value_ended_ || found_ || from == to) return;
  if (const void* nul = std::memchr(from, '\0', static_cast<std::size_t>(to - from))) {
    AddValueBytes(from, static_cast<const char*>(nul));
    value_ended_ = true;
    return;
  }
  if (value_size_ == 0) {
    while (from < to && IsBlank(*from)) ++from;
    if (from == to) return;
  }
  const auto size = static_cast<std::size_t>(to - from);
  value_.append(from, std::min(size, keep_ - std::min(keep_, value_.size())));
  const char* last = to;
  while (last > from && IsBlank(last[-1])) --last;
  if (last > from) {
    trimmed_size_ = value_size_ + static_cast<std::size_t>(last - from);
    last_ = last[-1];
  }
  value_size_ += size;
}

const char* Scanner::PassOver(const char* p, const char* end) {
  switch (state_) {
    case State::kKey:
      return matcher_.settled() ? FindFirstOf(p, end, "=\n\r") : p;
    case State::kValue: {
      const char* stop = FindFirstOf(p, end, std::string_view("\n\r\0", 3));
      AddValueBytes(p, stop);
      return stop;
    }
    case State::kHeader: {
      const char* stop = FindLineEnd(p, end);
      header_line_.Feed(std::string_view(p, static_cast<std::size_t>(stop - p)));
      return stop;
    }
    case State::kBracket:
      if (saw_equals_ && key_matched_) {
        const char* stop = FindFirstOf(p, end, "]\n\r");
        AddValueBytes(p, stop);
        return stop;
      }
      if (saw_equals_ || key_matcher_.settled()) {
        return FindFirstOf(p, end, saw_equals_ ? "]\n\r" : "]=\n\r");
      }
      return p;
    default:
      return p;
  }
}

void Scanner::EndValue() {
  found_ = true;
  if (!whole_section_) done_ = true;
}

bool Scanner::IsSought(const HeaderLine& line) const {
  const auto name = line.name();
  return name && !section_.empty() && text::EqualsIgnoringAsciiCase(*name, section_);
}

void Scanner::EndHeaderLine(long long line_end) {
  if (!IsSought(header_line_)) return;
  in_section_ = true;
  header_end_ = line_end;
  written_name_ = *header_line_.name();
}

bool Scanner::Feed(std::string_view piece) {
  const char* const begin = piece.data();
  const char* const end = begin + piece.size();
  const char* p = begin;
  while (p < end && !done_) {
    if (state_ == State::kSeekHeader) {
      // Outside the section only a header matters: a '[' at the start of a line.
      // Most headers differ from the one sought within its length: that is seen without looking
      // for the line's end. The rest is judged on the whole line when it lies in this piece; one
      // cut by the piece's end, or with a NUL in it, goes through the state machine.
      const char* bracket = ini::FindPossibleHeader(p, {begin, end, line_start_}, folded_);
      if (!bracket) break;
      const char* line_end = FindLineEnd(bracket, end);
      if (line_end != end) {  // the whole line is in this piece: judged at once
        header_line_ = HeaderLine(section_.size());
        header_line_.Feed(
            std::string_view(bracket + 1, static_cast<std::size_t>(line_end - bracket - 1)));
        EndHeaderLine(static_cast<long long>(fed_ + (line_end - begin)));
        p = line_end;
        if (in_section_) state_ = State::kLineStart;
        continue;
      }
      p = bracket;  // cut by the piece's end: read on as it comes
      state_ = State::kLineStart;
    }
    if (state_ == State::kSkipLine) {
      p = FindLineEnd(p, end);
      if (p == end) break;
      state_ = State::kLineStart;
    }
    p = PassOver(p, end);
    if (p == end) break;
    const char c = *p++;
    switch (state_) {
      case State::kLineStart:
        if (IsBlank(c) || IsLineEnd(c)) break;
        if (c == '[' && !in_section_) {
          header_line_ = HeaderLine(section_.size());
          state_ = State::kHeader;
        } else if (c == '[') {
          // In the section: a header ends it, and a line without ']' is a key line.
          key_matcher_.Reset(key_);
          key_matcher_.Feed(c);
          saw_equals_ = key_matched_ = false;
          bracket_at_ = static_cast<long long>(fed_ + (p - 1 - begin));
          state_ = State::kBracket;
        } else if (!in_section_) {
          state_ = State::kSeekHeader;
        } else if (c == '=') {
          state_ = key_.empty() ? State::kValue : State::kSkipLine;
        } else {
          matcher_.Reset(key_);
          matcher_.Feed(c);
          state_ = matcher_.failed() ? State::kSkipLine : State::kKey;
        }
        break;
      case State::kHeader:  // at the line's end
        EndHeaderLine(static_cast<long long>(fed_ + (p - 1 - begin)));
        state_ = State::kLineStart;
        break;
      case State::kBracket:
        if (IsLineEnd(c)) {
          EndBracketLine();
          state_ = State::kLineStart;
        } else if (c == ']') {
          // A header: it ends the first section of the name, the only one searched.
          section_end_ = bracket_at_;
          done_ = true;
        } else if (!saw_equals_ && c == '=') {
          saw_equals_ = true;
          key_matched_ = key_matcher_.Matches();
        } else if (!saw_equals_) {
          key_matcher_.Feed(c);
        } else if (key_matched_) {
          AddValueByte(c);
        }
        break;
      case State::kKey:
        if (c == '=') {
          state_ = matcher_.Matches() ? State::kValue : State::kSkipLine;
        } else if (IsLineEnd(c)) {
          // No '=': a key without a value, which still wins as the first of its name.
          if (matcher_.Matches()) EndValue();
          state_ = State::kLineStart;
        } else {
          matcher_.Feed(c);
          if (matcher_.failed()) state_ = State::kSkipLine;
        }
        break;
      case State::kValue:
        if (IsLineEnd(c) || c == '\0') {
          EndValue();
          state_ = c == '\0' ? State::kSkipLine : State::kLineStart;
        } else {
          AddValueByte(c);
        }
        break;
      case State::kSkipLine:
      case State::kSeekHeader:
        break;
    }
  }
  // Whether the next piece starts at the start of a line, for the seek above.
  const char* tail = end;
  while (tail > begin && IsBlank(tail[-1])) --tail;
  if (tail > begin) line_start_ = IsLineEnd(tail[-1]);
  fed_ += piece.size();
  return !done_;
}

bool Scanner::Finish(std::string_view* value) {
  // The last line had no line end.
  if (state_ == State::kValue && !done_) EndValue();
  if (state_ == State::kKey && !done_ && matcher_.Matches()) EndValue();
  if (state_ == State::kBracket && !done_) EndBracketLine();
  if (state_ == State::kHeader && !done_) EndHeaderLine(static_cast<long long>(fed_));
  if (in_section_ && section_end_ < 0) section_end_ = static_cast<long long>(fed_);
  if (!found_) return false;
  std::size_t start = 0, size = trimmed_size_;
  const char first = value_.empty() ? 0 : value_[0];
  if (size > 1 && (first == '"' || first == '\'') && last_ == first) start = 1, size -= 2;
  *value = std::string_view(value_).substr(start, size);
  return true;
}

}  // namespace ini
