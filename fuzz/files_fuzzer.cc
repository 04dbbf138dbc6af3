// libFuzzer target: the readers of the system's and the toolkit's own files, each on bytes of its
// own, with what must hold of every answer. The first byte chooses the reader; a name to look
// for, where one is needed, follows up to the first NUL.
//   0: a key file (desktop entry, mimeapps.list): every key visited once, values unescaped and
//      escaped back to themselves, pindrel's record read from it, the names a menu file gives
//   1: an icon theme's cache, asked for the name
//   2: the MIME database's globs2, matched with the name
//   3: a shell link with pindrel's record block, added and read back
//   4: an Internet shortcut's text and a shell link's record text, read, and made from the name
//      and read back
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stkit/windows/record_texts.h"
#include "stkit/windows/shell_link_record.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/icon_theme.h"
#include "stkit/xdg/key_file.h"
#include "stkit/xdg/mime_database.h"

namespace {

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "files_fuzzer: %s\n", why);
  std::abort();
}

void KeyFile(std::string_view text) {
  std::size_t keys = 0;
  stkit::ForEachKey(text, [&](std::string_view group, std::string_view key,
                              std::string_view value) {
    ++keys;
    if (key.find('\n') != std::string_view::npos || group.find('\n') != std::string_view::npos) {
      Fail("a key or a group holds a line end");
    }
    const std::string plain = stkit::UnescapeValue(value);
    if (stkit::UnescapeValue(stkit::EscapeValue(plain)) != plain) Fail("escaping is not undone");
    if (stkit::EscapeValue(plain).find('\n') != std::string::npos) Fail("an escaped line end");
  });
  if (keys > text.size()) Fail("more keys than bytes");
  stkit::ReadEntryKeys(text);
  for (const std::string& base : stkit::MenuDirectories(text)) {
    if (!stkit::IsEntryBaseName(base) || base.find('/') != std::string::npos) {
      Fail("a menu file names a path");
    }
  }
}

// Any text is read without harm; one made of a URL and a section (the name split at its first
// blank, neither holding a line end) reads back as both.
void InternetShortcut(std::string_view text, std::string_view name) {
  stkit::ReadInternetShortcutText(text);
  stkit::ReadShellLinkRecordText(text);
  // A section and an owner read back whole, whatever they hold; an address of one line.
  const std::size_t blank = name.find(' ');
  const std::string url(name.substr(0, std::min(blank, name.find_first_of("\r\n"))));
  const std::optional<std::string> section =
      blank == std::string_view::npos ? std::nullopt
                                      : std::optional<std::string>(name.substr(blank + 1));
  const std::optional<std::string> owner =
      section && !section->empty() ? std::optional(section->substr(1)) : std::nullopt;
  const auto wanted = [&](const std::optional<stkit::RecordedLink>& read) {
    return read && read->section == section &&
           read->owner == (owner && !owner->empty() ? owner : std::nullopt);
  };
  const auto read = stkit::ReadInternetShortcutText(
      stkit::InternetShortcutText(url, "IconFile=C:\\x.ico\r\nIconIndex=0\r\n", section, owner));
  if (!wanted(read) || read->url != url) Fail("a shortcut does not read back");
  if (!wanted(stkit::ReadShellLinkRecordText(stkit::ShellLinkRecordText(section, owner)))) {
    Fail("a record does not read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = input.find('\0');
  const std::string name(input.substr(0, nul == std::string_view::npos ? 0 : nul));
  const std::string_view file = nul == std::string_view::npos ? input : input.substr(nul + 1);
  switch (data[0] % 5) {
    case 0:
      KeyFile(input);
      break;
    case 1:
      stkit::IconCacheHolds(file, name);
      break;
    case 2: {
      stkit::GlobMatch best;
      stkit::MatchGlobs(file, name, &best);
      if (!best.type.empty() && best.type.find('\n') != std::string::npos) Fail("a type of lines");
      break;
    }
    case 3:
      if (const auto link = stkit::WithRecord(file, name)) {
        if (stkit::RecordOf(*link) != name) Fail("the record does not read back");
        if (stkit::WithRecord(*link, name) != link) Fail("a second record is no replacement");
      }
      stkit::RecordOf(file);
      break;
    case 4:
      InternetShortcut(file, name);
      break;
  }
  return 0;
}
