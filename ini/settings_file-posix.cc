// Settings files opened with POSIX calls.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "ini/settings_file.h"
#include "text/ansi.h"

namespace ini {
namespace {

int Descriptor(void* handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)) - 1;
}
void* Handle(int fd) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1); }

// Standard input, copied whole into a file in memory the first time it is asked for, which every
// reader then reads from its start as it reads a settings file: -1 (errno set) when it cannot be
// read, or holds more than any settings file should.
int StandardInputCopy() {
  constexpr long long kLongest = 64ll << 20;
  static int copy = -2;
  static int failure = 0;
  if (copy == -2) {
    copy = memfd_create("pindrel-settings", MFD_CLOEXEC);
    char buffer[1 << 16];
    for (long long total = 0; copy >= 0;) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // A pipe that a caller left non-blocking: its data is waited for, as from any other.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
        if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      if (n == 0) break;
      total += n;
      if (n < 0 || total > kLongest || write(copy, buffer, static_cast<std::size_t>(n)) != n) {
        failure = n < 0 ? errno : total > kLongest ? EFBIG : errno;
        close(copy);
        copy = -1;
      }
    }
    if (copy < 0 && failure == 0) failure = errno;
  }
  errno = failure;
  return copy < 0 ? -1 : fcntl(copy, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

KeptFile::~KeptFile() {
  if (fd_ >= 0) close(fd_);
}

int KeptFile::Reopen(const std::string& path) {
  struct stat st;
  if (fd_ >= 0 && !in_use_ && path_ == path && stat(path.c_str(), &st) == 0 &&
      st.st_dev == device_ && st.st_ino == inode_) {
    in_use_ = true;
    return fd_;
  }
  return -1;
}

bool KeptFile::Hold(const std::string& path, int fd, unsigned long long device,
                    unsigned long long inode) {
  if (fd != fd_) {
    if (in_use_) return false;
    if (fd_ >= 0) close(fd_);
    path_ = path;
    fd_ = fd;
    device_ = device;
    inode_ = inode;
  }
  in_use_ = true;
  return true;
}

void KeptFile::Drop(int fd) {
  if (fd != fd_) return;
  fd_ = -1;
  in_use_ = false;
  path_.clear();
}

std::string SettingsPath(std::wstring_view path) { return text::ToAnsi(path); }

SettingsFile::SettingsFile(const std::string& path, KeptFile* kept) {
  int fd = path == kStandardInputName ? StandardInputCopy() : kept ? kept->Reopen(path) : -1;
  if (fd < 0 && path != kStandardInputName) {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }
  if (fd < 0) {
    access_ = errno == ENOENT || errno == ENOTDIR ? Access::kNoFile : Access::kUnreadable;
    why_ = std::strerror(errno);
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    access_ = Access::kUnreadable;
    why_ = std::strerror(errno);
    if (kept) kept->Drop(fd);
    close(fd);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    access_ = Access::kNotPlainFile;
    if (kept) kept->Drop(fd);
    close(fd);
    return;
  }
  if (kept && kept->Hold(path, fd, st.st_dev, st.st_ino)) kept_ = kept;
  access_ = Access::kOk;
  handle_ = Handle(fd);
  identity_ = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  left_ = st.st_size;
}

SettingsFile::~SettingsFile() {
  if (!handle_) return;
  if (kept_) {
    kept_->in_use_ = false;  // open for the next reader
  } else {
    close(Descriptor(handle_));
  }
}

std::string_view SettingsFile::Read(char* buffer, std::size_t size) {
  if (!handle_ || left_ <= 0) return {};
  if (static_cast<long long>(size) > left_) size = static_cast<std::size_t>(left_);
  // At this reader's own offset: readers of one file share its descriptor.
  const long long offset = identity_.size - left_;
  ssize_t n;
  do n = pread(Descriptor(handle_), buffer, size, offset);
  while (n < 0 && errno == EINTR);
  if (n < 0) failed_ = true;
  if (n <= 0) return {};
  left_ -= n;
  return std::string_view(buffer, static_cast<std::size_t>(n));
}

}  // namespace ini
