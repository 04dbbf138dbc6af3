// What one call of the toolkit finds wrong: why it failed, and what it warns of.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace stkit {

/// Handed down the steps of one call, each of which adds what it finds wrong; no step says
/// anything itself. The exported function's status says each line as it is met (to standard
/// error, in order with what the call tells on standard output); a look that only asks, as a
/// listing's do, keeps its lines unsaid.
class Status {
 public:
  using Say = void (*)(const std::string& line);

  /// Keeps its lines, unsaid.
  Status() = default;
  /// Says each line with `say` as it comes, and keeps it.
  explicit Status(Say say) : say_(say) {}

  /// Adds why the call fails; false, for `return status->Fail(...)`.
  bool Fail(std::string line) {
    failed_ = true;
    Add(std::move(line));
    return false;
  }
  /// Adds a warning: the call goes on.
  void Warn(std::string line) { Add(std::move(line)); }
  /// Adds `other`'s lines, and its failure.
  void Add(const Status& other) {
    failed_ = failed_ || other.failed_;
    for (const std::string& line : other.lines_) Add(line);
  }

  bool failed() const { return failed_; }

 private:
  void Add(std::string line) {
    if (say_) say_(line);
    lines_.push_back(std::move(line));
  }

  Say say_ = nullptr;
  std::vector<std::string> lines_;
  bool failed_ = false;
};

}  // namespace stkit
