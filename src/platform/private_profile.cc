// The INI reader behind GetPrivateProfileStringA on systems without Windows' one.
#include "platform/private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "text/ansi.h"

namespace pindrel {
namespace {

// Larger reads are slower here: source and copy no longer fit the caches together.
constexpr std::size_t kPieceSize = 128 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first CR or LF in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end) {
  const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
  const char* limit = lf ? lf : end;
  const auto* cr = static_cast<const char*>(std::memchr(p, '\r', limit - p));
  return cr ? cr : limit;
}

// Turns UTF-16 LE pieces into the locale's charset, carrying split units from piece to piece.
class Utf16Decoder {
 public:
  std::string Decode(std::string_view piece) {
    std::wstring text;
    for (const char byte : piece) {
      if (!have_low_) {
        low_ = static_cast<unsigned char>(byte);
        have_low_ = true;
        continue;
      }
      have_low_ = false;
      const char32_t unit = low_ | static_cast<char32_t>(static_cast<unsigned char>(byte)) << 8;
      if (high_ != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
        text.push_back(static_cast<wchar_t>(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00)));
        high_ = 0;
        continue;
      }
      if (high_ != 0) text.push_back(L'\uFFFD');  // a lone high surrogate
      high_ = 0;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_ = unit;
      } else {
        text.push_back(unit >= 0xDC00 && unit <= 0xDFFF ? L'\uFFFD' : static_cast<wchar_t>(unit));
      }
    }
    return charset::ToAnsi(text);
  }

 private:
  char32_t low_ = 0, high_ = 0;
  bool have_low_ = false;
};

// A settings file opened for reading: never blocks on a FIFO or a device, and reads a plain file
// only up to the size it had when it was opened.
class File {
 public:
  explicit File(const char* path) : fd_(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ >= 0 && (fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode))) {
      close(fd_);
      fd_ = -1;
    }
    left_ = fd_ >= 0 ? st_.st_size : 0;
  }
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // False when the file is missing, cannot be read or is not a plain file.
  bool ok() const { return fd_ >= 0; }
  const struct stat& status() const { return st_; }
  // Reads the next piece; an empty piece at the end or on an error.
  std::string_view Read(char* buffer, std::size_t size) {
    if (fd_ < 0 || left_ <= 0) return {};
    if (static_cast<off_t>(size) > left_) size = static_cast<std::size_t>(left_);
    ssize_t n;
    do n = read(fd_, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) failed_ = true;
    if (n <= 0) return {};
    left_ -= n;
    return std::string_view(buffer, static_cast<std::size_t>(n));
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  struct stat st_ = {};
  off_t left_ = 0;  // of the size seen at opening
  bool failed_ = false;
};

// The section sought last in the file read last, kept whole, so that the run's lookups in one
// section read the file once and all see the same version of it, even when the file is rewritten
// in place between them. Used while the file keeps its identity, size and time; a file that has
// visibly changed is read anew.
struct SectionCache {
  std::string path, section;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};
  bool found = false;  // the file has such a section
  std::string bytes;   // what follows its header, from the header's line end to the next header
  bool valid = false;

  bool Holds(const std::string& file, std::string_view name, const struct stat& st) const {
    return valid && path == file && section == name && device == st.st_dev && inode == st.st_ino &&
           size == st.st_size && modified.tv_sec == st.st_mtim.tv_sec &&
           modified.tv_nsec == st.st_mtim.tv_nsec;
  }
};

SectionCache cache;

bool TakeValue(ProfileScanner& scanner, std::string* value) {
  std::string_view found;
  if (!scanner.Finish(&found)) return false;
  value->assign(found);
  return true;
}

// Scans `file` for the value; `keep` as for ProfileScanner. False when there is none.
bool ReadValue(const char* section, const char* key, std::size_t keep, const char* file,
               std::string* value) {
  File in(file);
  if (!in.ok()) return false;
  const struct stat& st = in.status();
  if (cache.Holds(file, section, st)) {
    if (!cache.found) return false;
    ProfileScanner scanner(section, key, keep, /*resume=*/true);
    scanner.Feed(cache.bytes);
    return TakeValue(scanner, value);
  }

  // Page-aligned: the kernel fills such a buffer several times faster than one at malloc's usual
  // offset into its pages (measured here: 64 MiB in 9 ms against 30 ms). No larger than the file.
  const std::size_t piece_size = st.st_size < static_cast<off_t>(kPieceSize)
                                     ? (static_cast<std::size_t>(st.st_size) / 4096 + 1) * 4096
                                     : kPieceSize;
  const std::unique_ptr<char, decltype(&std::free)> buffer(
      static_cast<char*>(std::aligned_alloc(4096, piece_size)), &std::free);
  if (!buffer) return false;
  // The whole section is scanned, to keep it for the lookups that follow.
  ProfileScanner scanner(section, key, keep, /*resume=*/false, /*whole_section=*/true);
  std::string_view piece = in.Read(buffer.get(), piece_size);
  bool utf16 = false;
  if (piece.starts_with("\xEF\xBB\xBF")) {
    piece.remove_prefix(3);  // a byte order mark
  } else if (piece.starts_with("\xFF\xFE")) {
    piece.remove_prefix(2);
    utf16 = true;
  }
  Utf16Decoder decoder;
  std::string decoded;
  std::string section_bytes;
  bool capturing = false;
  long long fed = 0;  // bytes handed to the scanner before this piece
  while (!piece.empty()) {
    if (utf16) piece = decoded = decoder.Decode(piece);
    const bool more = scanner.Feed(piece);
    if (capturing) {
      section_bytes.append(piece);
    } else if (scanner.header_end() >= 0) {
      capturing = true;
      section_bytes.assign(piece.substr(static_cast<std::size_t>(scanner.header_end() - fed)));
    }
    fed += static_cast<long long>(piece.size());
    if (!more) break;
    piece = in.Read(buffer.get(), piece_size);
  }
  const bool has_value = TakeValue(scanner, value);
  if (!in.failed()) {
    cache = {file, section, st.st_dev, st.st_ino, st.st_size, st.st_mtim, scanner.header_end() >= 0,
             {},   true};
    if (cache.found) {
      section_bytes.resize(static_cast<std::size_t>(scanner.section_end() - scanner.header_end()));
      cache.bytes = std::move(section_bytes);
    }
  }
  return has_value;
}

}  // namespace

