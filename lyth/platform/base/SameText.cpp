#include "lyth/platform/base/SameText.h"

namespace lyth {

namespace {
constexpr char Fold(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
}  // namespace

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (Fold(A[i]) != Fold(B[i])) return false;
  return true;
}

}  // namespace lyth
