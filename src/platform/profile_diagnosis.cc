// The settings file read once more, after a failed lookup: by the INI scanner for the verdict, and
// line by line for the names that may have been meant.
#include "platform/profile_diagnosis.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "platform/ini_scanner.h"
#include "text/ansi.h"
#include "text/ascii.h"

namespace pindrel {
namespace {

// Explains a lookup that found nothing, and lists or checks the sections of a settings file. Each
// entry point first calls Open, then lets ReadText hand over the text in pieces. DiagnoseLookup
// passes every piece both to an IniScanner, which alone decides the cause, and to an Outline,
// which only gathers a count and likely names to show the user. Both must be finished before their
// results are read. SectionNames finds candidate headers itself and keeps those that HasSection
// confirms with a scanner of its own.
std::string_view Trimmed(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Keys in English, or in other words, that people write for the ones pindrel reads.
bool MeantFor(std::string_view written, std::string_view key) {
  // The first of each pair is the key that pindrel looks up, the second what was written instead;
  // a key may have several pairs. They cover words too far from the key for the edit distance
  // below to catch.
  static const std::pair<std::string_view, std::string_view> kOthers[] = {
      {"titel", "title"},  {"titel", "name"},     {"titel", "titre"},  {"locatie", "location"},
      {"locatie", "path"}, {"locatie", "target"}, {"locatie", "exec"}, {"locatie", "command"},
      {"locatie", "url"},  {"folder", "group"},   {"folder", "map"},   {"folder", "directory"}};
  for (const auto& [ours, other] : kOthers) {
    if (charset::EqualsIgnoringAsciiCase(key, ours) &&
        charset::EqualsIgnoringAsciiCase(written, other))
      return true;
  }
  // Two edits make nearly any one- or two-letter name fit a short key, so those never count.
  // "titl" for "titel" is one edit and does.
  return written.size() > 2 && NameDistance(written, key) <= 2;
}

// The names of a file's headers and of the keys of the section sought, taken line by line.
class Outline {
 public:
  Outline(std::string_view section, std::string_view key) : section_(section), key_(key) {}

  // A piece may stop in the middle of a line, so line_ carries the unfinished part over to the
  // next call. "\r\n" ends two lines, the second of them empty, which EndLine passes over.
  void Feed(std::string_view piece) {
    while (!piece.empty()) {
      const std::size_t end = piece.find_first_of("\r\n");
      const std::string_view part = piece.substr(0, end);
      // Keeps the first 4096 bytes of a line and drops the rest, so a file without line ends can't
      // grow line_ without bound. With 4090 bytes held and 10 more coming, 6 are taken.
      line_.append(part.substr(0, kLongestLine - std::min(line_.size(), kLongestLine)));
      if (end == std::string_view::npos) return;
      EndLine();
      piece.remove_prefix(end + 1);
    }
  }
  // Takes in a last line that has no line end; without this call its header or key would be
  // missed.
  void Finish() { EndLine(); }

  std::size_t sections() const { return sections_; }
  std::vector<std::string> nearest() const {
    std::vector<std::string> names;
    for (const auto& [distance, name] : nearest_) names.push_back(name);
    return names;
  }
  const std::string& instead() const { return instead_; }

 private:
  static constexpr std::size_t kLongestLine = 4096;

  void EndLine() {
    std::string_view line = line_;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The last bracket closes the name, so "[a]b]" names the section "a]b".
    const std::size_t close = line.rfind(']');
    if (line.starts_with('[') && close != std::string_view::npos) {
      Header(Trimmed(line.substr(1, close - 1)));
    } else if (in_section_ && !line.empty() && instead_.empty()) {
      // A line without '=' is taken whole as the name. Only the first fitting key is kept, and the
      // sought key itself is never offered as its own replacement.
      const std::string_view name = Trimmed(line.substr(0, line.find('=')));
      if (!charset::EqualsIgnoringAsciiCase(name, key_) && MeantFor(name, key_)) instead_ = name;
    }
    line_.clear();
  }

  void Header(std::string_view name) {
    // Only the first section of the sought name counts: a later header spelled the same turns
    // in_section_ off again, and its keys aren't considered.
    in_section_ = !seen_section_ && charset::EqualsIgnoringAsciiCase(name, section_);
    seen_section_ = seen_section_ || in_section_;
    // Counts every header line, those with an empty or repeated name too.
    ++sections_;
    // Close names only: a few edits for a name of this length.
    const std::size_t limit = 1 + section_.size() / 4;
    // Names differing in length by more than the limit are at least that many edits apart, so a
    // much longer one is dropped before the table is worked out. For a sought name of 8 letters
    // the limit is 1 + 8 / 4 = 3, and names over 11 are skipped.
    if (name.empty() || name.size() > section_.size() + limit) return;
    const std::size_t distance = NameDistance(name, section_);
    if (distance == 0 || distance > limit) return;
    for (const auto& [d, known] : nearest_) {
      if (charset::EqualsIgnoringAsciiCase(known, name)) return;
    }
    nearest_.emplace_back(distance, std::string(name));
    // The stable sort keeps file order among equal distances, so a newcomer that ties with the
    // third name lands fourth and is the one removed.
    std::stable_sort(nearest_.begin(), nearest_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (nearest_.size() > 3) nearest_.pop_back();
  }

  std::string_view section_, key_;
  std::string line_;
  bool in_section_ = false, seen_section_ = false;
  std::size_t sections_ = 0;
  std::vector<std::pair<std::size_t, std::string>> nearest_;
  std::string instead_;
};

// A UTF-16 LE file's text after its mark, in the ANSI charset.
std::string FromUtf16(std::string_view bytes) {
  std::wstring text;
  // Two bytes make one unit, the low byte first: 0x41 0x00 gives 0x0041, "A". An odd byte at the
  // end is left out.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                        static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return charset::ToAnsi(text);
}

LookupFailure Failure(LookupFailure::Cause cause) {
  LookupFailure failure;
  failure.cause = cause;
  return failure;
}

// Opens `file` as the reader would; the cause when it cannot.
std::optional<LookupFailure> Open(const std::string& file, std::ifstream* in) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  // Tested before `error`, which can be set for a missing file as well and would then be reported
  // as kUnreadable.
  if (status.type() == std::filesystem::file_type::not_found) {
    return Failure(LookupFailure::Cause::kNoFile);
  }
  if (!error && !std::filesystem::is_regular_file(status)) {
    return Failure(LookupFailure::Cause::kNotPlainFile);
  }
  in->open(file, std::ios::binary);
  if (error || !*in) {
    LookupFailure failure = Failure(LookupFailure::Cause::kUnreadable);
    failure.why = error ? error.message() : std::strerror(errno);
    return failure;
  }
  return std::nullopt;
}

// Hands the text of `in` to `feed` piece by piece, as the reader sees it: without a UTF-8 byte
// order mark, a UTF-16 LE file in the ANSI charset.
template <typename Feed>
void ReadText(std::ifstream& in, Feed feed) {
  std::string piece(128 * 1024, '\0');
  bool first = true;
  // The last read usually comes up short and fails, yet has placed bytes; gcount() lets that piece
  // through. An empty file never reaches `feed`.
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    std::string_view text(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (first && text.starts_with("\xFF\xFE")) {
      // Gathered whole before conversion, because a piece could end between the two bytes of a
      // unit. `feed` is then called just once.
      std::string all(text.substr(2));
      while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        all.append(piece.data(), static_cast<std::size_t>(in.gcount()));
      }
      feed(FromUtf16(all));
      return;
    }
    if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    first = false;
    feed(text);
  }
}

}  // namespace

LookupFailure DiagnoseLookup(std::string_view section, std::string_view key,
                             const std::string& file) {
  std::ifstream in;
  if (auto failure = Open(file, &in)) return *failure;
  IniScanner scanner(section, key, 1, /*resume=*/false, /*whole_section=*/true);
  Outline outline(section, key);
  // The scanner's answer to Feed is ignored here: the outline needs the file to its end to count
  // all sections and find the nearest names.
  ReadText(in, [&](std::string_view text) {
    scanner.Feed(text);
    outline.Feed(text);
  });
  outline.Finish();
  std::string_view value;
  const bool has_key = scanner.Finish(&value);
  LookupFailure failure;
  // Goes from the outermost lack inwards: no section, then no key, then an empty value. When the
  // key has a value after all, the cause stays kUnknown.
  if (scanner.header_end() < 0) {
    failure.cause = LookupFailure::Cause::kNoSection;
    failure.sections = outline.sections();
    failure.nearest = outline.nearest();
  } else if (!has_key) {
    failure.cause = LookupFailure::Cause::kNoKey;
    failure.instead = outline.instead();
  } else if (value.empty()) {
    failure.cause = LookupFailure::Cause::kEmptyValue;
  }
  return failure;
}

bool HasSection(std::string_view section, const std::string& file) {
  std::ifstream in;
  // Open returns a cause on failure and nothing on success, so a result here means that the file
  // can't be read.
  if (Open(file, &in)) return false;
  IniScanner scanner(section, "", 0);
  bool more = true;
  ReadText(in, [&](std::string_view text) {
    // Once the scanner wants no more, the remaining pieces are still read but no longer handed to
    // it.
    if (more) more = scanner.Feed(text);
  });
  std::string_view value;
  scanner.Finish(&value);
  return scanner.header_end() >= 0;
}

std::vector<std::string> SectionNames(const std::string& file) {
  std::ifstream in;
  std::vector<std::string> names;
  if (Open(file, &in)) return names;
  // Joined into one text so that no header is split between two pieces.
  std::string all;
  ReadText(in, [&](std::string_view text) { all.append(text); });
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = std::min(all.find_first_of("\r\n", at), all.size());
    std::string_view line = std::string_view(all).substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    const std::size_t close = line.rfind(']');
    if (!line.starts_with('[') || close == std::string_view::npos) continue;
    const std::string_view name = Trimmed(line.substr(1, close - 1));
    // Checked before HasSection, which reads the file again for each name: a header repeating a
    // listed name costs no further pass.
    if (name.empty() || std::any_of(names.begin(), names.end(), [&](const std::string& known) {
          return charset::EqualsIgnoringAsciiCase(known, name);
        })) {
      continue;
    }
    // The scanner's verdict, so that every name listed is one that a lookup finds.
    if (HasSection(name, file)) names.emplace_back(name);
  }
  return names;
}

// Fills the distance table row by row: `last` is the row above and `before` the one above that,
// needed only for swaps. For "titel" and "title" the swap of the final two letters adds 1 to the 0
// between "tit" and "tit"; without that step the result would be 2.
std::size_t NameDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment over three rows.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  // Making the first j letters of `b` from nothing takes j insertions; with `a` empty this row is
  // already the answer.
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = charset::AsciiLower(a[i - 1]) == charset::AsciiLower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && charset::AsciiLower(a[i - 1]) == charset::AsciiLower(b[j - 2]) &&
          charset::AsciiLower(a[i - 2]) == charset::AsciiLower(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Moves the rows up by one; the oldest becomes `row`, to be overwritten in full by the next
    // round.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace pindrel
