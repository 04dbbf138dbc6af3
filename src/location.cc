// Relative locations, taken from the settings' folder.
#include "location.h"

#include <string_view>

#include "platform/paths.h"
#include "platform/platform.h"
#include "stkit/common/request.h"
#include "text/utf8.h"

namespace pindrel {
namespace {

// A slash counts whatever kPathSeparator is, so "tool/setup.exe" is a path on either system.
bool HoldsSeparator(std::wstring_view path) {
  return path.find(kPathSeparator) != std::wstring_view::npos ||
         path.find(L'/') != std::wstring_view::npos;
}

}  // namespace

std::optional<std::wstring> FromHome(const std::wstring& path, const std::wstring& home) {
  if (home.empty() || !(path == L"~" || path.starts_with(L"~/"))) return std::nullopt;
  return (home.back() == L'/' ? home.substr(0, home.size() - 1) : home) + path.substr(1);
}

std::wstring LocationFrom(const std::wstring& folder, const std::wstring& location,
                          const std::function<bool(const std::wstring&)>& exists,
                          const std::wstring& home) {
  if (auto from_home = FromHome(location, home)) return *from_home;
  if (location.empty() || folder.empty() || IsAbsolutePath(location) ||
      stkit::IsAddress(text::EncodeUtf8(location))) {
    return location;
  }
  const bool rooted = folder.back() == kPathSeparator || folder.back() == L'/';  // C:\ or /
  const auto in_folder = [&](std::wstring_view path) {
    return (rooted ? folder : folder + kPathSeparator) + std::wstring(path);
  };
  if (exists(in_folder(location))) return in_folder(location);
  const bool quoted = location.front() == L'"';
  const std::size_t end = quoted ? location.find(L'"', 1) : location.find(L' ');
  if (quoted && end == std::wstring::npos) return location;
  const std::wstring_view program = std::wstring_view(location).substr(
      quoted ? 1 : 0, end == std::wstring::npos ? std::wstring::npos : end - (quoted ? 1 : 0));
  // "%ProgramFiles%\App\app.exe" starts at a folder the system names.
  if (program.empty() || program.front() == L'%' || IsAbsolutePath(std::wstring(program)) ||
      (!HoldsSeparator(program) && !exists(in_folder(program)))) {
    return location;
  }
  const std::wstring rest = end == std::wstring::npos ? L"" : location.substr(end);
  return quoted ? L"\"" + in_folder(program) + rest : in_folder(program) + rest;
}

}  // namespace pindrel
