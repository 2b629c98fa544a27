// What the headless widget tests share: a fixture on a fresh headless backend, borderless forms
// (one with a fixed pattern to blend over), copies of pixels to compare, and the blend and form
// data that the tests' expectations are written in.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/Headless.h"

namespace lyth::testing {

// A new borderless form of the application at (Left, Top) with a client area of Width x Height,
// not shown yet.
template <typename F = TForm>
F* BorderlessForm(int Left, int Top, int Width, int Height) {
  auto* form = new F(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(Left, Top, Width, Height);
  return form;
}
// The same, shown.
template <typename F = TForm>
F* ShowBorderlessForm(int Left, int Top, int Width, int Height) {
  F* form = BorderlessForm<F>(Left, Top, Width, Height);
  form->Show();
  return form;
}

// A new control of class C owned by and shown on Parent, at (X, Y).
template <typename C>
C* PlaceOn(TWinControl* Parent, int X, int Y) {
  C* control = new C(Parent);
  control->SetLeft(X);
  control->SetTop(Y);
  control->SetParent(Parent);
  return control;
}

// The coefficients of a pattern form's picture: at (x, y) blue is BlueX * x + BlueY * y, green
// Green - (x xor y) mod GreenPeriod, red Red + RedY * y (each taken modulo 256).
struct TPattern {
  int BlueX, BlueY, Green, GreenPeriod, Red, RedY;
};

// A form whose client area shows a fixed pattern, so that blending over it shows; GetDC of it
// can run a callback first (a way into the middle of a child's paint).
class TPatternForm : public TForm {
 public:
  static constexpr TPattern kPattern = {5, 3, 180, 50, 90, 4};

  explicit TPatternForm(TComponent* AOwner, const TPattern& Look = kPattern)
      : TForm(AOwner), look(Look) {}
  void Paint() override {
    const TRect r = ClientRect();
    if (pattern.Width() != r.Width() || pattern.Height() != r.Height()) {
      pattern.SetSize(r.Width(), r.Height());
      for (int y = 0; y < pattern.Height(); ++y) {
        Byte* row = pattern.ScanLine(y);
        for (int x = 0; x < pattern.Width(); ++x) {
          row[3 * x] = Byte(x * look.BlueX + y * look.BlueY);
          row[3 * x + 1] = Byte(look.Green - (x ^ y) % look.GreenPeriod);
          row[3 * x + 2] = Byte(look.Red + y * look.RedY);
        }
      }
    }
    Canvas()->Draw(0, 0, &pattern);
  }
  HDC AcquireDC() override {
    if (onAcquire) onAcquire();
    return TForm::AcquireDC();
  }

  TPattern look;
  TBitmap pattern;
  std::function<void()> onAcquire;
};

// Blue, green and red of every pixel of R in a view, row by row.
inline std::vector<Byte> Pixels(const TPixelView& V, const TRect& R) {
  std::vector<Byte> out;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) out.insert(out.end(), V.At(x, y), V.At(x, y) + 3);
  return out;
}
// The same of the whole view.
inline std::vector<Byte> Pixels(const TPixelView& V) {
  return Pixels(V, {0, 0, V.Width, V.Height});
}
// The bytes of a 24-bit bitmap's rows.
inline std::vector<Byte> Pixels(const TBitmap& B) {
  std::vector<Byte> out;
  for (int y = 0; y < B.Height(); ++y)
    out.insert(out.end(), B.ScanLine(y), B.ScanLine(y) + 3 * B.Width());
  return out;
}

// A colour value S of coverage A over D, as the blends compute it.
inline int Blend(int S, int A, int D) {
  return (S * A + (255 - A) * D) >> 8;
}

// A bitmap of W x H in one colour.
inline std::unique_ptr<TBitmap> Solid(int W, int H, TColor C) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  FillBitmap(b.get(), C);
  return b;
}

// A bitmap as a form stores it: its file image's length (4 bytes, little-endian), then the image,
// in hexadecimal.
inline std::string FormData(const TBitmap& B) {
  std::vector<Byte> file = B.SaveToBytes();
  const std::size_t n = file.size();
  std::vector<Byte> data = {Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)};
  data.insert(data.end(), file.begin(), file.end());
  std::string hex;
  char two[3];
  for (Byte v : data) {
    std::snprintf(two, sizeof two, "%02X", v);
    hex += two;
  }
  return hex;
}

}  // namespace lyth::testing
