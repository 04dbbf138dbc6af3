// Reading the system's own files that say what a link shows: bounded, plain files only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stkit {

/// What is longer is not read.
inline constexpr std::size_t kLongestSystemFile = 1 << 20;

/// The text of the plain file at `path`, when it is no longer than a mebibyte; nothing otherwise.
std::optional<std::string> ReadSystemFile(const std::string& path);

/// True when `path` is a plain file (links followed).
bool IsPlainFile(const std::string& path);

/// The non-empty parts of `list` between `separator`s.
std::vector<std::string> SplitList(std::string_view list, char separator);

/// The last part of `path`, after its last '/'.
std::string BaseName(const std::string& path);

}  // namespace stkit
