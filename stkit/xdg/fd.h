// An open file descriptor or directory, closed with its owner, and reading a file whole.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

namespace stkit {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

/// An open directory stream, closed with its owner.
class Dir {
 public:
  explicit Dir(DIR* dir) : dir_(dir) {}
  ~Dir() {
    if (dir_) closedir(dir_);
  }
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

/// What remains to be read from the plain file `fd`, up to `limit` bytes: into a buffer of the
/// `expected` size and one byte more, to see the end, grown only when the file grew. Nothing, with
/// errno set, when a read fails (one that a signal interrupted is made again).
inline std::optional<std::string> ReadUpTo(int fd, std::size_t expected, std::size_t limit) {
  std::string text(std::min(limit, expected + 1), '\0');
  std::size_t got = 0;
  while (true) {
    if (got == text.size()) {
      if (text.size() >= limit) break;
      text.resize(std::min(limit, text.size() * 2));
    }
    const std::size_t asked = text.size() - got;
    const ssize_t n = read(fd, text.data() + got, asked);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // A plain file reads short only at its end: no read is needed to see it.
    if (static_cast<std::size_t>(n) < asked) break;
  }
  text.resize(got);
  return text;
}

}  // namespace stkit
