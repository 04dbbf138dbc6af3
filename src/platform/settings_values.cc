// The profile-string service in wide text, over the system's GetPrivateProfileStringA (our own
// INI reader where the system has none).
#include "platform/settings_values.h"

#include <memory>

#include "ini/encoding.h"
#include "ini/profile_string.h"
#include "platform/profile_service.h"
#include "text/ansi.h"
#include "text/utf8.h"

namespace pindrel {

namespace {

// Only asked where the ANSI charset is not UTF-8 already (Windows' code pages, a Latin-1 locale):
// elsewhere every reading is UTF-8 without a look at the file.
bool InUtf8(const std::wstring& file) {
  static const bool ansi_is_utf8 = text::FromAnsi("\xC3\xA9") == L"\u00E9";
  return !ansi_is_utf8 && ini::EncodingOf(text::ToAnsi(file)) != ini::Encoding::kAnsi;
}

}  // namespace

std::wstring SettingsText(std::string_view bytes, const std::wstring& file) {
  return InUtf8(file) ? text::DecodeUtf8(bytes) : text::FromAnsi(bytes);
}

std::string SettingsBytes(std::wstring_view text, const std::wstring& file) {
  return InUtf8(file) ? text::EncodeUtf8(text) : text::ToAnsi(text);
}

unsigned ReadProfileString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& default_value, std::wstring& buffer, unsigned size,
                           const std::wstring& file) {
  const auto bytes = std::make_unique<char[]>(size + 1);
  bytes[0] = '\0';
  if (InUtf8(file)) {
    unsigned count = ini::GetProfileString(
        text::EncodeUtf8(section).c_str(), text::EncodeUtf8(key).c_str(),
        text::EncodeUtf8(default_value).c_str(), bytes.get(), size, text::ToAnsi(file).c_str());
    // Cut at a character's end, as a lookup cuts in the ANSI charset.
    std::size_t whole = count;
    while (whole > 0 && (static_cast<unsigned char>(bytes[whole - 1]) & 0xC0) == 0x80) --whole;
    if (whole > 0 && static_cast<unsigned char>(bytes[whole - 1]) >= 0xC0 &&
        !text::IsValidUtf8(std::string_view(bytes.get() + whole - 1, count - whole + 1))) {
      count = static_cast<unsigned>(whole - 1);
    }
    buffer = text::DecodeUtf8(std::string_view(bytes.get(), count));
    buffer.push_back(L'\0');
    return count;
  }
  const unsigned count = GetPrivateProfileStringA(
      text::ToAnsi(section).c_str(), text::ToAnsi(key).c_str(), text::ToAnsi(default_value).c_str(),
      bytes.get(), size, text::ToAnsi(file).c_str());
  buffer = text::FromAnsi(std::string_view(bytes.get(), count));
  buffer.push_back(L'\0');
  return count;
}

}  // namespace pindrel
