/*
 * Folds and compares byte by byte; texts of different length differ before any byte is read.
 */
#include "lyth/platform/base/SameText.h"

namespace lyth {

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (FoldAscii(A[i]) != FoldAscii(B[i])) return false;
  return true;
}

}  // namespace lyth
