// Looks up a list of (file, section, key) queries with a profile-string service and prints each
// result as the count and the hex of the value, so that two services can be compared line by
// line. Sections and keys are given in hex; files are relative to a base directory.
// Usage: profile_probe BASE_DIRECTORY QUERIES
#include "profile_probe.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// "-" stands for the empty text.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string base = argv[1];
  std::ifstream queries(argv[2]);
  std::string line;
  while (std::getline(queries, line)) {
    std::istringstream fields(line);
    std::string file, section, key;
    fields >> file >> section >> key;
    const std::string path = base + kProbeSeparator + file;
    char buffer[256] = {};
    const unsigned count =
        Lookup(FromHex(section).c_str(), FromHex(key).c_str(), buffer, 255, path.c_str());
    std::printf("%s %s %s %u ", file.c_str(), section.c_str(), key.c_str(), count);
    for (unsigned i = 0; i < count; ++i) std::printf("%02x", static_cast<unsigned char>(buffer[i]));
    std::printf("\n");
  }
  return 0;
}
