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

  /// The toolkit's calls with the texts in ANSI form; nonzero means made. When the library or the
  /// function cannot be found, reports it once and returns 0.
  int CreateShellFolder(const std::wstring& group);
  int CreateShellLink(const std::wstring& folder, const std::wstring& title,
                      const std::wstring& location, const std::wstring& arguments);

  /// The toolkit's own additions. SetOptions tells the calls that follow what to do (the toolkit's
  /// kStkit... values) and the section they make links for; a toolkit without it makes links for
  /// no section. LinkState is the toolkit's stkitLinkState, -1 when it lacks it; RemoveLink and
  /// ListLinks are its stkitRemoveLink and stkitListLinks (-1 when it lacks them).
  void SetOptions(int options, const std::wstring& section);
  /// The toolkit's stkitSetIcon, when it has it: the icon of the links that follow (empty: each
  /// link's own).
  void SetIcon(const std::wstring& icon);
  /// The toolkit's stkitSetJournal: what the calls that follow do to files goes to `take` (null:
  /// no one). A toolkit without it has failed and is unusable (reported).
  /// The toolkit's stkitSetTarget: where every user's menu is (empty: the toolkit's own places).
  /// A toolkit without it fails when a place is given (reported).
  /// The toolkit's stkitSetOwner, when it has it.
  void SetOwner(const std::wstring& owner);
  void SetTarget(const std::wstring& data, const std::wstring& config, const std::wstring& root);
  using FileVisitor = void (*)(void* context, const char* action, const char* subject,
                               const char* before, const char* after);
  void SetJournal(FileVisitor take, void* context);
  /// ListLinks gives each link's owner when the toolkit has stkitListOwnedLinks.
  int LinkState(const std::wstring& folder, const std::wstring& title,
                const std::wstring& location);
  /// The toolkit's stkitLinkStates, for a listing: each query's state in one call that reads the
  /// menu once (-1 each when the menu cannot be read). False when the toolkit lacks it: then
  /// LinkState is asked for each.
  struct Query {
    std::wstring section, folder, title, location, icon;
    int state = 0;
  };
  bool LinkStates(std::vector<Query>* queries);
  int RemoveLink(const std::wstring* folder, const std::wstring* title);
  struct Link {
    std::wstring section, folder, title, location, file, owner;
  };
  int ListLinks(std::vector<Link>* links);

  /// True once any call has failed to make what it was asked for.
  bool failed() const { return failed_; }

  /// True once the library could not be loaded, or lacked a function.
  bool unusable() const { return unavailable_ || lacks_function_; }

 private:
  // Looks up `name` in the library, loading it first; null when either is missing, reported unless
  // the function is not `required`. Each function is looked up once: a listing calls several for
  // every section.
  void* Function(const char* name, bool required = true);
  // The same, each time (toolkit-posix.cc, toolkit-win32.cc).
  void* LookUp(const char* name, bool required);

  std::map<std::string, void*, std::less<>> functions_;  // those found
  void* library_ = nullptr;
  bool unavailable_ = false;  // the library could not be loaded: reported already
  bool lacks_function_ = false;
  bool failed_ = false;
};

}  // namespace pindrel
