// The setup toolkit library, loaded when it is first needed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pindrel {

class Toolkit {
 public:
  /// The library is loaded from the program's own directory; on POSIX systems, when it is not
  /// there, from the library path, and a file there that is no whole library of this machine is
  /// refused before the loader sees it.
  Toolkit() = default;
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  /// The toolkit's calls with the texts in ANSI form, or where the ANSI charset cannot hold one
  /// of them in the calls' wide forms; nonzero means made. The library is loaded,
  /// and every call below looked up, when the first is needed: when it cannot be loaded, or lacks
  /// any of them, that is reported once, the toolkit is unusable, and each call returns 0 (-1
  /// where -1 is a failure).
  int CreateShellFolder(const std::wstring& group);
  int CreateShellLink(const std::wstring& folder, const std::wstring& title,
                      const std::wstring& location, const std::wstring& arguments);

  /// The toolkit's own additions, as its stkit... calls are (stkit432.h): their texts go in
  /// UTF-8 (kStkitUtf8).
  /// SetCallOptions sets what the calls that follow do (a toolkit that does not take them is
  /// unusable, reported), unless they are the options set last: then the calls go on as one, and
  /// what one of them said the next does not say again. SetValues changes only what the links
  /// hold beyond the calls' values.
  using FileVisitor = void (*)(void* context, const char* action, const char* subject,
                               const char* before, const char* after);
  /// What a section says of its link beyond the calls' values (StkitLinkValues); empty: none.
  struct LinkValues {
    std::wstring icon, description, keywords, arguments, working_folder, terminal;
    bool operator==(const LinkValues&) const = default;
  };
  struct CallOptions {
    int flags = 0;                                            // the toolkit's kStkit... values
    std::wstring section, owner, data_dir, config_dir, root;  // empty: none
    LinkValues values;
    FileVisitor journal = nullptr;
    void* journal_context = nullptr;
  };
  void SetCallOptions(const CallOptions& options);
  void SetValues(const LinkValues& values);
  struct Link {
    std::wstring section, folder, title, location, file, owner;
  };
  /// Each query's state, and (with `links`) the toolkit's links in the menu, in one call that
  /// reads the menu once. False when the menu cannot be read, or the toolkit is
  /// unusable.
  struct Query {
    std::wstring section, folder, title, location;
    LinkValues values;
    int state = 0;
  };
  bool LinkStates(std::vector<Query>* queries, std::vector<Link>* links);
  int RemoveLink(const std::wstring* folder, const std::wstring* title);

  /// True once any call has failed to make what it was asked for.
  bool failed() const { return failed_; }

  /// True once the library could not be loaded, or lacked a function.
  bool unusable() const { return unavailable_ || lacks_function_; }

 private:
  // The toolkit's function `name`, every one looked up the first time; null when the toolkit is
  // unusable.
  void* Function(const char* name);
  // Looks up `name` in the library, loading it first; null (reported) when either is missing
  // (toolkit-posix.cc, toolkit-win32.cc).
  void* LookUp(const char* name);
  // Hands options_ to the toolkit.
  void SendOptions();

  CallOptions options_;
  bool sent_ = false;  // options_ are the toolkit's

  std::map<std::string, void*, std::less<>> functions_;  // those found
  void* library_ = nullptr;
  bool unavailable_ = false;  // the library could not be loaded: reported already
  bool lacks_function_ = false;
  bool failed_ = false;
};

}  // namespace pindrel
