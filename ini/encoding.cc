// Telling UTF-8 settings from those in the ANSI code page.
#include "ini/encoding.h"

#include <string_view>

#include "ini/settings_file.h"
#include "text/utf8.h"

namespace ini {
namespace {

constexpr std::size_t kJudged = 1 << 20;

Encoding Judge(const std::string& path, KeptFile* kept) {
  SettingsFile file(path, kept);
  if (file.access() != Access::kOk) return Encoding::kAnsi;
  std::string bytes;
  char buffer[1 << 16];
  while (bytes.size() < kJudged) {
    const std::string_view piece = file.Read(buffer, sizeof buffer);
    if (piece.empty()) break;
    bytes.append(piece);
  }
  if (bytes.starts_with("\xFF\xFE")) return Encoding::kUtf16;
  if (bytes.starts_with("\xEF\xBB\xBF")) return Encoding::kUtf8;
  if (bytes.size() > kJudged) {
    bytes.resize(kJudged);
    // A character cut at the end of what is judged is not held against the file.
    std::size_t back = 0;
    while (back < 3 && back < bytes.size() &&
           (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80) {
      ++back;
    }
    if (back < bytes.size() && static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) >= 0xC0) {
      bytes.resize(bytes.size() - 1 - back);
    }
  }
  bool beyond_ascii = false;
  for (const char c : bytes) beyond_ascii = beyond_ascii || static_cast<unsigned char>(c) >= 0x80;
  return beyond_ascii && text::IsValidUtf8(bytes) ? Encoding::kUtf8 : Encoding::kAnsi;
}

}  // namespace

Encoding EncodingOf(const std::string& file, KeptFile* kept) { return Judge(file, kept); }

}  // namespace ini
