// The INI scanner's search for the next header outside the section sought: the first '[' at the
// start of a line whose name may be the one sought, past every header whose name plainly differs.
#pragma once

#include <cstddef>
#include <string_view>

namespace ini {

/// A piece of the file: [begin, end), and whether a line starts at `begin` (only blanks since the
/// last line end of the pieces before it).
struct Piece {
  const char* begin;
  const char* end;
  bool line_start;
};

/// The first byte in [p, end) that is one of `set`, or end.
const char* FindFirstOf(const char* p, const char* end, std::string_view set);

/// The first CR or LF in [p, end), or end.
inline const char* FindLineEnd(const char* p, const char* end) {
  return FindFirstOf(p, end, "\n\r");
}

/// Where the first CR or LF of `text` is; npos when there is none.
inline std::size_t LineEndIn(std::string_view text) {
  const char* end = text.data() + text.size();
  const char* at = FindLineEnd(text.data(), end);
  return at == end ? std::string_view::npos : static_cast<std::size_t>(at - text.data());
}

/// The first '[' in [from, piece.end) that starts a line (after blanks) and whose name, from its
/// first byte that is no blank, does not differ from `folded` (the name sought, ASCII capitals
/// made small) within `folded`'s length; nullptr when there is none. A name that the piece cuts
/// short is never passed over. A NUL within that length may count as a difference (such a name is
/// shorter than the one sought) or hand the line over. An empty `folded` is never found.
const char* FindPossibleHeader(const char* from, const Piece& piece, std::string_view folded);

/// The same with memchr, as on processors without 256-bit vectors; it hands the line over when a
/// NUL comes before or near the first difference.
const char* FindPossibleHeaderPortable(const char* from, const Piece& piece,
                                       std::string_view folded);

/// True when FindPossibleHeader uses 256-bit vectors on this processor (for a search of at least
/// 128 bytes). Asked once, when first needed.
bool HaveWideSearch();

}  // namespace ini
