// Our own GetPrivateProfileStringA: the settings file read in pieces through the INI scanner, with
// its byte order marks, UTF-16 text and the section kept for the lookups that follow.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ini_scanner.h"
#include "platform/private_profile.h"
#include "text/ansi.h"

namespace pindrel {
namespace {

// Larger reads are slower here: source and copy no longer fit the caches together.
constexpr std::size_t kPieceSize = 128 * 1024;

// Turns UTF-16 LE pieces into the locale's charset, carrying split units from piece to piece.
class Utf16Decoder {
 public:
  std::string Decode(std::string_view piece) {
    std::wstring text;
    for (const char byte : piece) {
      if (!have_low_) {
        low_ = static_cast<unsigned char>(byte);
        have_low_ = true;
        continue;
      }
      have_low_ = false;
      const char32_t unit = low_ | static_cast<char32_t>(static_cast<unsigned char>(byte)) << 8;
      if (high_ != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
        text.push_back(static_cast<wchar_t>(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00)));
        high_ = 0;
        continue;
      }
      if (high_ != 0) text.push_back(L'\uFFFD');  // a lone high surrogate
      high_ = 0;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_ = unit;
      } else {
        text.push_back(unit >= 0xDC00 && unit <= 0xDFFF ? L'\uFFFD' : static_cast<wchar_t>(unit));
      }
    }
    return charset::ToAnsi(text);
  }

 private:
  char32_t low_ = 0, high_ = 0;
  bool have_low_ = false;
};

// A settings file opened for reading: never blocks on a FIFO or a device, and reads a plain file
// only up to the size it had when it was opened.
class File {
 public:
  explicit File(const char* path) : fd_(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ >= 0 && (fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode))) {
      close(fd_);
      fd_ = -1;
    }
    left_ = fd_ >= 0 ? st_.st_size : 0;
  }
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // False when the file is missing, cannot be read or is not a plain file.
  bool ok() const { return fd_ >= 0; }
  const struct stat& status() const { return st_; }
  // Reads the next piece; an empty piece at the end or on an error.
  std::string_view Read(char* buffer, std::size_t size) {
    if (fd_ < 0 || left_ <= 0) return {};
    if (static_cast<off_t>(size) > left_) size = static_cast<std::size_t>(left_);
    ssize_t n;
    do n = read(fd_, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) failed_ = true;
    if (n <= 0) return {};
    left_ -= n;
    return std::string_view(buffer, static_cast<std::size_t>(n));
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  struct stat st_ = {};
  off_t left_ = 0;  // of the size seen at opening
  bool failed_ = false;
};

// The section sought last in the file read last, kept whole, so that the run's lookups in one
// section read the file once and all see the same version of it, even when the file is rewritten
// in place between them. Used while the file keeps its identity, size and time; a file that has
// visibly changed is read anew.
struct SectionCache {
  std::string path, section;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};
  bool found = false;  // the file has such a section
  std::string bytes;   // what follows its header, from the header's line end to the next header
  bool valid = false;

  bool Holds(const std::string& file, std::string_view name, const struct stat& st) const {
    return valid && path == file && section == name && device == st.st_dev && inode == st.st_ino &&
           size == st.st_size && modified.tv_sec == st.st_mtim.tv_sec &&
           modified.tv_nsec == st.st_mtim.tv_nsec;
  }
};

SectionCache cache;

bool TakeValue(IniScanner& scanner, std::string* value) {
  std::string_view found;
  if (!scanner.Finish(&found)) return false;
  value->assign(found);
  return true;
}

// Scans `file` for the value; `keep` as for IniScanner. False when there is none.
bool ReadValue(const char* section, const char* key, std::size_t keep, const char* file,
               std::string* value) {
  File in(file);
  if (!in.ok()) return false;
  const struct stat& st = in.status();
  if (cache.Holds(file, section, st)) {
    if (!cache.found) return false;
    IniScanner scanner(section, key, keep, /*resume=*/true);
    scanner.Feed(cache.bytes);
    return TakeValue(scanner, value);
  }

  // Page-aligned: the kernel fills such a buffer several times faster than one at malloc's usual
  // offset into its pages (measured here: 64 MiB in 9 ms against 30 ms). No larger than the file.
  const std::size_t piece_size = st.st_size < static_cast<off_t>(kPieceSize)
                                     ? (static_cast<std::size_t>(st.st_size) / 4096 + 1) * 4096
                                     : kPieceSize;
  const std::unique_ptr<char, decltype(&std::free)> buffer(
      static_cast<char*>(std::aligned_alloc(4096, piece_size)), &std::free);
  if (!buffer) return false;
  // The whole section is scanned, to keep it for the lookups that follow.
  IniScanner scanner(section, key, keep, /*resume=*/false, /*whole_section=*/true);
  std::string_view piece = in.Read(buffer.get(), piece_size);
  bool utf16 = false;
  if (piece.starts_with("\xEF\xBB\xBF")) {
    piece.remove_prefix(3);  // a byte order mark
  } else if (piece.starts_with("\xFF\xFE")) {
    piece.remove_prefix(2);
    utf16 = true;
  }
  Utf16Decoder decoder;
  std::string decoded;
  std::string section_bytes;
  bool capturing = false;
  long long fed = 0;  // bytes handed to the scanner before this piece
  while (!piece.empty()) {
    if (utf16) piece = decoded = decoder.Decode(piece);
    const bool more = scanner.Feed(piece);
    if (capturing) {
      section_bytes.append(piece);
    } else if (scanner.header_end() >= 0) {
      capturing = true;
      section_bytes.assign(piece.substr(static_cast<std::size_t>(scanner.header_end() - fed)));
    }
    fed += static_cast<long long>(piece.size());
    if (!more) break;
    piece = in.Read(buffer.get(), piece_size);
  }
  const bool has_value = TakeValue(scanner, value);
  if (!in.failed()) {
    cache = {file, section, st.st_dev, st.st_ino, st.st_size, st.st_mtim, scanner.header_end() >= 0,
             {},   true};
    if (cache.found) {
      section_bytes.resize(static_cast<std::size_t>(scanner.section_end() - scanner.header_end()));
      cache.bytes = std::move(section_bytes);
    }
  }
  return has_value;
}

}  // namespace

unsigned GetPrivateProfileStringA(const char* section, const char* key, const char* default_value,
                                  char* buffer, unsigned size, const char* file) {
  if (size == 0) return 0;
  if (section == nullptr || key == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  std::string value;
  // A character that starts before the cut is kept whole or dropped: keep a few bytes past it.
  const bool found = file != nullptr && ReadValue(section, key, size + 8, file, &value);
  const std::string_view text =
      found ? std::string_view(value) : std::string_view(default_value ? default_value : "");
  const std::size_t count = charset::WholeCharacterPrefix(text, size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<unsigned>(count);
}

}  // namespace pindrel
