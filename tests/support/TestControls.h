// Controls for tests and samples of the control framework.
#pragma once

#include "lyth/platform/framework/Control.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth::testing {

// Picks up its parent's pixels and blends 50 % of its colour over them, as the translucent
// components do: repainting it over an unchanged parent must give the same pixels again.
class TTranslucent : public TGraphicControl {
 public:
  TTranslucent(TComponent* AOwner, TColor C) : TGraphicControl(AOwner), color(C) {}
  void Paint() override {
    TBitmap back;
    back.SetSize(Width(), Height());
    PickUpBackground(back.Canvas()->Handle(), ClientRect());
    const TColor rgb = ColorToRGB(color);
    const int c[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    for (int y = 0; y < back.Height(); ++y) {
      Byte* row = back.ScanLine(y);
      for (int x = 0; x < back.Width() * 3; ++x) row[x] = Byte((row[x] + c[x % 3]) / 2);
    }
    Canvas()->Draw(0, 0, &back);
    PaintOver();
  }
  // What a subclass draws over the blended picture.
  virtual void PaintOver() {}

  TColor color;
};

}  // namespace lyth::testing
