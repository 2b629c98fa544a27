// Grey planes: block counting, scaling, the bounded blur and writing a plane out as a map, each
// against a literal implementation of its steps, over sizes that reach every vector step and its
// tails, and over the values at the ends of each range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/raster/LythPlanes.h"

namespace lyth {
namespace {

TGreyPlane RandomPlane(std::mt19937& Random, int W, int H) {
  TGreyPlane p;
  p.Reset(W, H);
  for (Byte& b : p.Bits) b = Byte(Random());
  return p;
}

// One in-place pass as it is written: top to bottom, left to right, each byte the mean of its four
// diagonal neighbours (its own row or column at the edges), written bytes read with new values.
void LiteralBlurPass(TGreyPlane& P) {
  for (int r = 0; r < P.Height; ++r)
    for (int c = 0; c < P.Width; ++c) {
      const int up = r > 0 ? r - 1 : r, down = r + 1 < P.Height ? r + 1 : r;
      const int left = c > 0 ? c - 1 : c, right = c + 1 < P.Width ? c + 1 : c;
      P.Row(r)[c] =
          Byte((P.Row(up)[left] + P.Row(down)[left] + P.Row(up)[right] + P.Row(down)[right]) / 4);
    }
}

TEST(Planes, CountBlocksSumsEachTwoByTwoBlockModulo256) {
  std::mt19937 random(1);
  for (int w = 0; w <= 140; ++w)
    for (int h : {0, 1, 2, 5}) {
      const TGreyPlane mask = RandomPlane(random, w, h);
      TGreyPlane counts;
      CountBlocks(mask, counts);
      ASSERT_EQ(counts.Width, w / 2);
      ASSERT_EQ(counts.Height, h / 2);
      for (int y = 0; y < counts.Height; ++y)
        for (int x = 0; x < counts.Width; ++x)
          ASSERT_EQ(counts.Row(y)[x],
                    Byte(mask.Row(2 * y)[2 * x] + mask.Row(2 * y)[2 * x + 1] +
                         mask.Row(2 * y + 1)[2 * x] + mask.Row(2 * y + 1)[2 * x + 1]))
              << w << " x " << h << " at " << x << ", " << y;
    }
}

// Grey levels past a byte and shifts past a word take the plain way; the results are the same.
TEST(Planes, ScalePlaneAndPlaneToMapTruncateTheScaledBytes) {
  std::mt19937 random(2);
  for (unsigned grey : {0u, 1u, 37u, 128u, 255u, 256u, 1000u})
    for (int shift : {0, 1, 2, 7, 8, 15, 16, 20})
      for (int w : {1, 31, 32, 33, 70, 97}) {
        SCOPED_TRACE("grey " + std::to_string(grey) + ", shift " + std::to_string(shift) +
                     ", width " + std::to_string(w));
        const TGreyPlane source = RandomPlane(random, w, 3);
        TGreyPlane scaled;
        ScalePlane(source, grey, shift, scaled);
        ASSERT_EQ(scaled.Bits.size(), source.Bits.size());
        for (std::size_t i = 0; i < source.Bits.size(); ++i)
          ASSERT_EQ(scaled.Bits[i], Byte((source.Bits[i] * grey) >> shift)) << i;
        // The window of the last two rows from column 1 on.
        TBitmap map;
        PlaneToMap(source, 1, 1, w - 1, 2, grey, shift, map);
        ASSERT_EQ(map.Width(), w - 1);
        for (int y = 0; y < map.Height(); ++y)
          for (int x = 0; x < map.Width(); ++x)
            for (int k = 0; k < 3; ++k)
              ASSERT_EQ(map.ScanLine(y)[3 * x + k],
                        Byte((source.Row(y + 1)[x + 1] * grey) >> shift));
      }
}

// Planes as captions make them (a band of text inside empty margins), scattered spots, noise over
// the whole plane and planes of 255 that never fade; widths across the vector steps.
TEST(Planes, BoundedBlurEqualsLiteralPasses) {
  std::mt19937 random(3);
  enum TKind { Caption, Spots, Noise, Full };
  for (int trial = 0; trial < 400; ++trial) {
    const int w = 1 + int(random() % 300), h = 1 + int(random() % 40);
    const TKind kind = TKind(trial % 4);
    TGreyPlane plane;
    plane.Reset(w, h);
    if (kind == Noise) plane = RandomPlane(random, w, h);
    if (kind == Full) plane.Bits.assign(plane.Bits.size(), 255);
    if (kind == Caption || kind == Spots) {
      const int margin = int(random() % 8);
      const int n = kind == Caption ? 40 : 1 + int(random() % 5);
      for (int i = 0; i < n; ++i) {
        const int x = kind == Caption && w > 2 * margin
                          ? margin + int(random() % unsigned(w - 2 * margin))
                          : int(random() % unsigned(w));
        const int y = kind == Caption && h > 2 * margin
                          ? margin + int(random() % unsigned(h - 2 * margin))
                          : int(random() % unsigned(h));
        for (int yy = y; yy < std::min(h, y + 3); ++yy)
          for (int xx = x; xx < std::min(w, x + 6); ++xx) plane.Row(yy)[xx] = Byte(random() | 1);
      }
    }
    const int times = trial % 50 == 0 ? 200 : int(random() % 9);
    TGreyPlane reference = plane;
    for (int pass = 0; pass < times; ++pass) LiteralBlurPass(reference);
    BlurPlane(plane, times);
    ASSERT_EQ(plane.Bits, reference.Bits)
        << w << " x " << h << ", kind " << kind << ", " << times << " passes";
  }
}

}  // namespace
}  // namespace lyth
