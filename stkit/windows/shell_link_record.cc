// Finding the extra data of a shell link, by the layout of its file: a 76-byte header whose link
// flags say which parts follow (an item ID list, link information, up to five counted strings),
// then extra data blocks, each with its size and signature, ended by a block of size below 4.
#include "stkit/windows/shell_link_record.h"

#include <cstdint>
#include <vector>

namespace stkit {
namespace {

constexpr std::size_t kHeaderSize = 0x4C;
constexpr std::uint32_t kHasIdList = 0x1, kHasLinkInfo = 0x2, kIsUnicode = 0x80;
// The counted strings: name, relative path, working directory, arguments, icon location.
constexpr std::uint32_t kStringFlags[] = {0x4, 0x8, 0x10, 0x20, 0x40};

std::uint32_t Read(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

void Append(std::string* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

struct Block {
  std::size_t at, size;
  std::uint32_t signature;
};

// The extra data blocks of `link`, the last its terminal block (size 0); nothing when the file
// is not a whole shell link.
std::optional<std::vector<Block>> Blocks(std::string_view link) {
  if (link.size() < kHeaderSize || Read(link, 0, 4) != kHeaderSize) return std::nullopt;
  const std::uint32_t flags = Read(link, 0x14, 4);
  std::size_t at = kHeaderSize;
  const auto fits = [&](std::size_t n) { return n <= link.size() - at; };
  if (flags & kHasIdList) {
    if (!fits(2)) return std::nullopt;
    const std::size_t size = Read(link, at, 2);
    if (!fits(2 + size)) return std::nullopt;
    at += 2 + size;
  }
  if (flags & kHasLinkInfo) {
    if (!fits(4)) return std::nullopt;
    const std::size_t size = Read(link, at, 4);
    if (size < 4 || !fits(size)) return std::nullopt;
    at += size;
  }
  for (const std::uint32_t flag : kStringFlags) {
    if (!(flags & flag)) continue;
    if (!fits(2)) return std::nullopt;
    const std::size_t size = Read(link, at, 2) * (flags & kIsUnicode ? 2u : 1u);
    if (!fits(2 + size)) return std::nullopt;
    at += 2 + size;
  }
  std::vector<Block> blocks;
  while (true) {
    if (!fits(4)) return std::nullopt;
    const std::size_t size = Read(link, at, 4);
    if (size < 4) {
      blocks.push_back({at, 4, 0});
      return blocks;
    }
    if (size < 8 || !fits(size)) return std::nullopt;
    blocks.push_back({at, size, Read(link, at + 4, 4)});
    at += size;
  }
}

}  // namespace

std::optional<std::string> WithRecord(std::string_view link, std::string_view record) {
  const auto blocks = Blocks(link);
  if (!blocks) return std::nullopt;
  std::string made(link.substr(0, (*blocks)[0].at));
  for (const Block& block : *blocks) {
    if (block.signature == kRecordBlockSignature) continue;
    if (block.size == 4) {  // the terminal block: ours goes before it
      Append(&made, static_cast<std::uint32_t>(8 + record.size()));
      Append(&made, kRecordBlockSignature);
      made.append(record);
    }
    made.append(link.substr(block.at, block.size));
  }
  made.append(link.substr(blocks->back().at + 4));  // what follows the terminal block, if any
  return made;
}

std::optional<std::string> RecordOf(std::string_view link) {
  const auto blocks = Blocks(link);
  if (!blocks) return std::nullopt;
  for (const Block& block : *blocks) {
    if (block.signature == kRecordBlockSignature) {
      return std::string(link.substr(block.at + 8, block.size - 8));
    }
  }
  return std::nullopt;
}

}  // namespace stkit
