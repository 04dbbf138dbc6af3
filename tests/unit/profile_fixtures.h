// The INI reader's fixtures (tests/data/profile), for every test that reads them.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pindrel {

// A case of tests/data/profile/cases.txt.
struct Case {
  std::string name;
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> value;  // nothing: count 0
};

// GoogleTest finds this by the argument's namespace and prints the name instead of the raw bytes
// of the case.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline std::string Unescape(std::string_view field) {
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Only \x with two characters after it is an escape; a backslash elsewhere stands for itself.
    // In "\x09k" the digits give a tab, i moves on by 3 and the loop's own step reaches k.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
      bytes.push_back(
          static_cast<char>(std::stoi(std::string(field.substr(i + 2, 2)), nullptr, 16)));
      i += 3;
    } else {
      bytes.push_back(field[i]);
    }
  }
  return bytes;
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<Case> LoadCases() {
  const std::string directory = PINDREL_TEST_DATA "/profile/";
  std::ifstream index(directory + "cases.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(index, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splitting comes before unescaping, so a bar inside a section, key or value has to be written
    // \x7C.
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
      fields.push_back(line.substr(start, bar - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 4) continue;
    Case c{fields[0], Slurp(directory + fields[0] + ".ini"), Unescape(fields[1]),
           Unescape(fields[2]), std::nullopt};
    // A lone "-" means no value. Otherwise the first character is a marker and is dropped, so "=-"
    // gives the value "-" and "=" an empty one. The field must not be empty, since substr(1) would
    // throw.
    if (fields[3] != "-") c.value = Unescape(std::string_view(fields[3]).substr(1));
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace pindrel
