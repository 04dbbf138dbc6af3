// The options of the process's calls.
#include "stkit/common/options.h"

#include "stkit/stkit432.h"
#include "text/ansi.h"

namespace stkit {

Options& CurrentOptions() {
  static Options options;
  return options;
}

namespace {

std::optional<std::string> Text(const char* given, bool empty_is_none = true) {
  if (!given || (empty_is_none && !given[0])) return std::nullopt;
  return text::AnsiToUtf8(given);
}

}  // namespace

bool SetCurrentCallOptions(const StkitCallOptions& given,
                           std::string (*absolute)(const std::string& path)) {
  if (given.size != sizeof(StkitCallOptions)) return false;
  Options options;
  options.all_users = (given.flags & kStkitAllUsers) != 0;
  options.check_only = (given.flags & kStkitCheckOnly) != 0;
  options.section = Text(given.section, false);
  options.icon = Text(given.icon);
  options.owner = Text(given.owner);
  if (absolute) {
    const auto path = [absolute](const char* text) {
      const auto utf8 = Text(text);
      return utf8 ? std::optional(absolute(*utf8)) : std::nullopt;
    };
    options.data_dir = path(given.data_dir);
    options.config_dir = path(given.config_dir);
    options.root = path(given.root);
  }
  options.journal = given.journal;
  options.journal_context = given.journal_context;
  CurrentOptions() = std::move(options);
  return true;
}

void SetCurrentIcon(const char* icon) {
  Options& current = CurrentOptions();
  current.icon.reset();
  if (icon && icon[0]) current.icon = text::AnsiToUtf8(icon);
}

}  // namespace stkit
