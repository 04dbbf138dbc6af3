// Quoting outside text for the toolkit's messages.
#include "stkit/common/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "text/escape.h"

namespace stkit {

std::string Why() { return std::strerror(errno); }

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

std::string Quoted(std::string_view text) { return charset::QuotedUtf8(text); }

}  // namespace stkit
