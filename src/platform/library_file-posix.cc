// Shared library files checked with a few reads of their ELF headers.
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/library_file.h"

// The ELF header of this program itself, placed by the linker: the format a library must share.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace pindrel {
namespace {

// True when [offset, offset + size) lies inside a file of `file_size` bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

// A file's bytes, from its first read where they lie in it, else read apart.
class Start {
 public:
  explicit Start(int fd, std::uint64_t size)
      : fd_(fd), got_(pread(fd, bytes_, std::min<std::uint64_t>(size, sizeof bytes_), 0)) {}

  bool Read(void* out, std::uint64_t size, std::uint64_t offset) const {
    if (got_ >= 0 && Inside(offset, size, static_cast<std::uint64_t>(got_))) {
      if (size != 0) std::memcpy(out, bytes_ + offset, size);
      return true;
    }
    return pread(fd_, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  }

 private:
  int fd_;
  unsigned char bytes_[1024];  // the header and, as linkers place them, the program headers
  ssize_t got_;
};

}  // namespace

LibraryFile CheckLibraryFile(const std::string& path, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return errno == ENOENT ? LibraryFile::kMissing : LibraryFile::kUnusable;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
    return LibraryFile::kUnusable;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "not a plain file";
    return LibraryFile::kUnusable;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const Start start(fd, size);
  ElfW(Ehdr) header;
  const ElfW(Ehdr)& ours = __ehdr_start;
  if (!start.Read(&header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    *why = "not a shared library";
    return LibraryFile::kUnusable;
  }
  if (header.e_ident[EI_CLASS] != ours.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != ours.e_ident[EI_DATA] || header.e_machine != ours.e_machine ||
      header.e_type != ET_DYN) {
    *why = "not a shared library for this machine";
    return LibraryFile::kUnusable;
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  const std::uint64_t table = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || !Inside(header.e_phoff, table, size) ||
      !start.Read(segments.data(), table, header.e_phoff)) {
    *why = "cut short: its program headers lie past its end";
    return LibraryFile::kUnusable;
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (!Inside(segment.p_offset, segment.p_filesz, size)) {
      *why = "cut short: it ends inside its contents";
      return LibraryFile::kUnusable;
    }
  }
  return LibraryFile::kLoadable;
}

}  // namespace pindrel
