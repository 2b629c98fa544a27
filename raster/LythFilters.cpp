#include "raster/LythFilters.h"

#include <algorithm>
#include <utility>

namespace lyth {

void BlurBitmap(TBitmap* Bitmap, int Times) {
  for (int i = 0; i < Times; ++i) BlurPass(Bitmap, 1);
}

void BlurPass(TBitmap* Bitmap, int Distance) {
  if (Bitmap == nullptr || Distance <= 0) return;
  const int d = Distance;
  const int width = Bitmap->Width();
  const int height = Bitmap->Height();
  for (int r = 0; r < height; ++r) {
    const Byte* upper = Bitmap->ScanLine(r < d ? r : r - d);
    const Byte* lower = Bitmap->ScanLine(d >= height - r ? r : r + d);
    Byte* row = Bitmap->ScanLine(r);
    for (int c = 0; c < width; ++c) {
      const int left = 3 * (c < d ? c : c - d);
      const int right = 3 * (d >= width - c ? c : c + d);
      // The upper row may be this very row (first rows), so all samples are read first.
      const unsigned b = upper[left] + lower[left] + upper[right] + lower[right];
      const unsigned g = upper[left + 1] + lower[left + 1] + upper[right + 1] + lower[right + 1];
      const unsigned red = upper[left + 2] + lower[left + 2] + upper[right + 2] + lower[right + 2];
      Byte* p = row + 3 * c;
      p[0] = Byte(b >> 2);
      p[1] = Byte(g >> 2);
      p[2] = Byte(red >> 2);
    }
  }
}

void SmoothRect(TBitmap* Bitmap, int X1, int Y1, int X2, int Y2) {
  if (Bitmap == nullptr) return;
  if (X2 < X1) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const int width = Bitmap->Width();
  const int height = Bitmap->Height();
  X1 = std::max(1, X1);
  Y1 = std::max(1, Y1);
  X2 = std::min(width - 2, X2);
  Y2 = std::min(height - 2, Y2);
  Bitmap->SetPixelFormat(pf24bit);
  if (Y2 < Y1) return;
  for (int y = Y1; y <= Y2; ++y) {
    const Byte* above = Bitmap->ScanLine(y - 1);
    const Byte* below = Bitmap->ScanLine(y + 1);
    Byte* row = Bitmap->ScanLine(y);
    for (int x = X1; x <= X2; ++x) {
      Byte* p = row + 3 * x;
      for (int k = 0; k < 3; ++k) {
        const int i = 3 * x + k;
        p[k] = Byte((above[i] + below[i] + row[i - 3] + row[i + 3]) >> 2);
      }
    }
  }
}

namespace {

void HalveInto(const TBitmap& source, TBitmap& dest) {
  const int width = source.Width() / 2;
  const int height = source.Height() / 2;
  dest.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    const Byte* top = source.ScanLine(2 * y);
    const Byte* bottom = source.ScanLine(2 * y + 1);
    Byte* out = dest.ScanLine(y);
    for (int i = 0; i < 3 * width; ++i) {
      // Byte i of Dest pixel x = i / 3 comes from byte i % 3 of Source pixels 2x and 2x + 1.
      const int j = i + 3 * (i / 3);
      out[i] = Byte((top[j] + top[j + 3] + bottom[j] + bottom[j + 3]) >> 2);
    }
  }
}

}  // namespace

void HalveBitmap(TBitmap* Source, TBitmap* Dest) {
  if (Source == nullptr || Dest == nullptr) return;
  Source->SetPixelFormat(pf24bit);
  Dest->SetPixelFormat(pf24bit);
  if (Source == Dest) {
    // Resizing Dest would lose the source pixels: halve from a copy.
    TBitmap copy;
    copy.Assign(Source);
    HalveInto(copy, *Dest);
  } else {
    HalveInto(*Source, *Dest);
  }
}

}  // namespace lyth
