// The search for the next header: 128 bytes at a time with 256-bit vectors where the processor has
// them, else with memchr.
//
// Outside the section sought a catalog is a header every 50 to 300 bytes, so what a header costs
// to pass over decides the reading speed. The wide search finds every '[' of 128 bytes in one
// pass, takes one after a LF for a line's start without looking further back, and compares a
// candidate's name with the one sought 32 bytes at once, so that passing over a header costs no
// branch that depends on where its name differs.
#include "ini/header_search.h"

#include <cstdint>
#include <cstring>

#include "text/ascii.h"

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// (Windows is left out: its 64-bit compilers do not keep 32-byte values aligned on the stack.)
#define PINDREL_WIDE_SEARCH 1
#include <immintrin.h>
#ifdef __GLIBC__
// The C library's header is C: its inline functions name C's _Bool, which C++ calls bool.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <cpuid.h>
#endif
#endif

namespace ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
using text::AsciiLower;

constexpr std::uint64_t EachByte(std::uint8_t byte) { return 0x0101010101010101ULL * byte; }

// The eight bytes of `block` with ASCII capitals made small, all at once.
std::uint64_t FoldCase(std::uint64_t block) {
  const std::uint64_t low = block & EachByte(0x7F);
  const std::uint64_t above_z = low + EachByte(0x25);  // high bit set from '[' (0x5B) up
  const std::uint64_t from_a = low + EachByte(0x3F);   // high bit set from 'A' (0x41) up
  const std::uint64_t capital = ~block & (from_a ^ above_z) & EachByte(0x80);
  return block | capital >> 2;
}

// Nonzero when a byte of `block` is zero.
std::uint64_t HasZeroByte(std::uint64_t block) {
  return (block - EachByte(0x01)) & ~block & EachByte(0x80);
}

// True when only blanks stand between the line's start and `at`.
bool AtLineStart(const char* at, const Piece& piece) {
  while (at > piece.begin && IsBlank(at[-1])) --at;
  return at == piece.begin ? piece.line_start : IsLineEnd(at[-1]);
}

// True when the line that starts with `bracket` cannot be the header of the section `folded`
// because its name, from the first byte that is no blank, differs within the sought name's length.
// A NUL ends the name: the state machine judges such a line.
bool StartsOtherName(const char* bracket, const char* end, std::string_view folded) {
  if (folded.empty()) return true;  // never found
  const char* name = bracket + 1;
  while (name < end && IsBlank(*name)) ++name;
  const std::size_t size = folded.size();
  if (static_cast<std::size_t>(end - name) <= size) return false;
  // Eight bytes at a time where the name is that long, the last block overlapping the one before.
  if (size >= 8) {
    for (std::size_t i = 0;; i += 8) {
      if (i > size - 8) i = size - 8;
      std::uint64_t block, sought;
      std::memcpy(&block, name + i, 8);
      std::memcpy(&sought, folded.data() + i, 8);
      if (HasZeroByte(block)) return false;
      if (FoldCase(block) != sought) return true;
      if (i == size - 8) return false;
    }
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (name[i] == '\0') return false;
    if (AsciiLower(name[i]) != folded[i]) return true;
  }
  return false;
}

#ifdef PINDREL_WIDE_SEARCH

#define PINDREL_AVX2 __attribute__((target("avx2")))
// For the helpers of the loop, which must not be calls.
#define PINDREL_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

