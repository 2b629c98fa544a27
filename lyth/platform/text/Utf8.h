// UTF-8: decoding with U+FFFD for every ill-formed sequence, validation, encoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lyth::utf8 {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCode = 0x10FFFF;

// The character at Text[I] (I < Text.size()); I moves past it. An ill-formed sequence gives
// U+FFFD and I moves past its longest valid beginning, at least one byte, so that every bad
// sequence is one U+FFFD and no byte beyond Text is ever read.
char32_t Next(std::string_view Text, std::size_t& I);

// Offset of the first byte that is not part of a well-formed character, or npos.
std::size_t FirstInvalid(std::string_view Text);

// Whether Code is a Unicode scalar value (not a surrogate, at most U+10FFFF).
constexpr bool IsScalar(char32_t Code) {
  return Code <= kMaxCode && (Code < 0xD800 || Code > 0xDFFF);
}

// Appends Code in UTF-8; a value that is not a scalar value is appended as U+FFFD.
void Append(std::string& Out, char32_t Code);

}  // namespace lyth::utf8