void ProfileScanner::NameMatcher::Reset(std::string_view target) {
  *this = NameMatcher();
  target_ = target;
}

void ProfileScanner::NameMatcher::Feed(char c) {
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
  if (pos_ >= target_.size() || Lower(target_[pos_]) != Lower(c)) {
    failed_ = true;
    return;
  }
  ++pos_;
}

ProfileScanner::ProfileScanner(std::string_view section, std::string_view key, std::size_t keep,
                               bool resume, bool whole_section)
    : section_(section), key_(key), keep_(keep), whole_section_(whole_section) {
  if (resume) in_section_ = true;
}

void ProfileScanner::EndBracketLine(long long line_end) {
  if (saw_close_) {
    if (close_matched_) in_section_ = true, header_end_ = line_end;
  } else if (in_section_ && (saw_equals_ ? key_matched_ : key_matcher_.Matches())) {
    EndValue();
  }
}

void ProfileScanner::AddValueByte(char c) {
  if (value_ended_ || found_) return;
  if (c == '\0') {
    value_ended_ = true;
  } else if (value_size_ > 0 || !IsBlank(c)) {
    if (value_.size() < keep_) value_.push_back(c);
    ++value_size_;
    if (!IsBlank(c)) trimmed_size_ = value_size_, last_ = c;
  }
}

void ProfileScanner::EndValue() {
  found_ = true;
  if (!whole_section_) done_ = true;
}

bool ProfileScanner::Feed(std::string_view piece) {
  const char* const begin = piece.data();
  const char* const end = begin + piece.size();
  const char* p = begin;
  // True when only blanks stand between the line's start and `at`.
  auto at_line_start = [&](const char* at) {
    while (at > begin && IsBlank(at[-1])) --at;
    return at == begin ? line_start_ : IsLineEnd(at[-1]);
  };
  while (p < end && !done_) {
    if (state_ == State::kSeekHeader) {
      // Outside the section only a header matters: a '[' at the start of a line.
      const char* bracket = p;
      while ((bracket = static_cast<const char*>(std::memchr(bracket, '[', end - bracket))) &&
             !at_line_start(bracket)) {
        ++bracket;
      }
      if (!bracket) break;
      p = bracket;
      state_ = State::kLineStart;
    }
    if (state_ == State::kSkipLine) {
      p = FindLineEnd(p, end);
      if (p == end) break;
      state_ = State::kLineStart;
    }
    const char c = *p++;
    switch (state_) {
      case State::kLineStart:
        if (IsBlank(c) || IsLineEnd(c)) break;
        if (c == '[') {
          matcher_.Reset(section_);
          if (in_section_) {
            key_matcher_.Reset(key_);
            key_matcher_.Feed(c);
          }
          saw_close_ = close_matched_ = saw_equals_ = key_matched_ = false;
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
      case State::kBracket:
        if (IsLineEnd(c)) {
          EndBracketLine(static_cast<long long>(fed_ + (p - 1 - begin)));
          state_ = State::kLineStart;
        } else if (c == ']' && in_section_) {
          // A header: it ends the first section of the name, the only one searched.
          section_end_ = bracket_at_;
          done_ = true;
        } else if (c == ']') {
          saw_close_ = true;
          close_matched_ = !section_.empty() && matcher_.Matches();
          matcher_.Feed(c);  // the name goes on, should another ']' follow
        } else {
          matcher_.Feed(c);
          if (!in_section_) {
            // Another section's header, or no header: the rest of the line cannot matter.
            if (matcher_.failed() && !close_matched_) state_ = State::kSeekHeader;
          } else if (!saw_equals_ && c == '=') {
            saw_equals_ = true;
            key_matched_ = key_matcher_.Matches();
          } else if (!saw_equals_) {
            key_matcher_.Feed(c);
          } else if (key_matched_) {
            AddValueByte(c);
          }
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

bool ProfileScanner::Finish(std::string_view* value) {
  // The last line had no line end.
  if (state_ == State::kValue && !done_) EndValue();
  if (state_ == State::kKey && !done_ && matcher_.Matches()) EndValue();
  if (state_ == State::kBracket && !done_) EndBracketLine(static_cast<long long>(fed_));
  if (in_section_ && section_end_ < 0) section_end_ = static_cast<long long>(fed_);
  if (!found_) return false;
  std::size_t start = 0, size = trimmed_size_;
  const char first = value_.empty() ? 0 : value_[0];
  if (size > 1 && (first == '"' || first == '\'') && last_ == first) start = 1, size -= 2;
  *value = std::string_view(value_).substr(start, size);
  return true;
}

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file) {
  if (size == 0) return 0;
  if (section == nullptr || key == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  std::string value;
  // A character that starts before the cut is kept whole or dropped: keep a few bytes past it.
  const bool found = file != nullptr && ReadValue(section, key, size + 8, file, &value);
  const std::string_view text =
      found ? std::string_view(value) : std::string_view(default_value ? default_value : "");
  const std::size_t count = charset::WholeCharacterPrefix(text, size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<unsigned>(count);
}

}  // namespace pindrel
