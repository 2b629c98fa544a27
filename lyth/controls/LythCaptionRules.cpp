/*
 * Keeps a caption in step with its control's renaming and rescaling.
 */
#include "lyth/controls/LythCaptionRules.h"

#include "lyth/platform/framework/Control.h"

namespace lyth {

void CaptionFollowsName(TLythCaption& Caption, const std::string& OldName,
                        const std::string& NewName) {
  if (Caption.Text() == OldName) Caption.SetText(NewName);
}

void ScaleCaptionFont(TLythCaption& Caption, int M, int D) {
  if (M == D || D == 0) return;
  // With M = 3 and D = 2, a height of -12 becomes -18.
  Caption.Font()->SetHeight(MulDiv(Caption.Font()->Height(), M, D));
}

}  // namespace lyth