PINDREL_AVX2_INLINE std::uint32_t Mask(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

PINDREL_AVX2_INLINE __m256i Load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The name sought, ready for the 32-byte compare: its first 32 bytes with ASCII capitals made
// small, 0x20 where a byte is a letter (a byte OR 0x20 equals a small letter only when it is that
// letter in either case), and which of the 32 bytes count.
class WideName {
 public:
  PINDREL_AVX2_INLINE explicit WideName(std::string_view folded) {
    alignas(32) char bytes[32] = {}, letters[32] = {};
    for (std::size_t i = 0; i < folded.size() && i < 32; ++i) {
      bytes[i] = folded[i];
      letters[i] = folded[i] >= 'a' && folded[i] <= 'z' ? 0x20 : 0;
    }
    bytes_ = Load(bytes);
    letters_ = Load(letters);
    counted_ = folded.size() >= 32 ? 0xFFFFFFFFu : (1u << folded.size()) - 1;
  }

  // True when the 32 bytes from `name` differ from the name sought within its length (or its
  // first 32 bytes). A NUL there differs too: the name sought has none, and a name that a NUL
  // ends before the sought one's length is shorter than it.
  PINDREL_AVX2_INLINE bool Differs(const char* name) const {
    const __m256i bytes = _mm256_or_si256(Load(name), letters_);
    return (~Mask(_mm256_cmpeq_epi8(bytes, bytes_)) & counted_) != 0;
  }

 private:
  __m256i bytes_, letters_;
  std::uint32_t counted_;
};

// StartsOtherName, for a line with at least 64 bytes of the piece after its '['.
PINDREL_AVX2_INLINE bool StartsOtherNameWide(const char* bracket, const char* end,
                                             std::string_view folded, const WideName& sought) {
  const char* name = bracket + 1;
  if (IsBlank(*name)) {
    const __m256i head = Load(name);
    const std::uint32_t blanks =
        Mask(_mm256_or_si256(_mm256_cmpeq_epi8(head, _mm256_set1_epi8(' ')),
                             _mm256_cmpeq_epi8(head, _mm256_set1_epi8('\t'))));
    if (blanks == 0xFFFFFFFFu) return StartsOtherName(bracket, end, folded);
    name += __builtin_ctz(~blanks);  // now name + 32 <= bracket + 64 <= end
  }
  if (sought.Differs(name)) return true;
  return folded.size() > 32 && StartsOtherName(bracket, end, folded);
}

// Where the 64 bytes from `at` hold a '['.
PINDREL_AVX2_INLINE std::uint64_t Brackets(const char* at) {
  const __m256i open = _mm256_set1_epi8('[');
  return Mask(_mm256_cmpeq_epi8(Load(at), open)) |
         static_cast<std::uint64_t>(Mask(_mm256_cmpeq_epi8(Load(at + 32), open))) << 32;
}

PINDREL_AVX2 const char* FindPossibleHeaderWide(const char* from, const Piece& piece,
                                                std::string_view folded) {
  if (folded.empty()) return nullptr;
  const WideName sought(folded);
  const char* p = from;
  // A candidate's name is read up to 64 bytes past its '['.
  while (piece.end - p >= 192) {
    // 128 bytes at a time: where a block's candidates end is what the processor cannot predict,
    // and a longer block has that once for more of them.
    std::uint64_t low = Brackets(p), high = Brackets(p + 64);
    const char* next = p + 128;
    while ((low | high) != 0) {
      const int at = low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(high);
      if (low != 0) {
        low &= low - 1;
      } else {
        high &= high - 1;
      }
      const char* bracket = p + at;
      const bool after_lf = bracket > piece.begin && bracket[-1] == '\n';  // most headers
      if (!after_lf && !AtLineStart(bracket, piece)) {
        // A '[' inside a line: none can start before the line's end.
        const char* line_end = FindLineEnd(bracket, piece.end);
        if (line_end == piece.end) return nullptr;
        if (line_end >= next) {
          next = line_end;
          break;
        }
        const auto skip = line_end - p;  // candidates before the line's end go
        if (skip >= 64) {
          low = 0;
          high &= ~0ULL << (skip - 64);
        } else {
          low &= ~0ULL << skip;
        }
        continue;
      }
      if (!StartsOtherNameWide(bracket, piece.end, folded, sought)) return bracket;
    }
    p = next;
  }
  return FindPossibleHeaderPortable(p, piece, folded);
}

// Whether the processor and the system have AVX2, asked the first time a long search needs it.
// The C library's loader has asked the processor already: its answer costs no instruction that a
// virtual machine traps, as each CPUID does. The compiler's own CPU detection is not used: it runs
// before main in every process that links it.
bool AskWide() {
#ifdef __GLIBC__
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 0x6) != 0x6) return false;  // the system saves the vector registers
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
#endif
}

bool HaveWide() {
  static const bool have = AskWide();
  return have;
}

// A search shorter than one block of the wide one gains nothing from it.
constexpr std::ptrdiff_t kWideFrom = 128;

#endif  // PINDREL_WIDE_SEARCH

}  // namespace

const char* FindFirstOf(const char* p, const char* end, std::string_view set) {
  const char* limit = end;
  for (const char c : set) {
    if (const void* at = std::memchr(p, c, static_cast<std::size_t>(limit - p))) {
      limit = static_cast<const char*>(at);
    }
  }
  return limit;
}

const char* FindPossibleHeaderPortable(const char* from, const Piece& piece,
                                       std::string_view folded) {
  // A '[' inside a line means that none can start before the line's end.
  const char* bracket = from;
  for (;;) {
    bracket = static_cast<const char*>(std::memchr(bracket, '[', piece.end - bracket));
    if (!bracket) return nullptr;
    if (!AtLineStart(bracket, piece)) {
      bracket = FindLineEnd(bracket, piece.end);
      if (bracket == piece.end) return nullptr;
    } else if (StartsOtherName(bracket, piece.end, folded)) {
      ++bracket;
    } else {
      return bracket;
    }
  }
}

bool HaveWideSearch() {
#ifdef PINDREL_WIDE_SEARCH
  return HaveWide();
#else
  return false;
#endif
}

const char* FindPossibleHeader(const char* from, const Piece& piece, std::string_view folded) {
#ifdef PINDREL_WIDE_SEARCH
  if (piece.end - from >= kWideFrom && HaveWide()) {
    return FindPossibleHeaderWide(from, piece, folded);
  }
#endif
  return FindPossibleHeaderPortable(from, piece, folded);
}

}  // namespace ini
