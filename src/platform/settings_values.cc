// The profile-string service in wide text, over the system's GetPrivateProfileStringA (our own
// INI reader where the system has none).
#include "platform/settings_values.h"

#include <algorithm>
#include <memory>

#include "ini/encoding.h"
#include "ini/profile_string.h"
#include "ini/settings_file.h"
#include "platform/profile_service.h"
#include "text/ansi.h"
#include "text/utf8.h"

namespace pindrel {

namespace {

bool InUtf8(ini::Encoding encoding) { return encoding != ini::Encoding::kAnsi; }

}  // namespace

ini::Encoding SettingsEncoding(const std::wstring& file, ini::KeptFile* kept) {
  static const bool ansi_is_utf8 = text::FromAnsi("\xC3\xA9") == L"\u00E9";
  return ansi_is_utf8 ? ini::Encoding::kAnsi : ini::EncodingOf(ini::SettingsPath(file), kept);
}

std::wstring SettingsText(std::string_view bytes, ini::Encoding encoding) {
  return InUtf8(encoding) ? text::DecodeUtf8(bytes) : text::FromAnsi(bytes);
}

std::wstring SettingsValue(std::string_view bytes, ini::Encoding encoding, unsigned size) {
  const std::size_t longest = size == 0 ? 0 : size - 1;
  if (!InUtf8(encoding))
    return text::FromAnsi(bytes.substr(0, text::WholeCharacterPrefix(bytes, longest)));
  const bool utf16 = encoding == ini::Encoding::kUtf16;
  if (!utf16) bytes = bytes.substr(0, std::min(bytes.size(), longest));
  // At a character's end: a sequence cut short at the end goes.
  std::size_t whole = bytes.size();
  while (whole > 0 && (static_cast<unsigned char>(bytes[whole - 1]) & 0xC0) == 0x80) --whole;
  if (whole > 0 && static_cast<unsigned char>(bytes[whole - 1]) >= 0xC0 &&
      !text::IsValidUtf8(bytes.substr(whole - 1))) {
    bytes = bytes.substr(0, whole - 1);
  }
  std::wstring value = text::DecodeUtf8(bytes);
  if (utf16) {
    std::size_t units = 0, end = 0;
    for (; end < value.size(); ++end) {
      const auto c = static_cast<char32_t>(value[end]);
      const bool pair = sizeof(wchar_t) == 2 ? c >= 0xD800 && c <= 0xDBFF : c > 0xFFFF;
      const std::size_t more = pair ? 2 : 1;
      if (units + more > longest) break;
      units += more;
      if (pair && sizeof(wchar_t) == 2) ++end;
    }
    value.resize(std::min(end, value.size()));
  }
  return value;
}

std::string SettingsBytes(std::wstring_view text, ini::Encoding encoding) {
  return InUtf8(encoding) ? text::EncodeUtf8(text) : text::ToAnsi(text);
}

unsigned ReadProfileString(ProfileService& service, const std::wstring& section,
                           const std::wstring& key, const std::wstring& default_value,
                           std::wstring& buffer, unsigned size, const std::wstring& file,
                           ini::Encoding encoding) {
  if (InUtf8(encoding)) {
    const unsigned asked = ValueBytesFor(size);
    const auto read = std::make_unique<char[]>(asked + 1);
    const unsigned count = service.reader().GetProfileString(
        text::EncodeUtf8(section).c_str(), text::EncodeUtf8(key).c_str(),
        text::EncodeUtf8(default_value).c_str(), read.get(), asked,
        ini::SettingsPath(file).c_str());
    buffer = SettingsValue(std::string_view(read.get(), count), encoding, size);
    const auto given = static_cast<unsigned>(buffer.size());
    buffer.push_back(L'\0');
    return given;
  }
  const auto bytes = std::make_unique<char[]>(size + 1);
  bytes[0] = '\0';
  // The system's service takes the path in the ANSI code page: a path that it cannot hold (an
  // install folder in another script) is read by our reader, by the same rules.
  const bool ours = text::FirstOutsideAnsi(file).has_value();
  const std::string path = ours ? ini::SettingsPath(file) : text::ToAnsi(file);
  const std::string ansi_section = text::ToAnsi(section), ansi_key = text::ToAnsi(key),
                    ansi_default = text::ToAnsi(default_value);
  const unsigned count =
      ours
          ? service.reader().GetProfileString(ansi_section.c_str(), ansi_key.c_str(),
                                              ansi_default.c_str(), bytes.get(), size, path.c_str())
          : service.GetPrivateProfileStringA(ansi_section.c_str(), ansi_key.c_str(),
                                             ansi_default.c_str(), bytes.get(), size, path.c_str());
  buffer = text::FromAnsi(std::string_view(bytes.get(), count));
  buffer.push_back(L'\0');
  return count;
}

}  // namespace pindrel
