// The header rule, once for every reader of settings: which lines are section headers, and the
// name each gives its section.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

/// A line whose first byte past blanks is '[', handed over piece by piece from the byte after that
/// '[' to the line's end. It is a header when a ']' follows on it; the name is what lies between
/// its first byte past blanks and the last ']', ended by a NUL (the blanks before the NUL are part
/// of the name), or else without its trailing blanks. Keeps at most `keep` bytes of the name:
/// memory stays bounded however long the line.
class HeaderLine {
 public:
  explicit HeaderLine(std::size_t keep) : keep_(keep) {}

  void Feed(std::string_view bytes);
  /// True once a ']' was handed over: the line is a header.
  bool header() const { return closed_; }
  /// The header's name when it is at most `keep` bytes long; none for a longer one, and for a line
  /// that is no header.
  std::optional<std::string_view> name() const;

 private:
  std::size_t keep_;
  std::string kept_;                     // the first `keep_` bytes from the first byte past blanks
  bool started_ = false;                 // a byte past the leading blanks came
  std::size_t size_ = 0;                 // bytes from there on
  std::size_t trimmed_ = 0;              // up to the last of them that is no blank
  std::size_t nul_ = std::string::npos;  // where the first NUL is
  std::size_t name_ = 0;                 // the name's size as of the last ']'
  bool closed_ = false;
};

}  // namespace ini
