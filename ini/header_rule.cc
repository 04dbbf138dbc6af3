// The header rule.
#include "ini/header_rule.h"

#include <algorithm>

namespace ini {

void HeaderLine::Feed(std::string_view bytes) {
  if (!started_) {
    const std::size_t first = bytes.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    bytes.remove_prefix(first);
    started_ = true;
  }
  while (!bytes.empty()) {
    if (nul_ != std::string::npos) {
      // The name ended at its NUL: only whether a ']' follows still matters.
      if (bytes.find(']') != std::string_view::npos) closed_ = true, name_ = nul_;
      return;
    }
    // Up to the next byte that matters to the name's end: a ']' or a NUL.
    const std::size_t special = bytes.find_first_of(std::string_view("]\0", 2));
    const std::string_view run = bytes.substr(0, special);
    kept_.append(run.substr(0, keep_ - std::min(keep_, kept_.size())));
    const std::size_t last = run.find_last_not_of(" \t");
    if (last != std::string_view::npos) trimmed_ = size_ + last + 1;
    size_ += run.size();
    if (special == std::string_view::npos) return;
    if (bytes[special] == ']') {
      // The name up to here, should no other ']' follow; a ']' that one does is part of it.
      closed_ = true;
      name_ = trimmed_;
      if (kept_.size() < keep_) kept_.push_back(']');
      trimmed_ = ++size_;
    } else {
      nul_ = size_;
    }
    bytes.remove_prefix(special + 1);
  }
}

std::optional<std::string_view> HeaderLine::name() const {
  if (!closed_ || name_ > keep_) return std::nullopt;
  return std::string_view(kept_).substr(0, name_);
}

}  // namespace ini
