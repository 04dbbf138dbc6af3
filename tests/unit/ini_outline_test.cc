// The outline of a settings file against the scanner: every section it names is one a lookup
// finds, and every value read from a section's text is the one a lookup places.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ini/outline.h"
#include "ini/scanner.h"
#include "profile_fixtures.h"

namespace pindrel {
namespace {

std::optional<std::string> Scan(std::string_view file, std::string_view section,
                                std::string_view key, std::size_t keep = 1 << 20) {
  ini::Scanner scanner(section, key, keep);
  scanner.Feed(file);
  std::string_view value;
  if (!scanner.Finish(&value)) return std::nullopt;
  return std::string(value);
}

struct Read {
  std::vector<std::string> found;  // the names a lookup finds
  std::vector<std::pair<std::string, std::optional<std::string>>> values;  // of `key` in each
};

Read Outline(std::string_view file, std::string_view key, std::size_t piece) {
  Read read;
  ini::Outline outline(ini::SectionsWith({std::string(key)}, 1 << 20, [&](const ini::Section& s) {
    if (!s.found) return;
    read.found.push_back(s.name);
    read.values.emplace_back(s.name, s.values.front());
  }));
  for (std::size_t at = 0; at < file.size(); at += piece) outline.Feed(file.substr(at, piece));
  outline.Finish();
  return read;
}

// Checks the outline of `file` against the scanner, for `key`, whatever the pieces.
void ExpectAgreement(const std::string& file, const std::string& key, const std::string& what) {
  const Read whole = Outline(file, key, std::max<std::size_t>(file.size(), 1));
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}}) {
    const Read cut = Outline(file, key, piece);
    EXPECT_EQ(cut.found, whole.found) << what << " in pieces of " << piece;
    EXPECT_EQ(cut.values, whole.values) << what << " in pieces of " << piece;
  }
  for (const auto& [name, value] : whole.values) {
    EXPECT_EQ(value, Scan(file, name, key)) << what << ": [" << name << "] " << key;
  }
  // Several keys read in one pass, names with blanks inside among them, each cut short: each as
  // a lookup of its own finds it.
  const std::vector<std::string> keys = {"k", "a", "ak", "a k", "a\tk", "bA", ""};
  ini::Outline outline(ini::SectionsWith(keys, 2, [&](const ini::Section& s) {
    if (!s.found) return;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(s.values[i], Scan(file, s.name, keys[i], 2))
          << what << ": [" << s.name << "] " << keys[i] << " in " << testing::PrintToString(file);
    }
  }));
  for (std::size_t at = 0; at < file.size(); at += 3)
    outline.Feed(std::string_view(file).substr(at, 3));
  outline.Finish();
  // No header that a lookup finds is missing: each header-like line's name is found or follows
  // an earlier header of the name.
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = std::min(file.find_first_of("\r\n", at), file.size());
    std::string_view line = std::string_view(file).substr(at, end - at);
    at = end + 1;
    const std::size_t open = line.find_first_not_of(" \t");
    const std::size_t close = line.rfind(']');
    if (open == std::string_view::npos || line[open] != '[' || close == std::string_view::npos ||
        close < open) {
      continue;
    }
    std::string name(line.substr(open + 1, close - open - 1));
    name.erase(0, std::min(name.find_first_not_of(" \t"), name.size()));
    if (name.find('\0') != std::string::npos) {
      name.resize(name.find('\0'));
    } else {
      name.erase(name.find_last_not_of(" \t") + 1);
    }
    if (name.empty()) continue;
    ini::Scanner scanner(name, "", 0);
    scanner.Feed(file);
    std::string_view ignored;
    scanner.Finish(&ignored);
    ASSERT_GE(scanner.header_end(), 0)
        << what << ": [" << name << "] in " << testing::PrintToString(file);
  }
}

TEST(IniOutline, AgreesWithTheScannerOnEachFixture) {
  for (const Case& c : LoadCases()) {
    if (c.file.starts_with("\xEF\xBB\xBF") || c.file.starts_with("\xFF\xFE")) continue;
    ExpectAgreement(c.file, c.key, c.name);
  }
}

TEST(IniOutline, AgreesWithTheScannerOnRandomFiles) {
  // Lines made of the bytes that matter to the rules: brackets, '=', blanks, line ends, NUL,
  // quotes and letters of both cases.
  static constexpr char kBytes[] = "[]=  \t\r\n\0\"'aAbkK";
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string file;
    const int size = static_cast<int>(random() % 60);
    for (int i = 0; i < size; ++i) file.push_back(kBytes[random() % (sizeof kBytes - 1)]);
    ExpectAgreement(file, random() % 2 ? "k" : "a", "round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

TEST(IniOutline, NamesTheFirstSectionOfANameOnce) {
  const Read read = Outline("[A]\nk=1\n[b]\n[a]\nk=2\n  [ c ]x\nk=3\n[]\nk=4", "k", 5);
  EXPECT_EQ(read.found, (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(read.values[0].second, "1");
  EXPECT_EQ(read.values[1].second, std::nullopt);
  EXPECT_EQ(read.values[2].second, "3");
}

TEST(IniOutline, KeepsNoLongLineAndStillEndsTheSectionAtALongHeader) {
  const std::string long_name(ini::Outline::kMaxHeaderLine + 10, 'x');
  // A line too long to keep that never closes is a key line like any other.
  std::string file = "[A]\n[" + long_name + "\nk=1\n";
  for (std::size_t piece : {std::size_t{7}, file.size()}) {
    const Read read = Outline(file, "k", piece);
    EXPECT_EQ(read.values, (decltype(read.values){{"A", "1"}}));
  }
  // One that closes still heads a section, one that no name finds.
  file = "[A]\n[" + long_name + "]\nk=2\n[B]\nk=3\n";
  for (std::size_t piece : {std::size_t{7}, file.size()}) {
    const Read read = Outline(file, "k", piece);
    EXPECT_EQ(read.values, (decltype(read.values){{"A", std::nullopt}, {"B", "3"}}));
  }
}

}  // namespace
}  // namespace pindrel
