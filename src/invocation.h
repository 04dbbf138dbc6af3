// What one start of the program asks of it, as read from its command line.
#pragma once

#include <optional>
#include <string>

namespace pindrel {

struct Invocation {
  /// What the run does with its section: make its entry; only check what making it would do
  /// (writing nothing, saying "not found" on standard error only, and telling on standard output
  /// the values read); remove it; list every section and entry; or name the sections, for shell
  /// completion.
  enum class Action { kMake, kCheck, kRemove, kList, kSections };
  Action action = Action::kMake;
  /// With kRemove: only tell what the removal would remove, removing nothing (--check --remove).
  bool check_removal = false;
  /// The section to run: the whole argument text, or what the options leave of it.
  std::wstring section;
  /// Another settings file than the one beside the program, for every lookup.
  std::optional<std::wstring> settings;
  bool no_box = false;  // "not found" on standard error only, even in a graphical session
  /// A file that the lines meant for standard error are appended to, in place of it (--log):
  /// for a task, a service or an installer that nobody watches and no shell redirects.
  std::optional<std::wstring> log;
  bool all_users = false;  // every user's menu in place of the user's own
  /// Every user's menu elsewhere than /usr/local/share and /etc/xdg, and a root to stage it under.
  std::optional<std::wstring> data_dir, config_dir, destdir;
  /// Whose the entries are: this name in place of the settings file's path (--owner); and with
  /// --list, every owner's orphans (--all-owners).
  std::optional<std::wstring> owner;
  bool all_owners = false;
  bool json = false;  // the result as one JSON object on standard output, for tools
};

}  // namespace pindrel
