#include "stkit/xdg/mime_database.h"

#include <fnmatch.h>

#include <cstdlib>

#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/system_files.h"
#include "text/ascii.h"

namespace stkit {
namespace {

// Whether the file name `name` matches the glob `pattern`. Most patterns are "*.ext": those are
// compared as suffixes, and plain names whole, before fnmatch is asked about the rest.
bool GlobMatches(std::string_view pattern, const std::string& name, bool case_sensitive) {
  const auto same = [&](std::string_view a, std::string_view b) {
    return case_sensitive ? a == b : text::EqualsIgnoringAsciiCase(a, b);
  };
  const std::size_t special = pattern.find_first_of("*?[", 1);
  if (pattern.starts_with('*') && special == std::string_view::npos) {
    const std::string_view suffix = pattern.substr(1);
    return name.size() >= suffix.size() &&
           same(std::string_view(name).substr(name.size() - suffix.size()), suffix);
  }
  if (pattern.find_first_of("*?[") == std::string_view::npos) return same(pattern, name);
  return fnmatch(std::string(pattern).c_str(), name.c_str(), case_sensitive ? 0 : FNM_CASEFOLD) ==
         0;
}

// The value for `type` in the MIME database's file `name` ("type:value" lines).
std::string TypeValue(const std::string& type, const char* name) {
  for (const std::string& data : SearchDirectories(Base::kData)) {
    const auto text = ReadSystemFile(data + "/mime/" + name);
    if (!text) continue;
    for (const std::string& line : SplitList(*text, '\n')) {
      if (line.size() > type.size() && line.compare(0, type.size(), type) == 0 &&
          line[type.size()] == ':') {
        return line.substr(type.size() + 1);
      }
    }
  }
  return "";
}

}  // namespace

void MatchGlobs(std::string_view globs, const std::string& name, GlobMatch* best) {
  while (!globs.empty()) {
    const std::size_t end = globs.find('\n');
    const std::string_view line = globs.substr(0, end);
    globs.remove_prefix(end == std::string_view::npos ? globs.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::size_t third = line.find(':', second + 1);
    const std::string_view pattern = line.substr(second + 1, third - second - 1);
    const int weight = std::atoi(std::string(line.substr(0, first)).c_str());
    if (weight < best->weight || (weight == best->weight && pattern.size() <= best->length)) {
      continue;
    }
    const bool case_sensitive = third != std::string_view::npos &&
                                line.substr(third + 1).find("cs") != std::string_view::npos;
    if (GlobMatches(pattern, name, case_sensitive)) {
      best->type = line.substr(first + 1, second - first - 1);
      best->weight = weight;
      best->length = pattern.size();
    }
  }
}

std::string ContentTypeByName(const std::string& name) {
  for (const std::string& data : SearchDirectories(Base::kData)) {
    const auto globs = ReadSystemFile(data + "/mime/globs2");
    if (!globs) continue;
    GlobMatch best;
    MatchGlobs(*globs, name, &best);
    if (!best.type.empty()) return best.type;
  }
  return "";
}

bool IsDocumentToCome(const std::string& location) {
  const std::string type = ContentTypeByName(BaseName(location));
  if (type.empty()) return false;
  for (const char* program : {"executable", "script", "x-python", "x-perl", "x-ruby"}) {
    if (type.find(program) != std::string::npos) return false;
  }
  return true;
}

std::string ContentTypeIcon(const std::string& type) {
  for (const char* file : {"icons", "generic-icons"}) {
    if (std::string icon = TypeValue(type, file); !icon.empty()) return icon;
  }
  std::string dashed = type;
  for (char& c : dashed) c = c == '/' ? '-' : c;
  return dashed;
}

}  // namespace stkit
