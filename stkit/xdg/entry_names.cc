// File names for menu entries.
#include "stkit/xdg/entry_names.h"

#include <sha2.h>

#include "text/hex.h"

namespace stkit {
namespace {

constexpr char kVendorPrefix[] = "pindrel-";
constexpr char kSectionPrefix[] = "pindrel--";
// Leaves room for the longest extension, ".directory", within the 255-byte name limit.
constexpr std::size_t kMaxBaseName = 245;
// Leaves room for GroupLabelName's "--" and depth: no link is nested deeper than 99 groups.
constexpr std::size_t kMaxSectionBaseName = kLongestLinkBase;
constexpr std::size_t kHashDigits = 32;
using text::kUpperHexDigits;

std::string HashHex(std::string_view text) {
  SHA2_CTX context;
  SHA256Init(&context);
  SHA256Update(&context, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256Final(digest, &context);
  std::string hex;
  for (std::size_t i = 0; i < kHashDigits / 2; ++i) {
    hex.push_back(kUpperHexDigits[digest[i] >> 4]);
    hex.push_back(kUpperHexDigits[digest[i] & 15]);
  }
  return hex;
}

// `base`, or when it passes `longest` bytes a prefix of it, "_h" and a hash of the whole.
std::string Shortened(std::string base, std::size_t longest) {
  if (base.size() <= longest) return base;
  const std::string hash = HashHex(base);
  base.resize(longest - 2 - kHashDigits);
  return base + "_h" + hash;
}

}  // namespace

std::string EncodeName(std::string_view name) {
  std::string encoded;
  for (const char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      encoded.push_back(c);
    } else {
      // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed. '-'
      // and '_' are encoded too, as "_2D" and "_5F".
      const auto byte = static_cast<unsigned char>(c);
      encoded += {'_', kUpperHexDigits[byte >> 4], kUpperHexDigits[byte & 15]};
    }
  }
  return encoded;
}

std::string EntryBaseName(const std::vector<std::string>& path) {
  std::string base = kVendorPrefix;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) base.push_back('-');
    base += EncodeName(path[i]);
  }
  return Shortened(std::move(base), kMaxBaseName);
}

std::string LinkBaseName(const std::vector<std::string>& path) {
  const std::string base = EntryBaseName(path);
  if (base.size() <= kMaxSectionBaseName) return base;
  std::string whole = kVendorPrefix;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) whole.push_back('-');
    whole += EncodeName(path[i]);
  }
  return Shortened(std::move(whole), kMaxSectionBaseName);
}

std::string SectionBaseName(std::string_view section) {
  std::string lowered(section);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Shortened(kSectionPrefix + EncodeName(lowered), kMaxSectionBaseName);
}

bool IsSectionBaseName(std::string_view base) {
  return base.starts_with(kSectionPrefix) && base.size() > sizeof kSectionPrefix - 1 &&
         base.size() <= kMaxSectionBaseName && IsEntryBaseName(base) &&
         base.find('-', sizeof kSectionPrefix - 1) == std::string_view::npos;
}

std::optional<std::string> DecodeSectionBaseName(std::string_view base) {
  if (!IsSectionBaseName(base)) return std::nullopt;
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  std::string section;
  for (std::size_t at = sizeof kSectionPrefix - 1; at < base.size(); ++at) {
    if (base[at] != '_') {
      section.push_back(base[at]);
      continue;
    }
    if (at + 2 >= base.size() || digit(base[at + 1]) < 0 || digit(base[at + 2]) < 0) {
      return std::nullopt;  // "_h": shortened
    }
    section.push_back(static_cast<char>(digit(base[at + 1]) * 16 + digit(base[at + 2])));
    at += 2;
  }
  return section;
}

std::string GroupLabelName(std::string_view base, std::size_t depth) {
  return std::string(base) + "--" + std::to_string(depth);
}

bool IsEntryBaseName(std::string_view base) {
  // sizeof counts the terminating zero, hence the - 1; the prefix alone is refused.
  if (!base.starts_with(kVendorPrefix) || base.size() == sizeof kVendorPrefix - 1 ||
      base.size() > kMaxBaseName) {
    return false;
  }
  for (const char c : base) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-')) {
      return false;
    }
  }
  return true;
}

}  // namespace stkit
