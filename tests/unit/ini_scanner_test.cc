// The INI scanner alone, on every system: each fixture handed over whole and in small pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ini/scanner.h"
#include "profile_fixtures.h"

namespace pindrel {
namespace {

// What a lookup finds, as GetPrivateProfileStringA counts it: an empty value is none.
std::optional<std::string> Scan(const Case& c, std::size_t piece) {
  ini::Scanner scanner(c.section, c.key, 254);
  for (std::size_t at = 0; at < c.file.size(); at += piece) {
    if (!scanner.Feed(std::string_view(c.file).substr(at, piece))) break;
  }
  std::string_view value;
  if (!scanner.Finish(&value) || value.empty()) return std::nullopt;
  return std::string(value);
}

TEST(IniScanner, FindsEachFixtureWhateverThePieces) {
  const std::vector<Case> cases = LoadCases();
  ASSERT_GE(cases.size(), 40u);
  for (const Case& c : cases) {
    // Byte order marks and UTF-16 are the file reader's, not the scanner's.
    if (c.file.starts_with("\xEF\xBB\xBF") || c.file.starts_with("\xFF\xFE")) continue;
    for (const std::size_t piece :
         {std::max<std::size_t>(c.file.size(), 1), std::size_t{1}, std::size_t{7}}) {
      EXPECT_EQ(Scan(c, piece), c.value) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(IniScanner, KnowsWhereTheSectionLies) {
  ini::Scanner scanner("s", "k", 254, /*resume=*/false, /*whole_section=*/true);
  const std::string file = "[a]\nk=0\n[s]\nk=1\nj=2\n[t]\nk=3\n";
  scanner.Feed(file);
  std::string_view value;
  ASSERT_TRUE(scanner.Finish(&value));
  EXPECT_EQ(value, "1");
  EXPECT_EQ(file.substr(static_cast<std::size_t>(scanner.header_end()),
                        static_cast<std::size_t>(scanner.section_end() - scanner.header_end())),
            "\nk=1\nj=2\n");
  // What lies between is enough for the lookups that follow.
  ini::Scanner resumed("s", "j", 254, /*resume=*/true);
  resumed.Feed("\nk=1\nj=2\n");
  ASSERT_TRUE(resumed.Finish(&value));
  EXPECT_EQ(value, "2");
}

}  // namespace
}  // namespace pindrel
