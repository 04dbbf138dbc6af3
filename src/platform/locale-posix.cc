// Loading the user's locale on POSIX systems, when a conversion first needs it.
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/locale.h"
#include "text/ansi.h"

namespace pindrel {
namespace {

// True when the name of the user's locale for LC_CTYPE says UTF-8, or names the C/POSIX locale.
bool LocaleNameSaysUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name && *name) break;
  }
  if (!name || !*name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)
    return true;
  const char* dot = std::strchr(name, '.');
  if (!dot) return false;
  std::string codeset;
  for (const char* c = dot + 1; *c && *c != '@'; ++c) {
    if (*c != '-')
      codeset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
  }
  return codeset == "utf8";
}

void LoadUserLocale() {
  if (!LocaleNameSaysUtf8()) std::setlocale(LC_CTYPE, "");
}

}  // namespace

void LoadUserLocaleWhenNeeded() { text::SetLocaleLoader(&LoadUserLocale); }

}  // namespace pindrel
