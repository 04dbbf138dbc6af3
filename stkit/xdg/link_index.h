// An index of the toolkit's links in one applications directory, by the section each records, so
// that finding a section's link reads a few small files, however many links the menu holds.
//
// It lives in the directory's hidden folder ".pindrel": up to 256 bucket files of "base<TAB>key"
// lines (the key a hash of the section's name, ASCII case folded), as many of "folder<TAB>base"
// lines (a few links of each folder, and "folder<TAB>" when it has had more), a file of the links
// that record no section, and a stamp: the applications and menu-file directories' devices, inodes
// and modification times as the toolkit left them. The index holds while the stamps are the ones
// kept; anything else that adds, removes or renames a file there changes the time, and the next
// writer reads the whole directory and writes the index anew. What it names is always read back
// before it is used, so that a link changed in place or removed behind it is seen.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stkit/xdg/fd.h"
#include "stkit/xdg/folder_stamp.h"
#include "stkit/xdg/menu_links.h"
#include "stkit/xdg/menu_places.h"

namespace stkit {

/// The file in the index's folder where the icon lookup keeps its memory (icons.h).
inline constexpr char kIconMemoryFile[] = "icons";

class LinkIndex {
 public:
  /// The index of the options' menu, one a process.
  static LinkIndex& Current(const MenuPlaces& places);

  /// At the start of a call that writes: what the index holds is asked anew.
  void BeginCall();

  /// True when the index holds for the directory as this process first found it (and as it has
  /// changed it since). Asked once a process.
  bool Holds();

  /// The base names that may be links of `section` (the links that record none when there is
  /// none, and those too when `unrecorded`), in name order; nothing when the index does not hold.
  std::optional<std::vector<std::string>> Candidates(const std::optional<std::string>& section,
                                                     bool unrecorded);

  /// Before a whole reading of the directory: its stamp as the reading begins.
  void BeginScan();
  /// After it, for a process that may write: the index of `links`, as of the reading's start.
  void Rebuild(const std::vector<FoundLink>& links);

  /// A link that this process wrote, or removed, with the base names of its folders' directory
  /// entries.
  void Added(const std::optional<std::string>& section, const std::string& base,
             const std::vector<std::string>& folders);
  void Removed(const std::optional<std::string>& section, const std::string& base,
               const std::vector<std::string>& folders);

  /// Whether a link other than `except` lies in the folder whose directory entry is named
  /// `folder`; nothing when the index cannot tell (it does not hold, or a link records no folder).
  std::optional<bool> NamedByOthers(const std::string& folder, const std::string& except);

  /// Before the first file of a call is written: from now on, until Seal, a process that ends
  /// finds that the index does not hold, and cleans after this one.
  void Unseal();
  /// At the end of a call that wrote, when nothing failed: the directory stamped as it is now,
  /// when the index held for it.
  void Seal();

  /// While the index holds: a number that changes whenever something other than the toolkit has
  /// changed the directory's names since, so that what was read of its other files under one
  /// number still holds under it.
  std::optional<unsigned long long> Generation();

  /// The toolkit's other files in the index's folder, read and written whole (an empty text
  /// removes one); a file that cannot be written is reported to nobody.
  std::string ReadState(const std::string& name) const;
  bool WriteState(const std::string& name, const std::string& text) const;

 private:
  explicit LinkIndex(const MenuPlaces& places);
  std::vector<std::string> ReadLines(const std::string& name) const;
  std::string ReadStateFile(const std::string& name) const;
  // The index's folder, open for this call's reads and writes; -1 when it is not there.
  int Folder() const;
  // The stamps of the applications directory and the menu files' directory, as one text.
  std::string Stamps() const;
  void Change(const std::optional<std::string>& section, const std::string& base,
              const std::vector<std::string>& folders, bool add);
  void ChangeLine(const std::string& name, const std::string& line, bool add);
  void ChangeMember(const std::string& folder, const std::string& base, bool add);
  void DropWhenEmpty();

  MenuPlaces places_;
  std::string applications_, folder_;
  std::optional<bool> holds_;
  bool held_at_start_ = false;
  bool unsealed_ = false;
  bool stamped_ = false;  // by this process, since it made the folder
  unsigned long long generation_ = 0;
  std::optional<std::string> scanned_;                 // the stamps when a whole reading began
  mutable std::map<std::string, std::string> states_;  // the files read this call
  mutable std::optional<Fd> folder_fd_;  // the folder as this call opened it (-1: not there)
};

}  // namespace stkit
