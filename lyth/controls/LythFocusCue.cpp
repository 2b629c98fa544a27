/*
 * Gives focused controls their visible cue and their click keys. The cue is built as a temporary
 * coverage map the size of the control and blended onto the canvas in one colour; the key handling
 * is independent of it and keeps no state.
 */
#include "lyth/controls/LythFocusCue.h"

#include <algorithm>

#include "lyth/platform/backend/Keys.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth {

void DrawLythFocusCue(TCanvas* Canvas, int Width, int Height) {
  // The sizes are passed on as Word below, where 65536 would wrap to 0.
  if (!Canvas || Width < 3 || Height < 3 || Width > 0xFFFF || Height > 0xFFFF) return;
  TBitmap alpha;
  alpha.SetPixelFormat(pf24bit);
  alpha.SetSize(Width, Height);
  FillBitmap(&alpha, clBlack);
  const Byte outer = PercentToByte(kLythFocusCueOuter), inner = PercentToByte(kLythFocusCueInner);
  // Ring r (0 the outer row, 1 the inner one): its corners at the cue's corners are rounded off.
  auto coverage = [&](int X, int Y) -> Byte {
    const int ring = std::min(std::min(X, Width - 1 - X), std::min(Y, Height - 1 - Y));
    if (ring > 1) return 0;
    const bool edgeX = X == ring || X == Width - 1 - ring;
    const bool edgeY = Y == ring || Y == Height - 1 - ring;
    if (ring == 0) return edgeX && edgeY ? 0 : outer;
    const bool cornerOfOuter = (X <= 1 || X >= Width - 2) && (Y <= 1 || Y >= Height - 2);
    return edgeX && edgeY && cornerOfOuter ? outer : inner;
  };
  for (int y = 0; y < Height; ++y) {
    Byte* row = alpha.ScanLine(y);
    const bool band = y <= 1 || y >= Height - 2;
    for (int x = 0; x < Width; ++x) {
      if (!band && x > 1 && x < Width - 2) {
        // The loop's own increment then lands on Width - 2, the first column of the right band:
        // with Width 10, x goes from 2 to 7 and on to 8. The skipped pixels keep the black fill,
        // which is no coverage.
        x = Width - 3;  // the inside holds nothing
        continue;
      }
      const Byte c = coverage(x, y);
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = c;
    }
  }
  BlendColour(kLythFocusCueColor, Word(Width), Word(Height), &alpha, 0, 0, Canvas, 0, 0);
}

bool LythKeyClick(TControl& Control, Word& Key, TShiftState Shift, bool EnterClicks) {
  if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt) || !Control.Enabled() || !Control.Showing())
    return false;
  if (Key != VK_SPACE && !(EnterClicks && Key == VK_RETURN)) return false;
  // Cleared before the click, so the key counts as used even if Click throws.
  Key = 0;
  Control.Click();
  return true;
}

}  // namespace lyth
