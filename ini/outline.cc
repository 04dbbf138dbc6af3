// A settings file's sections in one pass.
#include "ini/outline.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "ini/header_search.h"
#include "ini/settings_text.h"
#include "text/ascii.h"

namespace ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void Outline::Body(std::string_view piece) {
  if (in_section_ && !piece.empty()) events_.body(piece);
}

void Outline::Feed(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t end = LineEndIn(piece);
    std::string_view part = piece.substr(0, end);
    // What the line is, by its first byte past blanks: a '[' may start a header, anything else
    // does not. The blanks before a '[' belong to the text before it in either case.
    if (line_state_ == Line::kStart) {
      const std::size_t first = part.find_first_not_of(" \t");
      Body(part.substr(0, first));
      part.remove_prefix(std::min(first, part.size()));
      if (!part.empty()) line_state_ = part.front() == '[' ? Line::kBracket : Line::kPlain;
      if (line_state_ == Line::kBracket) {
        header_ = HeaderLine(kMaxHeaderLine);
        header_.Feed(part.substr(1));
      }
    } else if (line_state_ == Line::kBracket) {
      header_.Feed(part);
    }
    if (line_state_ == Line::kPlain || line_spilled_) {
      Body(part);
    } else if (line_state_ == Line::kBracket) {
      if (line_.size() + part.size() <= kMaxHeaderLine) {
        line_ += part;
      } else {
        // Too long to keep: handed on as text for the section before it, which a header line
        // would have ended, so that only a key of its length and first bytes could be misread.
        line_spilled_ = true;
        Body(line_);
        Body(part);
        line_.clear();
      }
    }
    if (end == std::string_view::npos) return;
    EndLine();
    Body(piece.substr(end, 1));
    piece.remove_prefix(end + 1);
  }
}

void Outline::EndLine() {
  if (line_state_ == Line::kBracket && header_.header()) {
    if (in_section_) events_.end();
    // A name too long to keep heads a section that no name given to the readers finds.
    const auto name = header_.name();
    const bool found = name && !name->empty() && seen_.insert(text::AsciiLowered(*name)).second;
    in_section_ = true;
    events_.header(name.value_or(std::string_view()), found);
  } else {
    Body(line_);
  }
  line_.clear();
  line_state_ = Line::kStart;
  line_spilled_ = false;
}

void Outline::Finish() {
  EndLine();  // the last line, without a line end
  if (in_section_) events_.end();
  in_section_ = false;
}

KeyLines::KeyLines(Events events, std::size_t longest, std::size_t keep)
    : events_(std::move(events)), longest_(longest), keep_(keep) {}

void KeyLines::EndName(bool equals) {
  const Want want =
      events_.key(name_too_long_ ? std::nullopt : std::optional<std::string_view>(name_));
  reading_ = want == Want::kValue;
  value_.clear();
  value_size_ = trimmed_size_ = 0;
  last_ = 0;
  value_ended_ = false;
  // A key without a value still has one: the empty value.
  state_ = want == Want::kNothingMore ? State::kDone
           : !equals                  ? State::kLineStart
           : reading_                 ? State::kValue
                                      : State::kSkipLine;
}

void KeyLines::EndValue() {
  if (!reading_) return;
  reading_ = false;
  std::size_t start = 0, size = trimmed_size_;
  const char first = value_.empty() ? 0 : value_[0];
  if (size > 1 && (first == '"' || first == '\'') && last_ == first) start = 1, size -= 2;
  events_.value(std::string_view(value_).substr(start, size));
}

void KeyLines::EndLine() {
  if (state_ == State::kName || state_ == State::kNameEnded) EndName(false);
  EndValue();
  if (state_ != State::kDone) state_ = State::kLineStart;
  bracket_line_ = false;
}

void KeyLines::AddValueBytes(std::string_view bytes) {
  if (value_ended_) return;
  if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    AddValueBytes(bytes.substr(0, nul));
    value_ended_ = true;
    return;
  }
  if (value_size_ == 0) {
    const std::size_t first = bytes.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    bytes.remove_prefix(first);
  }
  value_.append(bytes.substr(0, keep_ - std::min(keep_, value_.size())));
  const std::size_t last = bytes.find_last_not_of(" \t");
  if (last != std::string_view::npos) {
    trimmed_size_ = value_size_ + last + 1;
    last_ = bytes[last];
  }
  value_size_ += bytes.size();
}

