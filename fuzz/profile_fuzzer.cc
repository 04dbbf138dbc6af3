// Fuzzes the INI reader: arbitrary file bytes, section and key. Checks the result's limits, that a
// file read in pieces of any size gives what it gives read whole, compares it with a plain
// line-by-line reading of the same rules, and the wide search for the next header with the
// portable one.
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/header_search.h"
#include "ini/outline.h"
#include "ini/scanner.h"
#include "platform/profile_service.h"
#include "text/ansi.h"
#include "text/ascii.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view BeforeNul(std::string_view s) { return s.substr(0, s.find('\0')); }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The rules, read the simple way: the whole file, one line at a time.
std::optional<std::string> Reference(std::string_view file, std::string_view section,
                                     std::string_view key) {
  bool in_section = false;
  while (!file.empty()) {
    const std::size_t end = file.find_first_of("\r\n");
    const std::string_view line = Trim(file.substr(0, end));
    file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
    if (line.empty()) continue;
    const std::size_t close = line[0] == '[' ? line.rfind(']') : std::string_view::npos;
    if (close != std::string_view::npos) {  // a header; without its ']' a key line
      if (in_section) return std::nullopt;
      in_section = !section.empty() &&
                   EqualsIgnoringAsciiCase(BeforeNul(Trim(line.substr(1, close - 1))), section);
      continue;
    }
    if (!in_section) continue;
    const std::size_t equals = line.find('=');
    if (!EqualsIgnoringAsciiCase(BeforeNul(Trim(line.substr(0, equals))), key)) continue;
    if (equals == std::string_view::npos) return std::string();  // a key without a value
    std::string_view value = line.substr(equals + 1);
    value = Trim(value.substr(0, value.find('\0')));
    if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> Scan(std::string_view file, std::string_view section,
                                std::string_view key, const std::vector<std::size_t>& cuts,
                                long long* header_end = nullptr, bool resume = false) {
  ini::Scanner scanner(section, key, 1 << 20, resume);
  std::size_t at = 0;
  for (const std::size_t cut : cuts) {
    if (cut <= at || cut >= file.size()) continue;
    if (!scanner.Feed(file.substr(at, cut - at))) break;
    at = cut;
  }
  scanner.Feed(file.substr(at));
  std::string_view value;
  const bool found = scanner.Finish(&value);
  if (header_end) *header_end = scanner.header_end();  // a header on the last line ends there
  if (!found) return std::nullopt;
  return std::string(value);
}

std::string TakeName(const uint8_t*& data, std::size_t& size) {
  if (size == 0) return "";
  std::size_t n = std::min<std::size_t>(data[0] % 16, size - 1);
  std::string name;
  for (std::size_t i = 1; i <= n; ++i) {
    if (data[i] != 0) name.push_back(static_cast<char>(data[i]));
  }
  data += n + 1, size -= n + 1;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string section = TakeName(data, size);
  const std::string key = TakeName(data, size);
  const std::string_view file(reinterpret_cast<const char*>(data), size);

  // The service itself, on a file in memory.
  const int fd = memfd_create("pindrel.ini", 0);
  if (fd < 0) std::abort();
  if (write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  char buffer[256];
  std::memset(buffer, 0x7F, sizeof buffer);
  const unsigned count = pindrel::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer,
                                                           255, path.c_str());
  close(fd);
  if (count > 254 || buffer[count] != '\0' || std::strlen(buffer) != count) std::abort();

  if (file.starts_with("\xEF\xBB\xBF") || file.starts_with("\xFF\xFE")) return 0;
  const std::optional<std::string> expected = Reference(file, section, key);
  const std::string_view want =
      expected ? std::string_view(*expected).substr(0, text::WholeCharacterPrefix(*expected, 254))
               : std::string_view();
  if (std::string_view(buffer, count) != want) std::abort();

  // Read in pieces: the cuts come from the file's own bytes.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < file.size() && cuts.size() < 8; i += 1 + file[i] % 7) {
    cuts.push_back(i);
  }
  if (Scan(file, section, key, cuts) != Scan(file, section, key, {})) std::abort();
  long long header_end;
  if (Scan(file, section, key, {}, &header_end) != expected) std::abort();

  // A later lookup in the same section starts at its header, as the service remembers it.
  if (header_end >= 0 && Scan(file.substr(static_cast<std::size_t>(header_end)), section, key, cuts,
                              nullptr, true) != expected) {
    std::abort();
  }

  // The outline, which lists, completes and diagnoses, finds the section a lookup finds, and
  // reads the same value from the section's text.
  bool outlined = false;
  ini::Outline outline(ini::SectionsWith({std::string(key)}, 1 << 20, [&](const ini::Section& s) {
    if (!s.found || !text::EqualsIgnoringAsciiCase(s.name, section)) return;
    if (outlined || s.values.front() != expected) std::abort();
    outlined = true;
  }));
  std::size_t at = 0;
  for (const std::size_t cut : cuts) {
    if (cut <= at || cut >= file.size()) continue;
    outline.Feed(file.substr(at, cut - at));
    at = cut;
  }
  outline.Feed(file.substr(at));
  outline.Finish();
  if (outlined != (header_end >= 0 && !section.empty())) std::abort();

  // The header's name as written is the name sought but for ASCII case, read whole or byte by
  // byte (the state machine's way).
  for (const std::size_t piece : {file.size() + 1, std::size_t{1}}) {
    ini::Scanner scanner(section, "", 0);
    for (std::size_t from = 0; from < file.size(); from += piece) {
      scanner.Feed(file.substr(from, piece));
    }
    std::string_view ignored;
    scanner.Finish(&ignored);
    if ((scanner.header_end() >= 0) != (header_end >= 0)) std::abort();
    if (header_end >= 0 && (scanner.written_name().size() != section.size() ||
                            !text::EqualsIgnoringAsciiCase(scanner.written_name(), section))) {
      std::abort();
    }
  }

  // The wide search for the next header finds what the portable one finds, where no NUL makes
  // the one hand a header to the state machine that the other passes over.
  if (file.find('\0') == std::string_view::npos) {
    std::string folded(section);
    for (char& c : folded) c = text::AsciiLower(c);
    for (const bool line_start : {false, true}) {
      const ini::Piece piece = {file.data(), file.data() + file.size(), line_start};
      for (std::size_t from = 0; from < file.size();
           from += 1 + static_cast<unsigned char>(file[from]) % 64) {
        if (ini::FindPossibleHeader(file.data() + from, piece, folded) !=
            ini::FindPossibleHeaderPortable(file.data() + from, piece, folded)) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
