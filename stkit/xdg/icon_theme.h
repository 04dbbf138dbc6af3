// The icon theme that every desktop has (hicolor) and the pixmaps, read directly: whether they
// hold an icon of a name, by the theme's cache when it is current.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stkit {

/// Whether an icon theme's cache `bytes` (the format of gtk-update-icon-cache: big-endian offsets,
/// a hash of names, chains of icons) holds an icon named `name`; nothing when the cache does not
/// hold together, whatever its offsets, counts and chains.
std::optional<bool> IconCacheHolds(std::string_view bytes, std::string_view name);

/// True when the hicolor theme (any size) or the pixmaps of a data directory hold an icon named
/// `name`.
bool ThemeHasIcon(const std::string& name);

}  // namespace stkit
