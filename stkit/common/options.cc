// The options of the process's calls.
#include "stkit/common/options.h"

#include "stkit/stkit432.h"
#include "text/ansi.h"

namespace stkit {

Options& CurrentOptions() {
  static Options options;
  return options;
}

void SetCurrentOptions(int options, const char* section) {
  Options& current = CurrentOptions();
  current.all_users = (options & kStkitAllUsers) != 0;
  current.check_only = (options & kStkitCheckOnly) != 0;
  current.section.reset();
  if (section) current.section = text::AnsiToUtf8(section);
}

void SetCurrentTarget(const char* data, const char* config, const char* root,
                      std::string (*absolute)(const std::string& path)) {
  Options& current = CurrentOptions();
  const auto path = [absolute](const char* given) {
    return given && given[0] ? std::optional(absolute(text::AnsiToUtf8(given))) : std::nullopt;
  };
  current.data_dir = path(data);
  current.config_dir = path(config);
  current.root = path(root);
}

void SetCurrentOwner(const char* owner) {
  Options& current = CurrentOptions();
  current.owner.reset();
  if (owner && owner[0]) current.owner = text::AnsiToUtf8(owner);
}

void SetCurrentJournal(StkitFileVisitor visit, void* context) {
  CurrentOptions().journal = visit;
  CurrentOptions().journal_context = context;
}

void SetCurrentIcon(const char* icon) {
  Options& current = CurrentOptions();
  current.icon.reset();
  if (icon && icon[0]) current.icon = text::AnsiToUtf8(icon);
}

}  // namespace stkit
