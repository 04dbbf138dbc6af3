// What the calls of one process are asked to do beyond their own arguments: whose menu they write,
// whether they only tell what they would write, and the settings section they make entries for.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "stkit/stkit432.h"

namespace stkit {

struct Options {
  bool all_users = false;   // the system's menu directories, for every user
  bool check_only = false;  // write nothing; tell on standard output what would be written
  bool utf8 = false;        // the caller's texts beyond the two calls' are UTF-8 (kStkitUtf8)
  std::optional<std::string> section;  // UTF-8; recorded in each link made
  // UTF-8, each none when not given: what the links made hold beyond the calls' values
  // (StkitLinkValues).
  std::optional<std::string> icon, description, keywords, arguments, working_folder;
  std::optional<bool> terminal;
  std::optional<std::string> owner;  // UTF-8; recorded in each link made
  // Every user's menu: its base directories, and the root they are written under (all absolute).
  std::optional<std::string> data_dir, config_dir, root;
  StkitFileVisitor journal = nullptr;  // takes what the calls do, in place of check's lines
  void* journal_context = nullptr;
  // What the calls since these options were set have said: each line on standard error and each
  // action on a file once for them all (a group's folder refused, then the link's).
  struct Said {
    std::set<std::string> lines;
    std::set<std::pair<int, std::string>> files;  // FileAction, path
  } said;
};

/// The options that the toolkit's calls follow.
Options& CurrentOptions();

/// While one lives, CurrentOptions is `options` for the calling thread alone.
class UsingOptions {
 public:
  explicit UsingOptions(Options& options);
  ~UsingOptions();
  UsingOptions(const UsingOptions&) = delete;
  UsingOptions& operator=(const UsingOptions&) = delete;

 private:
  Options* before_;
};

/// True when the calls write every user's menu under a root, for a package build to ship: no
/// lock, no merge links, and files marked as a package's.
bool IsStagedCall();

/// Sets them all from stkitSetCallOptions's argument (texts in the ANSI charset), each path made
/// absolute with `absolute`, or ignored when it is null (a system without those places). False,
/// and nothing changed, when the options' size is not one this toolkit knows.
bool SetCurrentCallOptions(const StkitCallOptions& options,
                           std::string (*absolute)(const std::string& path));

/// Sets what the links that follow hold beyond the calls' values (the caller's charset), the other
/// options (and what the calls since they were set have said) left as they are.
void SetCurrentValues(const StkitLinkValues& values);

/// A text of the toolkit's calls as the caller passed it: in the ANSI charset (the two calls' own
/// form), or UTF-8 (their wide forms; pindrel's additions with kStkitUtf8).
struct CallText {
  const char* bytes = nullptr;  // null: none
  bool utf8 = false;
};

/// A text of a wide call (UTF-16 on Windows, UTF-32 elsewhere) as UTF-8; null: empty.
std::string WideText(const wchar_t* text);

/// A text of pindrel's additions, in the charset the options say.
CallText AdditionText(const char* text);

/// `text` as UTF-8 (null bytes: empty); an ANSI text's bytes that the charset lacks are kept.
std::string Utf8Of(CallText text);

/// A text of the caller's beyond the two calls' (a query's section) as UTF-8, and a UTF-8 text in
/// the caller's charset, as the options say it is.
std::string FromCaller(const char* text);
std::string CallerText(const std::string& utf8);

}  // namespace stkit
