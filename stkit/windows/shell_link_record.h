// The toolkit's record inside a shell link (.lnk) file: an extra data block of its own signature,
// which the shell keeps and does not read, so that what marks a link as the toolkit's is nothing
// its users see. Works on the bytes of the file alone, by the layout of the shell link format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stkit {

/// The signature of the toolkit's block ("PNDL" in the file), outside the shell's own
/// 0xA0000001-0xA00000FF.
inline constexpr unsigned kRecordBlockSignature = 0x4C444E50;

/// `link` (a whole .lnk file) with a block holding `record` added before its terminal block, in
/// place of any block of the toolkit's it had; nothing when `link` is not a whole shell link.
std::optional<std::string> WithRecord(std::string_view link, std::string_view record);

/// What the toolkit's block in `link` holds; nothing when it has none or is not a whole shell
/// link.
std::optional<std::string> RecordOf(std::string_view link);

}  // namespace stkit
