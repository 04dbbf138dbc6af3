// The shared-mime-info database, read directly: a file name's content type by the globs, and a
// type's icon.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stkit {

/// The best match so far of a file name among the MIME database's globs: the highest weight, then
/// the longest pattern.
struct GlobMatch {
  std::string type;
  int weight = -1;
  std::size_t length = 0;
};

/// Matches `name` against the globs2 text `globs` ("weight:type:pattern[:flags]" lines; case
/// matters only for patterns marked "cs"), keeping the better match in `best`.
void MatchGlobs(std::string_view globs, const std::string& name, GlobMatch* best);

/// The content type of a file named `name` by the MIME database's globs (the user's database
/// before the system's); empty when no pattern matches.
std::string ContentTypeByName(const std::string& name);

/// True when a `location` that does not exist yet will be a document, not a program: its name
/// matches a glob of the MIME database whose type is no program or script ("report.pdf").
bool IsDocumentToCome(const std::string& location);

/// The icon of the content type `type`: its own in the database's "icons", else the generic one of
/// its kind ("generic-icons", which every theme has), else the type with '-' for '/'.
std::string ContentTypeIcon(const std::string& type);

}  // namespace stkit
