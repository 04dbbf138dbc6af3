// What the calls of one process are asked to do beyond their own arguments: whose menu they write,
// whether they only tell what they would write, and the settings section they make entries for.
#pragma once

#include <optional>
#include <string>

#include "stkit/stkit432.h"

namespace stkit {

struct Options {
  bool all_users = false;   // the system's menu directories, for every user
  bool check_only = false;  // write nothing; tell on standard output what would be written
  std::optional<std::string> section;  // UTF-8; recorded in each link made
  std::optional<std::string> icon;     // UTF-8; the icon of the links made, in place of their own
  std::optional<std::string> owner;    // UTF-8; recorded in each link made
  // Every user's menu: its base directories, and the root they are written under (all absolute).
  std::optional<std::string> data_dir, config_dir, root;
  StkitFileVisitor journal = nullptr;  // takes what the calls do, in place of check's lines
  void* journal_context = nullptr;
};

/// The options that the toolkit's calls follow.
Options& CurrentOptions();

/// Sets them from stkitSetOptions's arguments: its kStkit... values, and the section in the ANSI
/// charset (or null).
void SetCurrentOptions(int options, const char* section);

/// Sets the target of every user's menu from stkitSetTarget's arguments, in the ANSI charset:
/// each path made absolute with `absolute`.
void SetCurrentTarget(const char* data, const char* config, const char* root,
                      std::string (*absolute)(const std::string& path));

/// Sets the owner of the links that follow from stkitSetOwner's argument, in the ANSI charset.
void SetCurrentOwner(const char* owner);

/// Sets the journal of the calls that follow from stkitSetJournal's arguments.
void SetCurrentJournal(StkitFileVisitor visit, void* context);

/// Sets the icon of the links that follow from stkitSetIcon's argument, in the ANSI charset (null
/// or empty: each link's own).
void SetCurrentIcon(const char* icon);

}  // namespace stkit
