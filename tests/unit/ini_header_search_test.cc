// The search for the next header: the wide search finds what the portable one finds, and neither
// passes over a header of the name sought.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ini/header_search.h"

namespace ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first header of `name` at or after `from`, judged line by line: a '[' after only blanks,
// the name up to the line's last ']', trimmed and ended by a NUL. A line that the piece cuts
// short counts as one. piece.end when there is none.
const char* FirstHeader(const char* from, const Piece& piece, const std::string& name) {
  auto same = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; };
  const char* line = piece.begin;
  bool line_start = piece.line_start;
  for (const char* p = piece.begin; p < piece.end; ++p) {
    if (*p == '\n' || *p == '\r') {
      line = p + 1, line_start = true;
      continue;
    }
    if (*p != '[' || p < from) continue;
    const char* at = p;
    while (at > line && IsBlank(at[-1])) --at;
    if (at != line || !line_start) continue;
    std::string rest(p + 1, piece.end);
    const std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string::npos) {  // cut short: a header of the name when it begins as one
      rest.erase(0, rest.find_first_not_of(" \t"));
      const std::size_t known = std::min(rest.size(), name.size());
      if (std::equal(rest.begin(), rest.begin() + known, name.begin(), same)) return p;
      continue;
    }
    rest.resize(end);
    const std::size_t close = rest.rfind(']');
    if (close == std::string::npos) continue;
    std::string header = rest.substr(0, close);
    header.erase(0, header.find_first_not_of(" \t"));
    header.erase(header.find_last_not_of(" \t") + 1);
    header.resize(std::min(header.size(), header.find('\0')));
    if (header.size() == name.size() &&
        std::equal(header.begin(), header.end(), name.begin(), same)) {
      return p;
    }
  }
  return piece.end;
}

// A random piece of profile lines in which headers of the sought name, in either case and with
// blanks around it, and near misses of it, are frequent.
std::string RandomPiece(std::mt19937& rng, const std::string& name, bool with_nul) {
  static const char kBytes[] = "[]= \t\r\naAbZ0~\x10\x80";
  std::string piece;
  while (piece.size() < 1400) {
    switch (rng() % 5) {
      case 0: {  // a header of the name, perhaps one byte off
        piece += rng() % 2 ? "\n[" : "\r\n \t[";
        piece.append(rng() % 3, ' ');
        std::string header = name;
        for (char& c : header) {
          if (rng() % 2 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        if (rng() % 2) header[rng() % header.size()] = kBytes[rng() % (sizeof kBytes - 1)];
        if (with_nul && rng() % 4 == 0) header[rng() % header.size()] = '\0';
        piece += header;
        piece.append(rng() % 3, '\t');
        piece += "]";
        break;
      }
      case 1:  // a key line with '[' in its value
        piece += "\nk=see [" + name.substr(0, rng() % name.size()) + "] [";
        break;
      default:
        for (auto i = rng() % 40 + 1; i > 0; --i) piece += kBytes[rng() % (sizeof kBytes - 1)];
    }
  }
  return piece;
}

TEST(IniHeaderSearch, WideSearchFindsWhatThePortableOneFinds) {
  if (!HaveWideSearch()) GTEST_SKIP() << "this processor has no 256-bit vectors";
  std::mt19937 rng(20261222);
  // Names shorter than, as long as and longer than the 32 bytes compared at once.
  const std::string names[] = {"a",
                               "ab z0",
                               std::string(31, 'b'),
                               std::string(32, 'a'),
                               std::string(33, 'a') + "b",
                               "abzabzabzabzabzabzabzabzabzabz ab"};
  for (const std::string& name : names) {
    for (const bool with_nul : {false, true}) {
      for (int round = 0; round < 40; ++round) {
        const std::string text = RandomPiece(rng, name, with_nul);
        for (const bool line_start : {false, true}) {
          const Piece piece = {text.data(), text.data() + text.size(), line_start};
          for (std::size_t from = 0; from < text.size(); from += 1 + rng() % 7) {
            const char* wide = FindPossibleHeader(text.data() + from, piece, name);
            const char* portable = FindPossibleHeaderPortable(text.data() + from, piece, name);
            if (with_nul) {
              // A name with a NUL may be handed to the state machine, never passed over.
              if (wide == nullptr) wide = piece.end;
              ASSERT_LE(wide, FirstHeader(text.data() + from, piece, name))
                  << "from " << from << " in " << testing::PrintToString(text);
              continue;
            }
            ASSERT_EQ(wide, portable) << "name of " << name.size() << " bytes, from " << from
                                      << " in " << testing::PrintToString(text);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ini
