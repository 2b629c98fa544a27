/// @file
/// Comparison of names as the platform compares them: ASCII letters without regard to case.
#pragma once

#include <string_view>

namespace lyth {

/// C with an ASCII lower-case letter made upper case (any other byte as it is): the fold SameText
/// compares with.
constexpr char FoldAscii(char C) {
  return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C;
}

/// True when A and B are equal with ASCII letters compared without regard to case (other bytes
/// must be equal).
bool SameText(std::string_view A, std::string_view B);

}  // namespace lyth
