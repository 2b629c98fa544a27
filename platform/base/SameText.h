// Comparison of names as the platform compares them: ASCII letters without regard to case.
#pragma once

#include <string_view>

namespace lyth {

bool SameText(std::string_view A, std::string_view B);

}  // namespace lyth
