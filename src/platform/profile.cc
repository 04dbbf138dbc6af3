// The profile-string service in wide text, over the system's GetPrivateProfileStringA (our own
// INI reader where the system has none).
#include "platform/profile.h"

#include <memory>

#include "platform/private_profile.h"
#include "text/ansi.h"

namespace pindrel {

unsigned ReadProfileString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& default_value, std::wstring& buffer, unsigned size,
                           const std::wstring& file) {
  const auto bytes = std::make_unique<char[]>(size + 1);
  bytes[0] = '\0';
  const unsigned count = GetPrivateProfileStringA(
      charset::ToAnsi(section).c_str(), charset::ToAnsi(key).c_str(),
      charset::ToAnsi(default_value).c_str(), bytes.get(), size, charset::ToAnsi(file).c_str());
  buffer = charset::FromAnsi(std::string_view(bytes.get(), count));
  buffer.push_back(L'\0');
  return count;
}

}  // namespace pindrel
