// Where the menu's files are: the user's XDG base directories or, for all users, fixed system
// directories, and the directories of each kind of file below them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "stkit/common/status.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/fd.h"
#include "stkit/xdg/menu_store.h"

namespace stkit {

/// What one call has read of the toolkit's own files in the menu, by path: a call reads each file
/// once, and what it knows dies with it. Only texts that carry the mark are kept; what the call
/// writes replaces them, and a removal, or taking the menu's lock, forgets them all.
/// A helper of the call's, on another thread, reads over the call's reading (`base`), which stays
/// as it is while the helper lives, and keeps what it reads itself.
class CallReads {
 public:
  CallReads() = default;
  explicit CallReads(std::shared_ptr<const CallReads> base) : base_(std::move(base)) {}

  const std::string* Find(const std::string& path) const {
    const auto found = texts_.find(path);
    if (found != texts_.end()) return &found->second;
    return base_ ? base_->Find(path) : nullptr;
  }
  void Keep(const std::string& path, const std::string& text) {
    texts_[path] = text;
    keys_.erase(path);
  }
  /// Keeps `text` with the desktop entry's keys read from it.
  void Keep(const std::string& path, const std::string& text, EntryKeys keys) {
    texts_[path] = text;
    keys_[path] = std::move(keys);
  }
  /// The desktop entry's keys in the text kept for `path` (Find), read from it once.
  const EntryKeys& KeysOf(const std::string& path) {
    if (const auto known = keys_.find(path); known != keys_.end()) return known->second;
    if (base_ && !texts_.contains(path)) {
      if (const auto known = base_->keys_.find(path); known != base_->keys_.end()) {
        return known->second;
      }
    }
    return keys_[path] = ReadEntryKeys(*Find(path));
  }
  void Forget() {
    texts_.clear();
    keys_.clear();
    listed_.reset();
    base_.reset();
  }
  /// After the call has read its applications directory whole: the paths of the toolkit's names
  /// there, so that a name it does not hold needs no look. Nothing: not read whole.
  void Listed(std::set<std::string> paths) { listed_ = std::move(paths); }
  bool KnownMissing(const std::string& path) const {
    if (listed_) return !listed_->contains(path);
    return base_ && base_->KnownMissing(path);
  }
  /// The menu directories the call opened, by path: each is opened once a call.
  std::map<std::string, Fd>& directories() { return directories_; }

 private:
  std::map<std::string, std::string> texts_;
  std::map<std::string, EntryKeys> keys_;
  std::optional<std::set<std::string>> listed_;
  std::map<std::string, Fd> directories_;
  std::shared_ptr<const CallReads> base_;
};

struct MenuPlaces {
  std::string data, config;  // the base directories
  bool all_users = false;
  /// What the call these places were found for has read; FindMenuPlaces gives each its own.
  std::shared_ptr<CallReads> reads = std::make_shared<CallReads>();

  /// The directory that files of `kind` go to, and the name in it of the file `base`.
  std::string DirectoryOf(Kind kind) const;
  static std::string NameOf(Kind kind, const std::string& base);
  std::string PathOf(Kind kind, const std::string& base) const {
    return DirectoryOf(kind) + "/" + NameOf(kind, base);
  }
};

/// Where the desktop entry `base` lies: a section's link (SectionBaseName) in the links' own
/// folder, kLink, which the search for other programs' entries passes over unread and which gives
/// it the same desktop-file id as the name `base` directly in the applications folder would;
/// any other in the applications folder.
Kind EntryKindOf(const std::string& base);

/// The menu's places as the options ask; nothing (in `status`) when there is no absolute base.
std::optional<MenuPlaces> FindMenuPlaces(Status* status);

/// Opens the directory of files of `kind`; with `make`, makes it and its missing parents first
/// (mode 0700 for a user's, 0755 for all users'), and `*made` tells whether it did. An invalid Fd,
/// in `status`, when it cannot; not there when it does not exist and `make` is false. The links'
/// own folder is the toolkit's, and is not reached through a symbolic link.
Fd OpenMenuDirectory(Kind kind, const MenuPlaces& places, bool make, bool* made, Status* status);

/// The menu directory of `kind` as the call of `places` has it open, opening it the first time
/// (with `make`, making it and its parents); -1 (in `status`, unless it is only not there) when it
/// cannot be opened. The call keeps it open until it ends.
int CallDirectory(Kind kind, const MenuPlaces& places, Status* status, bool make = false);

/// True when `name` in `dir` is the very file open as `file`.
bool IsFile(int dir, const char* name, const Fd& file);

/// While one lives, the calls that write the menu of `places` wait for each other: what one looks
/// at, it writes or removes before another looks. Held on ".pindrel.lock" in the applications
/// directory, made with it. A wait of more than a second says once for whom it waits, and one of
/// ten seconds gives up; held() is false then (in `status`), and when the lock cannot be had at
/// all. A staged tree is written by one build alone, and gets no lock file.
class MenuLock {
 public:
  MenuLock(const MenuPlaces& places, Status* status);
  MenuLock(const MenuLock&) = delete;
  MenuLock& operator=(const MenuLock&) = delete;
  bool held() const { return held_; }

 private:
  Fd fd_;  // closing it lets go of the lock
  bool held_ = false;
};

/// The names in the open directory `dir`, "." and ".." left out, whatever was listed of it before:
/// each listing reads the directory anew, through a descriptor of its own.
std::vector<std::string> NamesIn(int dir);

/// The first `limit` bytes of the plain file `name` in `dir`, never following a symbolic link,
/// with the file left open in `*file`; nothing, with errno set (ELOOP: a symbolic link, EISDIR:
/// no plain file), when it cannot be read.
std::optional<std::string> ReadMenuFile(int dir, const std::string& name, std::size_t limit,
                                        Fd* file);

/// The line that leaves what lies at `path` alone, by errno after ReadMenuFile could not read it:
/// a symbolic link, something that is no plain file, or the system's reason.
std::string LeftAlone(const std::string& path);

/// True when `text` begins with the toolkit's mark.
bool CarriesMark(const std::string& text);

/// A file that a staged call writes is a package's: its mark says so ("Made by pindrel for a
/// package"), and no call but a staged one (IsStagedCall) replaces or removes it, so that a local
/// admin's run or removal of the same section in every user's menu leaves what the package
/// installed as dpkg installed it.
std::string AsPackageFile(const std::string& text);
/// True when `text` carries the mark of a package's file.
bool IsPackageFile(const std::string& text);
/// `text` as a call that is not staged writes it: without the package's mark.
std::string WithoutPackageMark(const std::string& text);
/// The line that leaves the package's file at `path` alone.
std::string PackageFileLine(const std::string& path);

}  // namespace stkit
