// The names of the files that make up the menu entries: "pindrel-" and an injective encoding of the
// submenu path (and the link's title), safe in any file system and as a desktop-file id.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stkit {

/// Keeps ASCII letters and digits and writes every other byte as '_' and two upper-case hex digits.
std::string EncodeName(std::string_view name);

/// The file name, without its extension, for the entry named by `path`: "pindrel-" and the encoded
/// names joined with '-'. A name that would pass 245 bytes keeps a prefix and ends with "_h" and a
/// hash of the whole, which no plain name contains.
std::string EntryBaseName(const std::vector<std::string>& path);

/// True when `base` is a name that EntryBaseName makes: "pindrel-" and letters, digits, '_' and
/// '-', no longer than it makes them. Nothing else read from a file is used as a file's name.
bool IsEntryBaseName(std::string_view base);

}  // namespace stkit
