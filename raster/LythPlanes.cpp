#include "raster/LythPlanes.h"

#include <algorithm>
#include <limits>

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

// The passes visit only pixels that can change: every other pixel is 0 and so are all its
// samples, so the pass would write 0 over it. Each row keeps the columns of its first and last
// non-zero byte; a row is visited over the columns of its own, the row above (already passed) and
// the row below, widened by one, and a row that samples itself (the first and the last) goes on
// to the right while it writes non-zero bytes. Once every byte is 0 the remaining passes would
// change nothing and are left out. The bytes are those of the passes over the whole plane.
void BlurPlane(TGreyPlane& Plane, int Times) {
  const int W = Plane.Width, H = Plane.Height;
  if (Times < 1 || W == 0 || H == 0) return;
  constexpr int kNone = std::numeric_limits<int>::max();
  std::vector<int> first(std::size_t(H), kNone), last(std::size_t(H), -1);
  int top = kNone, bottom = -1;  // the rows that hold non-zero bytes
  for (int y = 0; y < H; ++y) {
    const Byte* row = Plane.Row(y);
    for (int x = 0; x < W; ++x)
      if (row[x]) {
        first[std::size_t(y)] = std::min(first[std::size_t(y)], x);
        last[std::size_t(y)] = x;
      }
    if (last[std::size_t(y)] >= 0) {
      top = std::min(top, y);
      bottom = y;
    }
  }
  for (int pass = 0; pass < Times && bottom >= 0; ++pass) {
    int newTop = kNone, newBottom = -1;
    for (int r = std::max(0, top - 1); r < H; ++r) {
      const int up = r > 0 ? r - 1 : r, down = r + 1 < H ? r + 1 : r;
      const std::size_t u = std::size_t(up), d = std::size_t(down), m = std::size_t(r);
      // Below the last row that held anything and after an empty row: nothing more to visit.
      if (r > bottom + 1 && last[u] < 0) break;
      const int from = std::min({first[u], first[d], first[m]});
      const int to = std::max({last[u], last[d], last[m]});
      if (to < 0) continue;  // this row and all its samples are 0
      const Byte* upper = Plane.Row(up);
      const Byte* lower = Plane.Row(down);
      Byte* out = Plane.Row(r);
      const bool selfSampled = up == r || down == r;
      int written0 = kNone, written1 = -1;
      for (int c = std::max(0, from - 1); c < W; ++c) {
        if (c > to + 1 && (!selfSampled || out[c - 1] == 0)) break;
        const int left = c > 0 ? c - 1 : c, right = c + 1 < W ? c + 1 : c;
        const Byte v =
            Byte((unsigned(upper[left]) + lower[left] + upper[right] + lower[right]) >> 2);
        out[c] = v;
        if (v) {
          written0 = std::min(written0, c);
          written1 = c;
        }
      }
      first[m] = written0;
      last[m] = written1;
      if (written1 >= 0) {
        newTop = std::min(newTop, r);
        newBottom = r;
      }
    }
    top = newTop;
    bottom = newBottom;
  }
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
