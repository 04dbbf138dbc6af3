// Listing and removing the entries that runs made.
#include "manage.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "diagnosis.h"
#include "form1.h"
#include "ini/settings_file.h"
#include "not_found.h"
#include "platform/command_line.h"
#include "platform/report.h"
#include "platform/settings_values.h"
#include "settings.h"
#include "text/ansi.h"
#include "text/ascii.h"
#include "text/escape.h"
#include "text/utf8.h"

namespace pindrel {
namespace {

using text::Bracketed;
using text::Quoted;

// A section's values in wide text.
struct Values {
  std::wstring section, title, location, group;
};

Values Widened(const SectionValues& values, ini::Encoding encoding) {
  return {SettingsText(values.section, encoding),
          SettingsValue(values.title, encoding, kValueBufferSize),
          SettingsValue(values.location, encoding, kValueBufferSize),
          SettingsValue(values.group, encoding, kValueBufferSize)};
}

const char* StateName(int state) {
  return state == 1 ? "installed" : state == 2 ? "changed" : "not installed";
}

// The command that removes the entry made for `section` by `owner`, as its words.
std::vector<std::wstring> RemovalCommand(Run& platform, const std::wstring& section,
                                         const std::wstring& owner) {
  std::vector<std::wstring> words = {L"pindrel"};
  if (platform.invocation().all_users) words.push_back(L"--system");
  // Removal finds the orphan by its record, and only its owner may remove it: the command acts
  // as that owner, by the settings file it came from or by name (settings read from standard
  // input are not needed again, though their owner is).
  const bool file = platform.ReadsOtherSettings() && !platform.ReadsStandardInput();
  if (file && (owner.empty() || owner == platform.SettingsOwner())) {
    words.push_back(L"--file");
    words.push_back(platform.SettingsFile());
  } else if (!owner.empty() && owner != platform.DefaultOwner()) {
    words.push_back(L"--owner");
    words.push_back(owner);
  }
  words.push_back(L"--remove");
  words.push_back(L"--");
  words.push_back(section);
  return words;
}

std::string Utf8(const std::wstring& text) { return text::EncodeUtf8(text); }

}  // namespace

int ListEntries(Run& platform) {
  const std::wstring file = platform.SettingsFile();
  const SettingsOutline outline =
      ReadSettingsOutline(ini::SettingsPath(file), platform.kept_settings());
  if (outline.failure) {  // a file that cannot be read is the settings' fault, as in a run
    Report(L"cannot list the sections of " + text::Escaped(file) + L": " +
           Reason(*outline.failure, "", platform.SettingsEncoding()));
    return 2;
  }
  std::vector<std::pair<Values, int>> sections;
  // As a run makes each link: with the section's own icon, when it names one; all in one call of
  // the toolkit's, which then reads the menu once.
  std::vector<Toolkit::Query> queries;
  for (const SectionValues& read : outline.sections) {
    Values values = Widened(read, platform.SettingsEncoding());
    Toolkit::LinkValues extra;
    for (const auto& [given, field] :
         {std::pair(&read.icon, &extra.icon), std::pair(&read.description, &extra.description),
          std::pair(&read.keywords, &extra.keywords), std::pair(&read.arguments, &extra.arguments),
          std::pair(&read.working_folder, &extra.working_folder),
          std::pair(&read.terminal, &extra.terminal)}) {
      *field = SettingsValue(*given, platform.SettingsEncoding(), kValueBufferSize);
    }
    queries.push_back({values.section, kLinkFolderPrefix + values.group, values.title,
                       platform.LinkLocation(values.location), platform.ToolkitValues(extra)});
    sections.emplace_back(std::move(values), 0);
  }
  // Each section's state, and the menu's links for the orphans, from one reading of the menu.
  std::vector<Toolkit::Link> links;
  Toolkit& toolkit = platform.ToolkitFor(L"");
  if (!toolkit.LinkStates(&queries, &links)) return toolkit.unusable() ? 3 : 1;
  for (std::size_t i = 0; i < queries.size(); ++i) sections[i].second = queries[i].state;
  // Entries made before sections were recorded name no section: a run of their section records it.
  std::unordered_set<std::string> in_file;  // the sections' names, ASCII capitals made small
  for (const SectionValues& values : outline.sections)
    in_file.insert(text::AsciiLowered(values.section));
  // Orphans are this owner's: entries that another settings file (or tool) made are theirs to
  // clean up, unless every owner's are asked for. One that records no owner is everyone's.
  const std::wstring owner = platform.Owner();
  const bool all_owners = platform.invocation().all_owners;
  std::vector<Toolkit::Link> orphans, unrecorded;
  for (const Toolkit::Link& link : links) {
    if (link.section.empty()) {
      unrecorded.push_back(link);
    } else if (!in_file.contains(
                   text::AsciiLowered(SettingsBytes(link.section, platform.SettingsEncoding()))) &&
               (all_owners || link.owner.empty() || link.owner == owner)) {
      orphans.push_back(link);
    }
  }

  if (platform.invocation().json) {
    nlohmann::ordered_json document = {
        {"settings", Utf8(file)},
        {"owner", Utf8(owner)},
        {"menu", platform.invocation().all_users ? "system" : "user"},
        {"sections", nlohmann::ordered_json::array()},
        {"orphans", nlohmann::ordered_json::array()},
        {"unrecorded", nlohmann::ordered_json::array()}};
    for (const auto& [values, state] : sections) {
      document["sections"].push_back({{"section", Utf8(values.section)},
                                      {"title", Utf8(values.title)},
                                      {"group", Utf8(values.group)},
                                      {"location", Utf8(values.location)},
                                      {"state", StateName(state)}});
    }
    for (const Toolkit::Link& link : orphans) {
      nlohmann::ordered_json remove = nlohmann::ordered_json::array();
      for (const std::wstring& word : RemovalCommand(platform, link.section, link.owner)) {
        remove.push_back(Utf8(word));
      }
      document["orphans"].push_back({{"section", Utf8(link.section)},
                                     {"title", Utf8(link.title)},
                                     {"group", Utf8(link.folder)},
                                     {"location", Utf8(link.location)},
                                     {"file", Utf8(link.file)},
                                     {"owner", Utf8(link.owner)},
                                     {"remove", remove}});
    }
    for (const Toolkit::Link& link : unrecorded) {
      document["unrecorded"].push_back({{"title", Utf8(link.title)}, {"file", Utf8(link.file)}});
    }
    PrintJson(document);
    return 0;
  }
  // The sections' lines at once: one write, however many.
  std::wstring lines;
  for (const auto& [values, state] : sections) {
    if (!lines.empty()) lines += L"\n";
    lines += Bracketed(values.section) + L" " + text::FromAnsi(StateName(state)) + L": title " +
             Quoted(values.title) + L", group " + Quoted(values.group) + L", location " +
             Quoted(values.location);
  }
  if (!sections.empty()) Print(lines);
  for (const Toolkit::Link& link : orphans) {
    const std::wstring whose =
        link.owner.empty() || link.owner == owner ? L"" : L", owner " + Quoted(link.owner);
    Print(L"orphan " + Bracketed(link.section) + L": title " + Quoted(link.title) + L", group " +
          Quoted(link.folder) + L", location " + Quoted(link.location) + whose + L" (" +
          text::Escaped(link.file) + L"); remove it with: " +
          text::Escaped(CommandLine(RemovalCommand(platform, link.section, link.owner)), false));
  }
  for (const Toolkit::Link& link : unrecorded) {
    Print(L"unrecorded: title " + Quoted(link.title) + L" (" + text::Escaped(link.file) +
          L"), made before entries recorded their section: run its section again to record it");
  }
  return 0;
}

int NameSections(Run& platform) {
  const std::wstring file = platform.SettingsFile();
  const SettingsOutline outline =
      ReadSettingsOutline(ini::SettingsPath(file), platform.kept_settings());
  if (outline.failure) {
    Report(L"cannot read the sections of " + text::Escaped(file) + L": " +
           Reason(*outline.failure, "", platform.SettingsEncoding()));
    return 2;
  }
  for (const SectionValues& values : outline.sections) {
    const std::wstring name = SettingsText(values.section, platform.SettingsEncoding());
    std::wstring tabs_kept = name;
    std::replace(tabs_kept.begin(), tabs_kept.end(), L'\t', L' ');
    if (text::Escaped(tabs_kept, false) == tabs_kept) Print(name);
  }
  return 0;
}

int RemoveEntry(Run& platform, const std::wstring& section) {
  const std::wstring file = platform.SettingsFile();
  Toolkit& toolkit = platform.ToolkitFor(section);
  int removed = 0;
  // The section's own values, as a run reads them, when the file has the section: read up to it,
  // not the whole file.
  if (HasSection(SettingsBytes(section, platform.SettingsEncoding()), ini::SettingsPath(file),
                 platform.kept_settings())) {
    std::wstring title, group;
    for (const auto& [key, value] : {std::pair(kTitleKey, &title), std::pair(kGroupKey, &group)}) {
      std::wstring buffer(kValueBufferSize, L'\0');
      ReadProfileString(platform.profile(), section, key, L"", buffer, kValueBufferSize, file,
                        platform.SettingsEncoding());
      *value = buffer.substr(0, buffer.find(L'\0'));
    }
    const std::wstring folder = kLinkFolderPrefix + group;
    removed = toolkit.RemoveLink(&folder, &title);
  } else {
    removed = toolkit.RemoveLink(nullptr, nullptr);
  }
  const int status = removed >= 0 ? 0 : toolkit.unusable() ? 3 : 1;
  if (platform.invocation().json) {
    platform.PrintResult(status);
  } else if (removed > 0 && !platform.invocation().check_removal) {
    Print(L"removed: " + Bracketed(section));  // none: the toolkit said so; a check, each file
  }
  return status;
}

}  // namespace pindrel
