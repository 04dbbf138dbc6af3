// The toolkit's freedesktop files: their names, and their texts read back with GLib's own key-file
// and shell parsers.
#include "stkit/xdg/desktop_entry.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "stkit/xdg/entry_names.h"
#include "text/ascii.h"

namespace stkit {
namespace {

using Names = std::vector<std::string>;

TEST(EntryNames, AreInjectiveAndFileSystemSafe) {
  const std::vector<Names> paths = {
      {"A", "B"},       {"A-B"}, {"A_B"},  {"A", "B-T"}, {"A-B", "T"}, {"a", "b"}, {"Caf\xC3\xA9"},
      {"Cafe\xCC\x81"}, {"x/y"}, {"x\\y"}, {".."},       {"-"},        {""},       {"", ""},
  };
  std::set<std::string> seen;
  for (const Names& path : paths) {
    const std::string base = EntryBaseName(path);
    EXPECT_TRUE(seen.insert(base).second) << base;
    EXPECT_EQ(base.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "0123456789-_"),
              std::string::npos)
        << base;
  }
  EXPECT_EQ(EntryBaseName({"Tom & Jerry", "v2.0"}), "pindrel-Tom_20_26_20Jerry-v2_2E0");
}

TEST(EntryNames, LongNamesStayWithinTheLimitAndApart) {
  const std::string long_name(200, '\xE6');  // 600 bytes once encoded
  const std::string a = EntryBaseName({long_name, "a"});
  const std::string b = EntryBaseName({long_name, "b"});
  EXPECT_LE(a.size() + std::string(".directory").size(), 255u);
  EXPECT_NE(a, b);
  EXPECT_NE(a.find("_h"), std::string::npos);
  EXPECT_EQ(EntryBaseName({"short"}).find("_h"), std::string::npos);
  // The hash is the first half of the SHA-256 of the whole name: entries made before find their
  // names again.
  EXPECT_TRUE(a.ends_with("_h9F37BF602AE57BE8B541F1A07829C121")) << a;
}

TEST(EntryNames, ASectionsNameIsItsOwnWhateverItsCaseAndGivesItBack) {
  const Names sections = {"Editor", "My App", "a-b", "a_2Db", "x/y", "..", "Caf\xC3\xA9", "\x1b"};
  std::set<std::string> seen;
  for (const std::string& section : sections) {
    const std::string base = SectionBaseName(section);
    EXPECT_TRUE(seen.insert(base).second) << base;
    EXPECT_TRUE(IsSectionBaseName(base) && IsEntryBaseName(base)) << base;
    EXPECT_EQ(DecodeSectionBaseName(base), text::AsciiLowered(section)) << base;
    // No group path gives a name of a section's, so an entry of an earlier version is never one.
    EXPECT_FALSE(IsSectionBaseName(EntryBaseName({section})));
  }
  EXPECT_EQ(SectionBaseName("MY APP"), SectionBaseName("my app"));
  EXPECT_NE(SectionBaseName("\xC3\x89"), SectionBaseName("\xC3\xA9"));  // only ASCII folds
  const std::string longest = SectionBaseName(std::string(300, 'x'));
  EXPECT_LE(GroupLabelName(longest, 99).size() + std::string(".directory").size(), 255u);
  EXPECT_EQ(DecodeSectionBaseName(longest), std::nullopt);
}

// Reads `key` back from `entry` as GLib does, and the command line as GLib's launcher splits it.
std::string KeyFileValue(const std::string& entry, const char* key) {
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  EXPECT_TRUE(g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, &error))
      << (error ? error->message : "");
  gchar* value = g_key_file_get_string(file, "Desktop Entry", key, &error);
  EXPECT_NE(value, nullptr) << (error ? error->message : "");
  std::string result = value ? value : "";
  g_free(value);
  g_clear_error(&error);
  g_key_file_free(file);
  return result;
}

Names ShellSplit(const std::string& command) {
  // The launcher turns "%%" into '%' before it splits; no other field code is ever written.
  std::string expanded;
  for (std::size_t i = 0; i < command.size(); ++i) {
    expanded.push_back(command[i]);
    if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == '%') ++i;
  }
  gchar** argv = nullptr;
  GError* error = nullptr;
  EXPECT_TRUE(g_shell_parse_argv(expanded.c_str(), nullptr, &argv, &error))
      << (error ? error->message : "");
  Names result;
  for (gchar** p = argv; p && *p; ++p) result.emplace_back(*p);
  g_strfreev(argv);
  g_clear_error(&error);
  return result;
}

const Names kOddTexts = {
    "plain",
    " leading and trailing ",
    "quote \" apostrophe ' backtick ` dollar $HOME",
    "back\\slash \\\\ and \\n",
    "percent %f %% 100%",
    "semi; amp & lt < gt > pipe | star * hash #x ~tilde",
    "line\nbreak\ttab\rreturn",
    "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
    "=equals",
    "-leading-dash",
};

TEST(DesktopEntry, NamesReadBackExactly) {
  for (const std::string& text : kOddTexts) {
    EXPECT_EQ(KeyFileValue(ApplicationEntry(text, {"/bin/true"}), "Name"), text);
    EXPECT_EQ(KeyFileValue(DirectoryEntry(text), "Name"), text);
  }
}

TEST(DesktopEntry, CommandsSplitBackExactly) {
  for (const std::string& text : kOddTexts) {
    const Names argv = {"/opt/" + text + "/run", text, ""};
    EXPECT_EQ(ShellSplit(KeyFileValue(ApplicationEntry("n", argv), "Exec")), argv) << text;
  }
}

TEST(DesktopEntry, RecordsHoldNoControlCharacterAndReadBackExactly) {
  Names texts = kOddTexts;
  texts.insert(texts.end(), {"esc \x1b]0;t\x07 del \x7f c1 \xC2\x9b", "\\x1b", "\\\x01"});
  for (const std::string& text : texts) {
    const LinkRecord record{text, text, text, text};
    const std::string entry = ApplicationEntry("n", {"x"}, &record);
    for (std::size_t i = 0; i < entry.size(); ++i) {
      const auto byte = static_cast<unsigned char>(entry[i]);
      const bool c1 =
          byte == 0xC2 && i + 1 < entry.size() && static_cast<unsigned char>(entry[i + 1]) < 0xA0;
      EXPECT_TRUE((byte >= 0x20 && byte != 0x7F && !c1) || byte == '\n') << entry;
    }
    const auto read = ReadEntryKeys(entry).record;
    ASSERT_TRUE(read);
    EXPECT_EQ((Names{read->section, read->folder, read->location, read->owner.value_or("")}),
              (Names{text, text, text, text}));
  }
}

TEST(DesktopEntry, EveryFileStartsWithTheMarker) {
  for (const std::string& text : {ApplicationEntry("n", {"x"}), DirectoryEntry("n"),
                                  MenuFile({"pindrel-a"}, {"pindrel--s--1"}, "x")}) {
    EXPECT_NE(text.substr(0, text.find('\n')).find(kMarker), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace stkit
