/// @file
/// Text from outside (a path, an identifier, a value) as an error message quotes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lyth {

/// The most of an offending text a message repeats.
constexpr std::size_t kMaxQuotedBytes = 80;

/// Text in double quotes: at most MaxBytes of it, cut at a character's start and followed by
/// "..." when longer; control characters, '"', '\\' and bytes that are not well-formed UTF-8
/// written as `\xNN` (a tab as `\t`, a line break as `\n`), so that the message stays one readable
/// line.
std::string Quoted(std::string_view Text, std::size_t MaxBytes = kMaxQuotedBytes);

}  // namespace lyth
