#pragma once
// Entry names as text, and as paths below a target folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZipCore {

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(std::string_view bytes);
// An entry name or comment as UTF-8 text: as it stands where the language flag (bit 11) says so
// or the bytes are valid UTF-8 (a malformed sequence then shows as U+FFFD), else read as code
// page 437, as DOS and most Windows tools write names.
std::string NameText(std::string_view bytes, uint16_t flag);

// Why a name may not be extracted below a folder.
enum class Refusal {
  None,
  NameHasNul,
  NameAbsolute,
  NameDrive,
  NameLeaves,
  NameEmpty,
  NameTooLongForFs,
  WayIsLink,
  WayIsFile,
  SamePath
};

// The parts of a name's path below a target folder ("a", "b", "c.txt" of "a/./b//c.txt",
// "\" taken for "/"), or the refusal when it would leave the folder.
Refusal TargetParts(std::string_view nameText, std::vector<std::string> &parts);
std::string JoinParts(const std::vector<std::string> &parts, size_t count);

} // namespace ZipCore
