// The options of the process's calls.
#include "stkit/common/options.h"

#include "stkit/stkit432.h"
#include "text/ansi.h"
#include "text/utf8.h"

namespace stkit {

namespace {

// The options that a thread follows in place of the calls' while UsingOptions lives: a call's
// helper threads each look at links with options of their own.
thread_local Options* thread_options = nullptr;

}  // namespace

Options& CurrentOptions() {
  static Options options;
  return thread_options ? *thread_options : options;
}

UsingOptions::UsingOptions(Options& options) : before_(thread_options) {
  thread_options = &options;
}

UsingOptions::~UsingOptions() { thread_options = before_; }

bool IsStagedCall() { return CurrentOptions().all_users && CurrentOptions().root.has_value(); }

namespace {

std::optional<std::string> Text(const char* given, bool utf8, bool empty_is_none = true) {
  if (!given || (empty_is_none && !given[0])) return std::nullopt;
  return utf8 ? std::string(given) : text::AnsiToUtf8(given);
}

}  // namespace

bool SetCurrentCallOptions(const StkitCallOptions& given,
                           std::string (*absolute)(const std::string& path)) {
  if (given.size != sizeof(StkitCallOptions)) return false;
  Options options;
  options.all_users = (given.flags & kStkitAllUsers) != 0;
  options.check_only = (given.flags & kStkitCheckOnly) != 0;
  options.utf8 = (given.flags & kStkitUtf8) != 0;
  options.section = Text(given.section, options.utf8, false);
  options.owner = Text(given.owner, options.utf8);
  if (absolute) {
    const auto path = [absolute, &options](const char* text) {
      const auto utf8 = Text(text, options.utf8);
      return utf8 ? std::optional(absolute(*utf8)) : std::nullopt;
    };
    options.data_dir = path(given.data_dir);
    options.config_dir = path(given.config_dir);
    options.root = path(given.root);
  }
  options.journal = given.journal;
  options.journal_context = given.journal_context;
  CurrentOptions() = std::move(options);
  SetCurrentValues(given.values);
  return true;
}

void SetCurrentValues(const StkitLinkValues& values) {
  Options& current = CurrentOptions();
  current.icon = Text(values.icon, current.utf8);
  current.description = Text(values.description, current.utf8);
  current.keywords = Text(values.keywords, current.utf8);
  current.arguments = Text(values.arguments, current.utf8);
  current.working_folder = Text(values.working_folder, current.utf8);
  current.terminal.reset();
  if (values.terminal && values.terminal[0]) current.terminal = values.terminal[0] == '1';
}

std::string WideText(const wchar_t* text) { return text ? text::EncodeUtf8(text) : ""; }

CallText AdditionText(const char* text) { return {text, CurrentOptions().utf8}; }

std::string Utf8Of(CallText text) { return Text(text.bytes, text.utf8, false).value_or(""); }

std::string FromCaller(const char* text) {
  return Text(text, CurrentOptions().utf8, false).value_or("");
}

std::string CallerText(const std::string& utf8) {
  return CurrentOptions().utf8 ? utf8 : text::ToAnsi(text::DecodeUtf8(utf8));
}

}  // namespace stkit
