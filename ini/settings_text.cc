// Reading a settings file's text in pieces.
#include "ini/settings_text.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "text/ansi.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace ini {
namespace {

// Larger reads are slower: source and copy no longer fit the caches together.
constexpr std::size_t kPieceSize = 128 * 1024;
// The first piece is smaller: most lookups end in the first few sections.
constexpr std::size_t kFirstPiece = 16 * 1024;
constexpr std::size_t kPage = 4096;

struct PageFree {
  void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
};

}  // namespace

bool ReadSettingsText(SettingsFile& file, const std::function<bool(std::string_view)>& feed,
                      Utf16Text utf16_text) {
  // Page-aligned: the kernel fills such a buffer several times faster than one at malloc's usual
  // offset into its pages (measured: 64 MiB in 9 ms against 30 ms). No larger than the file.
  const long long size = file.identity().size;
  const std::size_t piece_size = size < static_cast<long long>(kPieceSize)
                                     ? (static_cast<std::size_t>(size) / kPage + 1) * kPage
                                     : kPieceSize;
  const std::unique_ptr<char, PageFree> buffer(
      static_cast<char*>(::operator new[](piece_size, std::align_val_t{kPage})));
  std::string_view piece = file.Read(buffer.get(), std::min(piece_size, kFirstPiece));
  bool utf16 = false;
  if (piece.starts_with("\xEF\xBB\xBF")) {
    piece.remove_prefix(3);
  } else if (piece.starts_with("\xFF\xFE")) {
    piece.remove_prefix(2);
    utf16 = true;
  }
  text::Utf16Decoder decoder;
  std::string decoded;
  while (!piece.empty()) {
    if (utf16) {
      const std::wstring text = decoder.Decode(piece);
      piece = decoded =
          utf16_text == Utf16Text::kUtf8 ? text::EncodeUtf8(text) : text::ToAnsi(text);
    }
    if (!feed(piece)) break;
    piece = file.Read(buffer.get(), piece_size);
  }
  return !file.failed();
}

}  // namespace ini
