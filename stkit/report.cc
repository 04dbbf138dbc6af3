// Quoting outside text for the toolkit's messages.
#include "report.h"

#include <cstdio>
#include <set>

#include "text/utf8.h"

namespace stkit {

void Tell(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

namespace {
int muted = 0;
}  // namespace

MutedReports::MutedReports() { ++muted; }
MutedReports::~MutedReports() { --muted; }

bool FirstTimeSaid(const std::string& line) {
  if (muted > 0) return false;
  static std::set<std::string> said;
  return said.insert(line).second;
}

std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // A C1 control character, or a byte that is no part of a character, is escaped too: some
      // terminals act on either.
      const std::size_t n = charset::Utf8SequenceLength(text.substr(i));
      const auto second = n == 2 ? static_cast<unsigned char>(text[i + 1]) : 0;
      if (n == 0) {
        quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        ++i;
      } else if (byte == 0xC2 && second < 0xA0) {
        quoted += {'\\', 'u', '0', '0', kHex[second >> 4], kHex[second & 15]};
        i += 2;
      } else {
        quoted.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      quoted += {'\\', c};
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      quoted.push_back(c);
    }
    ++i;
  }
  return quoted + "\"";
}

}  // namespace stkit