void KeyLines::Feed(std::string_view piece) {
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end && state_ != State::kDone) {
    if (state_ == State::kSkipLine || state_ == State::kNameEnded || state_ == State::kValue) {
      // What ends a stretch that needs no look at each byte: a line end, a name's '=', and on a
      // line that starts with '[' the ']' that would make it a header, ending the section.
      const char* const stop =
          FindFirstOf(p, end,
                      state_ == State::kNameEnded ? (bracket_line_ ? "=]\n\r" : "=\n\r")
                                                  : (bracket_line_ ? "]\n\r" : "\n\r"));
      if (state_ == State::kValue)
        AddValueBytes(std::string_view(p, static_cast<std::size_t>(stop - p)));
      p = stop;
    }
    if (p == end) break;
    const char c = *p++;
    if (c == '\n' || c == '\r') {
      EndLine();
      continue;
    }
    if (c == ']' && bracket_line_) {
      state_ = State::kDone;  // never in a section's text as outlined; as the scanner has it
      break;
    }
    switch (state_) {
      case State::kLineStart:
        if (IsBlank(c)) break;
        bracket_line_ = c == '[';
        name_.clear();
        blanks_.clear();
        name_too_long_ = false;
        if (c == '=') {
          EndName(true);
        } else if (c == '\0') {
          state_ = State::kNameEnded;  // the empty name, which a NUL ends
        } else {
          name_.push_back(c);
          name_too_long_ = name_.size() > longest_;
          state_ = name_too_long_ ? State::kNameEnded : State::kName;
        }
        break;
      case State::kName:
        if (c == '=') {
          EndName(true);
        } else if (c == '\0') {  // it ends the name, the blanks before it inside
          name_ += blanks_;
          name_too_long_ = name_too_long_ || name_.size() > longest_;
          state_ = State::kNameEnded;
        } else if (IsBlank(c)) {
          // Inside the name should another byte follow, else dropped: past the longest key's
          // length, more of them change nothing.
          if (blanks_.size() <= longest_) blanks_.push_back(c);
        } else {
          name_ += blanks_;
          blanks_.clear();
          name_.push_back(c);
          if (name_.size() > longest_) {
            name_too_long_ = true;
            state_ = State::kSkipLine;
          }
        }
        break;
      case State::kNameEnded:
        if (c == '=') EndName(true);
        break;
      default:
        break;
    }
  }
}

void KeyLines::Finish() {
  if (state_ != State::kDone) EndLine();  // the last line, without a line end
  state_ = State::kLineStart;
  bracket_line_ = reading_ = false;
}

KeyValues::KeyValues(const std::vector<std::string>& keys, std::size_t keep)
    : keys_(keys),
      found_(keys.size()),
      missing_(keys.size()),
      lines_(
          {[this](std::optional<std::string_view> name) {
             if (missing_ == 0) return KeyLines::Want::kNothingMore;
             if (name) {
               for (std::size_t i = 0; i < keys_.size(); ++i) {
                 if (!found_[i] && text::EqualsIgnoringAsciiCase(*name, keys_[i])) {
                   reading_ = i;
                   return KeyLines::Want::kValue;
                 }
               }
             }
             return KeyLines::Want::kNothing;
           },
           [this](std::string_view value) {
             found_[reading_] = std::string(value);
             --missing_;
           }},
          [&] {
            std::size_t longest = 0;
            for (const std::string& key : keys) longest = std::max(longest, key.size());
            return longest;
          }(),
          keep) {}

std::vector<std::optional<std::string>> KeyValues::Finish() {
  lines_.Finish();
  std::vector<std::optional<std::string>> values = std::move(found_);
  found_.assign(keys_.size(), std::nullopt);
  missing_ = keys_.size();
  return values;
}

Outline::Events SectionsWith(const std::vector<std::string>& keys, std::size_t keep,
                             std::function<void(const Section&)> visit) {
  struct State {
    State(const std::vector<std::string>& keys, std::size_t keep,
          std::function<void(const Section&)> visitor)
        : values(keys, keep), visit(std::move(visitor)) {}
    KeyValues values;
    Section section;
    std::function<void(const Section&)> visit;
  };
  const auto state = std::make_shared<State>(keys, keep, std::move(visit));
  return {[state](std::string_view name, bool found) {
            state->section = {std::string(name), found, {}};
          },
          [state](std::string_view piece) { state->values.Feed(piece); },
          [state] {
            state->section.values = state->values.Finish();
            state->visit(state->section);
          }};
}

Access ReadOutline(const std::string& path, Outline::Events events, std::string* why,
                   KeptFile* kept) {
  SettingsFile file(path, kept);
  if (file.access() != Access::kOk) {
    if (why) *why = file.why();
    return file.access();
  }
  Outline outline(std::move(events));
  const bool read = ReadSettingsText(file, [&](std::string_view piece) {
    outline.Feed(piece);
    return true;
  });
  outline.Finish();
  if (!read) {
    if (why) *why = std::strerror(EIO);
    return Access::kUnreadable;
  }
  return Access::kOk;
}

}  // namespace ini
