// A settings file opened for reading, as every reader of settings opens it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ini {

/// The name that reads the settings from standard input, which is read whole once, when a reader
/// first asks for it (on POSIX systems).
inline constexpr char kStandardInputName[] = "-";

/// The path of a settings file as the readers here take it: on POSIX systems in the locale's
/// charset, as the system's calls take it; on Windows in UTF-8, opened by its wide form, so that a
/// path outside the ANSI code page is read as well.
std::string SettingsPath(std::wstring_view path);

/// What a settings file is when opened: readable, or why not.
enum class Access { kOk, kNoFile, kUnreadable, kNotPlainFile };

/// Which version of a file was opened: a file rewritten or replaced since then differs in one of
/// these.
struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  long long size = 0, modified_seconds = 0, modified_nanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// The settings file that the readers of one run share: the file that a reader opened last stays
/// open, and the next reader of the same name, while that name still names the same file, reads it
/// again from its start without opening it, so that a run that looks up, diagnoses and lists opens
/// its settings once. It is the run's, and closes the file when it goes. (Readers on Windows open
/// the file each time.)
class KeptFile {
 public:
  KeptFile() = default;
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

 private:
  friend class SettingsFile;
  // The kept descriptor when it is free and `path` still names its file; else -1.
  int Reopen(const std::string& path);
  // Keeps `fd`, of the file `device` and `inode`, open for the reader now: false when another
  // reader has the kept file.
  bool Hold(const std::string& path, int fd, unsigned long long device, unsigned long long inode);
  // Lets go of `fd` when it is the kept one, which its reader closes.
  void Drop(int fd);

  std::string path_;
  int fd_ = -1;
  unsigned long long device_ = 0, inode_ = 0;
  bool in_use_ = false;  // by a reader still open: another opens the name anew
};

/// A settings file opened once: never blocks (a FIFO, a device or a folder opened by the name is
/// refused as no plain file, judged on what was opened, not on the name), and reads only up to the
/// size the file had when it was opened. With `kept`, the run's file kept open (KeptFile).
class SettingsFile {
 public:
  explicit SettingsFile(const std::string& path, KeptFile* kept = nullptr);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  Access access() const { return access_; }
  /// With kUnreadable: the system's reason.
  const std::string& why() const { return why_; }
  const FileIdentity& identity() const { return identity_; }

  /// Reads the next piece into `buffer`; an empty piece at the end or on an error.
  std::string_view Read(char* buffer, std::size_t size);
  /// True when a read failed.
  bool failed() const { return failed_; }

 private:
  Access access_ = Access::kNoFile;
  std::string why_;
  FileIdentity identity_;
  long long left_ = 0;  // of the size seen at opening
  bool failed_ = false;
  void* handle_ = nullptr;    // the system's handle, or null when not open
  KeptFile* kept_ = nullptr;  // that holds this file open for the next reader of the name
};

}  // namespace ini
