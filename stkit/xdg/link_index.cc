// The index of the toolkit's links by section.
#include "stkit/xdg/link_index.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/xdg/menu_store.h"
#include "text/ascii.h"
#include "text/hex.h"

namespace stkit {
namespace {

constexpr char kStamp[] = "stamp";
constexpr char kUnrecorded[] = "unrecorded";
constexpr std::size_t kLongestIndexFile = 1 << 24;
constexpr std::size_t kKeptMembers = 8;  // of a folder

// The key of a section's name: FNV-1a over its bytes, ASCII capitals made small, in hex.
std::string SectionKey(const std::string& section) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : charset::AsciiLowered(section)) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4)
    hex.push_back(charset::kHexDigits[hash >> shift & 15]);
  return hex;
}

std::string BucketOf(const std::string& key) { return "links-" + key.substr(0, 2); }

// The bucket of the links in the folder whose directory entry is named `base`.
std::string GroupBucketOf(const std::string& base) {
  return "groups-" + SectionKey(base).substr(0, 2);
}

}  // namespace

LinkIndex& LinkIndex::Current(const MenuPlaces& places) {
  static std::map<std::string, std::unique_ptr<LinkIndex>> indexes;
  auto& index = indexes[places.DirectoryOf(Kind::kApplication)];
  if (!index) index.reset(new LinkIndex(places));
  return *index;
}

LinkIndex::LinkIndex(const MenuPlaces& places)
    : places_(places),
      applications_(places.DirectoryOf(Kind::kApplication)),
      folder_(applications_ + "/.pindrel") {}

