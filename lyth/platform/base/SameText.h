/// @file
/// Comparison of names as the platform compares them: ASCII letters without regard to case.
#pragma once

#include <string_view>

namespace lyth {

/// True when A and B are equal with ASCII letters compared without regard to case (other bytes
/// must be equal).
bool SameText(std::string_view A, std::string_view B);

}  // namespace lyth
