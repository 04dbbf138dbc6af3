// File names for menu entries.
#include "stkit/xdg/entry_names.h"

#include <sha2.h>

#include "text/hex.h"

namespace stkit {
namespace {

constexpr char kVendorPrefix[] = "pindrel-";
// Leaves room for the longest extension, ".directory", within the 255-byte name limit.
constexpr std::size_t kMaxBaseName = 245;
// Two digits a byte: the first 16 bytes of the digest are used.
constexpr std::size_t kHashDigits = 32;
using charset::kUpperHexDigits;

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

// A '-' after the prefix is always a separator: {"A-B", "C"} gives "pindrel-A_2DB-C", while {"A",
// "B", "C"} gives "pindrel-A-B-C".
std::string EntryBaseName(const std::vector<std::string>& path) {
  std::string base = kVendorPrefix;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) base.push_back('-');
    base += EncodeName(path[i]);
  }
  if (base.size() <= kMaxBaseName) return base;
  const std::string hash = HashHex(base);
  // Keeps 245 - 2 - 32 = 211 bytes, so the result is exactly 245 long. The hash must be taken
  // before this cut, or long names with the same start would collide.
  base.resize(kMaxBaseName - 2 - kHashDigits);
  return base + "_h" + hash;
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