std::vector<std::string> LinkIndex::ReadLines(const std::string& name) const {
  std::vector<std::string> lines;
  const std::string text = ReadState(name);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool LinkIndex::WriteState(const std::string& name, const std::string& text) const {
  states_.erase(name);
  if (places_.staged) return false;  // a package ships its entries, not an index of this machine
  if (!folder_fd_ || folder_fd_->get() < 0) {
    bool made = false;
    const MutedReports muted;  // an index that cannot be written is read whole the next time
    folder_fd_ = OpenMenuDirectory(folder_, places_, true, &made);
  }
  const Fd& folder = *folder_fd_;
  if (folder.get() < 0) return false;
  if (text.empty()) return unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT;
  const mode_t mode = places_.all_users ? 0644 : 0600;
  if (!stamped_ && MadeByThisProcess(folder_)) {
    // A folder that this process made and has not stamped yet is trusted by no reader: its files
    // are written in place, the stamp last, and one that cannot be written whole goes. A stamp
    // read while it is written lacks its last line's end, and does not hold.
    const Fd out(openat(folder.get(), name.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0) return false;
    if (write(out.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
      return true;
    }
    unlinkat(folder.get(), name.c_str(), 0);
    return false;
  }
  const std::string temporary = TemporaryName();
  const Fd out(
      openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (out.get() < 0) return false;
  const bool written =
      write(out.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
      renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0;
  if (!written) unlinkat(folder.get(), temporary.c_str(), 0);
  return written;
}

std::string LinkIndex::ReadState(const std::string& name) const {
  // What this call read of a file is what it reads of it again, until it writes the file.
  if (const auto known = states_.find(name); known != states_.end()) return known->second;
  return states_[name] = ReadStateFile(name);
}

int LinkIndex::Folder() const {
  if (!folder_fd_) {
    folder_fd_.emplace(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return folder_fd_->get();
}

std::string LinkIndex::ReadStateFile(const std::string& name) const {
  if (places_.staged) return "";
  const int folder = Folder();
  Fd file;
  const auto text =
      folder < 0 ? std::nullopt : ReadMenuFile(folder, name, kLongestIndexFile, &file);
  return text.value_or("");
}

void LinkIndex::BeginCall() {
  states_.clear();
  folder_fd_.reset();
  holds_.reset();
  unsealed_ = false;
  scanned_.reset();
}

bool LinkIndex::Holds() {
  if (!holds_) {
    // The stamp file: the directory's stamp, then the generation, each line ended.
    const std::vector<std::string> lines = ReadLines(kStamp);
    held_at_start_ = lines.size() == 2 && lines[0] == Stamps() && ReadState(kStamp).ends_with('\n');
    if (held_at_start_) generation_ = std::strtoull(lines[1].c_str(), nullptr, 10);
    holds_ = held_at_start_;
  }
  return *holds_;
}

std::optional<unsigned long long> LinkIndex::Generation() {
  if (!Holds()) return std::nullopt;
  return generation_;
}

std::optional<std::vector<std::string>> LinkIndex::Candidates(
    const std::optional<std::string>& section, bool unrecorded) {
  if (!Holds()) return std::nullopt;
  std::vector<std::string> bases;
  if (section) {
    const std::string key = SectionKey(*section);
    for (const std::string& line : ReadLines(BucketOf(key))) {
      const std::size_t tab = line.find('\t');
      if (tab != std::string::npos && line.compare(tab + 1, std::string::npos, key) == 0) {
        bases.push_back(line.substr(0, tab));
      }
    }
  }
  if (!section || unrecorded) {
    for (std::string& base : ReadLines(kUnrecorded)) bases.push_back(std::move(base));
  }
  std::sort(bases.begin(), bases.end());
  bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
  return bases;
}

std::string LinkIndex::Stamps() const {
  std::string text;
  for (const std::string& folder : {applications_, places_.DirectoryOf(Kind::kMenu)}) {
    const auto stamp = StampOf(folder);
    text += (text.empty() ? "" : " | ") + (stamp ? stamp->Text() : "-");
  }
  return text;
}

void LinkIndex::BeginScan() { scanned_ = Stamps(); }

void LinkIndex::Rebuild(const std::vector<FoundLink>& links) {
  if (CurrentOptions().check_only || !scanned_ || scanned_ != Stamps()) return;
  Unseal();
  // What was read of the directory's other files before may no longer hold.
  if (getrandom(&generation_, sizeof generation_, GRND_NONBLOCK) != sizeof generation_) {
    generation_ =
        std::hash<std::string>()(*scanned_) ^ static_cast<unsigned long long>(time(nullptr));
  }
  std::map<std::string, std::string> files;    // name: text
  std::map<std::string, std::size_t> members;  // of each folder
  for (const FoundLink& link : links) {
    if (link.keys.record) {
      const std::string key = SectionKey(link.keys.record->section);
      files[BucketOf(key)] += link.base + "\t" + key + "\n";
      for (const std::string& folder : FolderBases(link.keys.record->folder)) {
        std::size_t& kept = members[folder];
        if (kept < kKeptMembers) {
          files[GroupBucketOf(folder)] += folder + "\t" + link.base + "\n";
        } else if (kept == kKeptMembers) {
          files[GroupBucketOf(folder)] += folder + "\t\n";
        }
        ++kept;
      }
    } else {
      files[kUnrecorded] += link.base + "\n";
    }
  }
  // The files of the index that hold no link now go.
  if (Folder() >= 0) {
    for (const std::string& name : NamesIn(Folder())) {
      if ((name.starts_with("links-") || name.starts_with("groups-") || name == kUnrecorded) &&
          !files.contains(name)) {
        files[name];
      }
    }
  }
  for (const auto& [name, text] : files) {
    if (!WriteState(name, text)) return;
  }
  if (links.empty()) {
    DropWhenEmpty();
    return;
  }
  holds_ = true;
}

void LinkIndex::ChangeLine(const std::string& name, const std::string& line, bool add) {
  if (!holds_ || !*holds_ || CurrentOptions().check_only) return;
  std::vector<std::string> lines = ReadLines(name);
  const bool there = std::find(lines.begin(), lines.end(), line) != lines.end();
  if (there == add) return;
  std::erase(lines, line);
  if (add) lines.push_back(line);
  std::string text;
  for (const std::string& kept : lines) text += kept + "\n";
  // What cannot be kept true is not kept: the next writer reads the directory whole.
  if (!WriteState(name, text)) holds_ = false;
  if (text.empty()) DropWhenEmpty();
}

void LinkIndex::Change(const std::optional<std::string>& section, const std::string& base,
                       const std::vector<std::string>& folders, bool add) {
  if (section) {
    const std::string key = SectionKey(*section);
    ChangeLine(BucketOf(key), base + "\t" + key, add);
  } else {
    ChangeLine(kUnrecorded, base, add);
  }
  for (const std::string& folder : folders) ChangeMember(folder, base, add);
}

void LinkIndex::ChangeMember(const std::string& folder, const std::string& base, bool add) {
  // A folder keeps a few of its links, and a mark when it has had more than it keeps: another
  // link in it is one of those kept, or else only every menu file tells.
  const std::string name = GroupBucketOf(folder), line = folder + "\t" + base;
  const std::string more = folder + "\t";
  std::vector<std::string> lines = ReadLines(name);
  const std::size_t members = std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
    return l.starts_with(more) && l.size() > more.size();
  });
  if (add && members >= kKeptMembers &&
      std::find(lines.begin(), lines.end(), line) == lines.end()) {
    ChangeLine(name, more, true);  // the mark: a line of the folder alone
    return;
  }
  ChangeLine(name, line, add);
}

std::optional<bool> LinkIndex::NamedByOthers(const std::string& folder, const std::string& except) {
  // A link of an earlier toolkit records no folder: only its menu file tells.
  if (!Holds() || !ReadLines(kUnrecorded).empty()) return std::nullopt;
  bool more = false;
  for (const std::string& line : ReadLines(GroupBucketOf(folder))) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || line.compare(0, tab, folder) != 0) continue;
    const std::string base = line.substr(tab + 1);
    more |= base.empty();
    if (base.empty() || base == except) continue;
    // As the link's entry now records it: one rewritten in place may lie elsewhere.
    const auto link = ReadLink(base, places_);
    if (!link || !link->keys.record) continue;
    const std::vector<std::string> bases = FolderBases(link->keys.record->folder);
    if (std::find(bases.begin(), bases.end(), folder) != bases.end()) return true;
  }
  if (more) return std::nullopt;
  return false;
}

void LinkIndex::DropWhenEmpty() {
  // An index of no link is none: the folder goes with the last link, leaving the directory as it
  // was before the first.
  const Fd folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) return;
  for (const std::string& name : NamesIn(folder.get())) {
    if (name.starts_with("links-") || name == kUnrecorded) return;
  }
  states_.clear();
  folder_fd_.reset();
  for (const std::string& name : NamesIn(folder.get())) {
    if (name.starts_with("groups-") || name == kStamp || name == kIconMemoryFile) {
      unlinkat(folder.get(), name.c_str(), 0);
    }
  }
  RemoveStaleTemporaries(folder.get());
  if (unlinkat(AT_FDCWD, folder_.c_str(), AT_REMOVEDIR) == 0) holds_ = false;
}

void LinkIndex::Added(const std::optional<std::string>& section, const std::string& base,
                      const std::vector<std::string>& folders) {
  // A link that this call wrote nothing of is in the index already, when it holds.
  if (unsealed_) Change(section, base, folders, true);
}

void LinkIndex::Removed(const std::optional<std::string>& section, const std::string& base,
                        const std::vector<std::string>& folders) {
  Change(section, base, folders, false);
}

void LinkIndex::Unseal() {
  if (unsealed_ || CurrentOptions().check_only) return;
  Holds();
  unsealed_ = true;
  const MutedReports muted;
  bool made = false;
  const int folder = Folder();
  if (folder >= 0) unlinkat(folder, kStamp, 0);
  states_.erase(kStamp);
  // A run that ended while it wrote left no stamp: what it left half-made goes now, from the
  // directories that were there before this process.
  if (!held_at_start_) {
    for (const Kind kind : {Kind::kApplication, Kind::kMenu, Kind::kDirectoryEntry}) {
      const std::string directory = places_.DirectoryOf(kind);
      if (MadeByThisProcess(directory)) continue;
      const Fd dir = OpenMenuDirectory(directory, places_, false, &made);
      if (dir.get() >= 0) RemoveStaleTemporaries(dir.get());
    }
    if (folder >= 0 && !MadeByThisProcess(folder_)) RemoveStaleTemporaries(folder);
  }
}

void LinkIndex::Seal() {
  if (!unsealed_ || !holds_ || !*holds_) return;
  unsealed_ = false;
  if (!StampOf(applications_)) return;
  if (WriteState(kStamp, Stamps() + "\n" + std::to_string(generation_) + "\n")) {
    stamped_ = true;
  } else {
    holds_ = false;
  }
}

}  // namespace stkit
