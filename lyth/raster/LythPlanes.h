// Grey planes (one byte a pixel) and the routines that turn coverage masks into 24-bit grey maps:
// counting the covered pixels of 2 x 2 blocks, scaling by a grey level, blurring, and writing a
// plane out as a map. All integer arithmetic, byte for byte what the same steps on 24-bit grey
// bitmaps give.
#pragma once

#include <cstddef>
#include <vector>

#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Bitmap.h"

namespace lyth {

// A grey plane of one byte a pixel, row after row without padding.
struct TGreyPlane {
  std::vector<Byte> Bits;
  int Width = 0;
  int Height = 0;

  // W x H (negative sizes as 0), every byte 0.
  void Reset(int W, int H);
  Byte* Row(int Y) { return Bits.data() + std::size_t(Y) * Width; }
  const Byte* Row(int Y) const { return Bits.data() + std::size_t(Y) * Width; }
};

// Counts: Mask.Width / 2 x Mask.Height / 2, each byte the number of covered pixels (0..4) of the
// 2 x 2 block of the 0/1 Mask; a last odd row or column is dropped.
void CountBlocks(const TGreyPlane& Mask, TGreyPlane& Counts);

// Dest (resized): each byte (Source byte * Grey) >> Shift, truncated to 8 bits.
void ScalePlane(const TGreyPlane& Source, unsigned Grey, int Shift, TGreyPlane& Dest);

// Times in-place blur passes of distance 1 over the plane (as BlurBitmap does to a grey bitmap).
void BlurPlane(TGreyPlane& Plane, int Times);

// Makes Map a pf24bit W x H grey map whose pixel (x, y) is (Source(x + X0, y + Y0) * Grey) >>
// Shift in all three bytes. The W x H window at (X0, Y0) lies inside Source.
void PlaneToMap(const TGreyPlane& Source, int X0, int Y0, int W, int H, unsigned Grey, int Shift,
                TBitmap& Map);

}  // namespace lyth
