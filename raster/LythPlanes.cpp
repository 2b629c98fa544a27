#include "raster/LythPlanes.h"

#include <algorithm>

#include "raster/LythFilters.h"

namespace lyth {

void TGreyPlane::Reset(int W, int H) {
  Width = std::max(0, W);
  Height = std::max(0, H);
  Bits.assign(std::size_t(Width) * Height, 0);
}

void CountBlocks(const TGreyPlane& Mask, TGreyPlane& Counts) {
  Counts.Reset(Mask.Width / 2, Mask.Height / 2);
  for (int y = 0; y < Counts.Height; ++y) {
    const Byte* __restrict top = Mask.Row(2 * y);
    const Byte* __restrict bottom = Mask.Row(2 * y + 1);
    Byte* __restrict out = Counts.Row(y);
    for (int x = 0; x < Counts.Width; ++x)
      out[x] = Byte(top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]);
  }
}

void ScalePlane(const TGreyPlane& Source, unsigned Grey, int Shift, TGreyPlane& Dest) {
  Dest.Reset(Source.Width, Source.Height);
  const Byte* __restrict s = Source.Bits.data();
  Byte* __restrict out = Dest.Bits.data();
  for (std::size_t i = 0; i < Source.Bits.size(); ++i) out[i] = Byte((s[i] * Grey) >> Shift);
}

void BlurPlane(TGreyPlane& Plane, int Times) {
  for (int pass = 0; pass < Times; ++pass)
    detail::BlurPassBlock(Plane.Bits.data(), Plane.Width, Plane.Height, Plane.Width, 1, 1);
}

void PlaneToMap(const TGreyPlane& Source, int X0, int Y0, int W, int H, unsigned Grey, int Shift,
                TBitmap& Map) {
  Map.SetPixelFormat(pf24bit);
  Map.Allocate(W, H);
  // A plane that already holds the grey levels is written as it is.
  const bool scaled = Grey != 1 || Shift != 0;
  std::vector<Byte> row(scaled ? std::size_t(std::max(0, W)) : 0);
  for (int y = 0; y < H; ++y) {
    const Byte* s = Source.Row(y + Y0) + X0;
    if (scaled) {
      Byte* __restrict v = row.data();
      for (int x = 0; x < W; ++x) v[x] = Byte((s[x] * Grey) >> Shift);
      s = v;
    }
    detail::ExpandGrey(s, Map.ScanLine(y), std::size_t(W));
  }
}

}  // namespace lyth
