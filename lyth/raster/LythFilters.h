/// @file
/// Raster filters that turn hard-edged drawings into soft maps: a diagonal blur, a four-neighbour
/// smoothing of a rectangle and a 2 x 2 halving. All work per byte, in integer arithmetic, and
/// every average is a sum of four bytes shifted right by 2.
#pragma once

#include <cstddef>

#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

/// Runs BlurPass(Bitmap, 1) Times times; Times below 1 leaves the bitmap unchanged.
void BlurBitmap(TBitmap* Bitmap, int Times);

/// One in-place pass over a pf24bit bitmap: every pixel, top to bottom and left to right, becomes
/// the mean of its four diagonal neighbours at Distance (falling back to its own row or column at
/// the edges). Samples already written in this pass are read with their new values. Distance 0
/// (or below) does nothing.
void BlurPass(TBitmap* Bitmap, int Distance);

/// In-place mean of the four direct neighbours over columns X1..X2 and rows Y1..Y2 (inclusive,
/// corners in either order), clamped one pixel inside the border. Leaves the bitmap pf24bit.
void SmoothRect(TBitmap* Bitmap, int X1, int Y1, int X2, int Y2);

/// Makes Dest (resized in place) half the size of Source, each pixel the mean of a 2 x 2 block;
/// a last odd row or column is dropped. Both are left pf24bit. Source and Dest may be the same.
void HalveBitmap(TBitmap* Source, TBitmap* Dest);

namespace detail {
/// One BlurPass over rows of pixels of PixelBytes interleaved channels (1 for a grey plane, 3 or 4
/// for a bitmap), Stride bytes apart.
void BlurPassBlock(Byte* Bits, int Width, int Height, std::ptrdiff_t Stride, int PixelBytes,
                   int Distance);
/// Out[i] = (Upper[i] + Lower[i] + Upper[i + Span] + Lower[i + Span]) >> 2 for i < Count: the
/// pixels of a blur row whose upper and lower rows are other rows (Out overlaps neither), so that
/// nothing it writes is read again within the row.
void BlurInner(Byte* Out, const Byte* Upper, const Byte* Lower, std::ptrdiff_t Span,
               std::size_t Count);
/// One row of SmoothRect: columns X1..X2 of Row (1 <= X1, X2 + 1 inside the row), Above and Below
/// the rows around it.
void SmoothRow(Byte* Row, const Byte* Above, const Byte* Below, int X1, int X2);
/// One row of HalveBitmap: Width Dest pixels from 2 * Width pixels of each of the two Source rows.
void HalveRow(const Byte* Top, const Byte* Bottom, Byte* Out, int Width);
/// Writes each of Count grey bytes as a pixel of three equal bytes (3 * Count bytes of Dest).
void ExpandGrey(const Byte* Source, Byte* Dest, std::size_t Count);
}  // namespace detail

}  // namespace lyth
