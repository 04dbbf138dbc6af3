// The search for the next header: the wide search finds what the portable one finds.
#include "platform/ini_header_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pindrel::ini {
namespace {

// A random piece of profile lines in which headers of the sought name, in either case and with
// blanks around it, and near misses of it, are frequent.
std::string RandomPiece(std::mt19937& rng, const std::string& name, bool with_nul) {
  static const char kBytes[] = "[]= \t\r\naAbZ~\x80";
  std::string piece;
  while (piece.size() < 700) {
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
                               "ab z",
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
            // A name with a NUL may be handed to the state machine sooner, never passed over.
            if (with_nul && wide != nullptr && (portable == nullptr || wide < portable)) continue;
            ASSERT_EQ(wide, portable) << "name of " << name.size() << " bytes, from " << from
                                      << " in " << testing::PrintToString(text);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace pindrel::ini
