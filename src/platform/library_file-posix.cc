// Shared library files checked with a few reads of their ELF headers.
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/library_file.h"

// The ELF header of this program itself, placed by the linker: the format a library must share.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace pindrel {
namespace {

bool ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
  return pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

// True when [offset, offset + size) lies inside a file of `file_size` bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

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
  ElfW(Ehdr) header;
  const ElfW(Ehdr)& ours = __ehdr_start;
  if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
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
      !ReadAt(fd, segments.data(), table, static_cast<off_t>(header.e_phoff))) {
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
