// Choosing a link's icon from the files the desktop itself reads: the entries of installed
// applications, the icon theme, the MIME database.
#include "stkit/xdg/icons.h"

#include <sys/stat.h>

#include "stkit/common/request.h"
#include "stkit/xdg/application_entries.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/icon_theme.h"
#include "stkit/xdg/mime_database.h"
#include "stkit/xdg/system_files.h"
#include "text/ascii.h"

namespace stkit {
namespace {

// A program's icon when no entry of its names one: its own name's in the theme, else the generic.
std::string ProgramIconByName(const std::string& name) {
  if (!name.empty() && name.find_first_of(" \t") == std::string::npos && ThemeHasIcon(name)) {
    return name;
  }
  return "application-x-executable";
}

LinkTraits ProgramTraits(const std::string& location) {
  LinkTraits traits = ProgramEntryTraits(location).value_or(LinkTraits{});
  if (traits.icon.empty()) traits.icon = ProgramIconByName(BaseName(location));
  return traits;
}

std::string DocumentIcon(const std::string& location) {
  const std::string type = ContentTypeByName(BaseName(location));
  return type.empty() ? "text-x-generic" : ContentTypeIcon(type);
}

std::string AddressIcon(const std::string& location) {
  const std::string scheme = text::AsciiLowered(location.substr(0, location.find(':')));
  if (auto icon = SchemeHandlerIcon(scheme)) return *icon;
  return scheme == "http" || scheme == "https" ? "text-html" : "applications-internet";
}

}  // namespace

LinkTraits ChooseLinkTraits(const std::string& location) {
  if (IsAddress(location)) return {AddressIcon(location)};
  if (location.find('/') == std::string::npos) return ProgramTraits(location);
  struct stat st;
  if (stat(location.c_str(), &st) != 0) {  // one to come
    if (IsDocumentToCome(location)) return {DocumentIcon(location)};
    return ProgramTraits(location);
  }
  if (S_ISDIR(st.st_mode)) return {kGroupIcon};
  if (IsProgramFile(location, st)) return ProgramTraits(location);
  return {DocumentIcon(location)};
}

}  // namespace stkit
