#include "stkit/xdg/icon_theme.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>

#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/fd.h"
#include "stkit/xdg/system_files.h"

namespace stkit {
namespace {

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

std::optional<bool> IconCacheHolds(std::string_view bytes, std::string_view name) {
  if (bytes.size() < 12 || BigEndian(bytes, 0, 2) != 1 || name.empty()) return std::nullopt;
  const auto fits = [&](std::size_t at, std::size_t n) {
    return n <= bytes.size() && at <= bytes.size() - n;
  };
  const std::size_t hash = BigEndian(bytes, 4, 4);
  if (!fits(hash, 4)) return std::nullopt;
  const std::uint32_t buckets = BigEndian(bytes, hash, 4);
  if (buckets == 0 || !fits(hash + 4, 4ull * buckets)) return std::nullopt;
  std::uint32_t h = static_cast<std::uint32_t>(static_cast<signed char>(name[0]));
  for (std::size_t i = 1; i < name.size(); ++i) {
    h = (h << 5) - h + static_cast<std::uint32_t>(static_cast<signed char>(name[i]));
  }
  std::size_t icon = BigEndian(bytes, hash + 4 + 4 * (h % buckets), 4);
  for (int steps = 0; icon != 0xFFFFFFFF && steps < 10000; ++steps) {
    if (!fits(icon, 12)) return std::nullopt;
    const std::size_t name_at = BigEndian(bytes, icon + 4, 4);
    if (name_at >= bytes.size()) return std::nullopt;
    const std::string_view held = bytes.substr(name_at, bytes.find('\0', name_at) - name_at);
    if (held == name) return true;
    icon = BigEndian(bytes, icon, 4);
  }
  return false;
}

namespace {

// Whether the icon theme at `theme` holds an icon named `name`, by its icon cache; nothing when
// there is no cache, or one older than the theme, or one that does not hold together.
std::optional<bool> CacheHolds(const std::string& theme, const std::string& name) {
  struct stat cache_st, theme_st;
  const std::string path = theme + "/icon-theme.cache";
  if (stat(path.c_str(), &cache_st) != 0 || stat(theme.c_str(), &theme_st) != 0 ||
      cache_st.st_mtime < theme_st.st_mtime) {
    return std::nullopt;
  }
  const auto cache = ReadSystemFile(path);
  if (!cache) return std::nullopt;
  return IconCacheHolds(*cache, name);
}

}  // namespace

bool ThemeHasIcon(const std::string& name) {
  static constexpr const char* kExtensions[] = {".png", ".svg", ".xpm"};
  for (const std::string& data : SearchDirectories(Base::kData)) {
    for (const char* extension : kExtensions) {
      if (IsPlainFile(data + "/pixmaps/" + name + extension)) return true;
    }
    const std::string hicolor = data + "/icons/hicolor";
    if (const auto held = CacheHolds(hicolor, name)) {
      if (*held) return true;
      continue;
    }
    const Dir sizes(opendir(hicolor.c_str()));
    if (!sizes.get()) continue;
    while (const dirent* size = readdir(sizes.get())) {
      if (size->d_name[0] == '.') continue;
      for (const char* extension : kExtensions) {
        if (IsPlainFile(hicolor + "/" + size->d_name + "/apps/" + name + extension)) return true;
      }
    }
  }
  return false;
}

}  // namespace stkit
