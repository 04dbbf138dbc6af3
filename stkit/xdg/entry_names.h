// The names of the files that make up the menu entries, safe in any file system and as a
// desktop-file id: a link's own files are named from its settings section, its place in the menu
// (its group and title) and its groups' submenus from their paths, each "pindrel-" and an
// injective encoding.
#pragma once

#include <cstddef>
#include <optional>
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

/// The longest base name of a link's entry that has group files of its own (GroupLabelName).
inline constexpr std::size_t kLongestLinkBase = 241;

/// The base name of the entry of a link made for no section: EntryBaseName of its path, no longer
/// than kLongestLinkBase.
std::string LinkBaseName(const std::vector<std::string>& path);

/// The base name of the files of the link made for `section`: "pindrel--" and the encoded name,
/// its ASCII letters lowered (sections are found ignoring ASCII case), so that the link keeps its
/// desktop-file id when its title or group changes. No path gives a name that begins so: no group
/// name is empty. A name that would pass 240 bytes ends with "_h" and a hash of the whole, leaving
/// room for GroupLabelName's suffix.
std::string SectionBaseName(std::string_view section);

/// The folder below the applications folder that a section's link lies in, named so that the
/// desktop-file id of its "x.desktop" is SectionBaseName's "pindrel--x.desktop". It holds the
/// toolkit's links alone: a search for other programs' entries passes over it.
inline constexpr char kLinkFolder[] = "pindrel-";

/// The section (its ASCII letters lowered) whose link's files SectionBaseName names `base`; nothing
/// for a name that is none of those, or was shortened with a hash.
std::optional<std::string> DecodeSectionBaseName(std::string_view base);

/// True when `base` is a name that SectionBaseName makes.
bool IsSectionBaseName(std::string_view base);

/// The base name of the directory entry that names the link `base`'s submenu at `depth` (1 for
/// the outermost): `base`, "--" and the depth. Each link's menu file names its own, so that the
/// files of one link never answer for another's.
std::string GroupLabelName(std::string_view base, std::size_t depth);

/// True when `base` is a name that EntryBaseName makes: "pindrel-" and letters, digits, '_' and
/// '-', no longer than it makes them. Nothing else read from a file is used as a file's name.
bool IsEntryBaseName(std::string_view base);

}  // namespace stkit
