// The profile-string service, in wide text.
#pragma once

#include <string>

namespace pindrel {

/// Calls the system's GetPrivateProfileStringA with the texts in ANSI form and returns its count;
/// `buffer` receives what it placed, as wide text.
unsigned ReadProfileString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& default_value, std::wstring& buffer, unsigned size,
                           const std::wstring& file);

}  // namespace pindrel
