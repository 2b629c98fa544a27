/// @file
/// Pixel conventions and map blending: opacity percentages, whole-bitmap fills, screen grabs and
/// the blending of a colour bitmap through a grey (alpha) map onto a canvas.
#pragma once

#include <cstddef>
#include <vector>

#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

/// An opacity percentage, 0 (invisible) to 100 (opaque).
using TOpacity = Byte;

/// Value * 255 div 100, truncating: 50 gives 127.
Byte PercentToByte(TOpacity Value);
/// The grey whose red, green and blue bytes all equal PercentToByte(Value).
TColor OpacityToGray(TOpacity Value);

/// Fills the whole bitmap with Color through its canvas; the canvas brush is left as it was.
void FillBitmap(TBitmap* Bitmap, TColor Color);

/// Resizes Bitmap to the rectangle (right and bottom edges inclusive here) and copies the screen's
/// pixels inside it. The bitmap's pixel format is kept. Nothing happens without a bitmap.
void GrabScreen(TBitmap* Bitmap, const TRect& Rect);

/// Mixes the Width x Height region of Source at (SourceX, SourceY) through the region of Alpha at
/// (AlphaX, AlphaY) into the canvas region at (X, Y): per byte, (s * a + (255 - a) * d) >> 8, with
/// the alpha byte of the same channel. Source and Alpha are converted to pf24bit. The result is
/// that of copying the canvas region into a temporary (the read sees the surface, unclipped),
/// blending there and copying it back (clipped to the canvas's clip): when the canvas's own 24-bit
/// pixels share no storage with a map, the region inside the clip is blended in place in one pass;
/// otherwise it goes through the temporary. Returns at once when Source, Alpha or Canvas is
/// missing. Callers keep the region inside both maps; a region reaching past one is blended only
/// where it lies inside both, the rest left as it was.
void BlendMaps(TBitmap* Source, Word SourceX, Word SourceY, Word Width, Word Height, TBitmap* Alpha,
               Word AlphaX, Word AlphaY, TCanvas* Canvas, int X, int Y);

/// BlendMaps with a Source of one colour (a system colour is resolved now) that covers the whole of
/// Alpha: the Width x Height region of Alpha at (AlphaX, AlphaY) mixes Color into the canvas region
/// at (X, Y), byte for byte as BlendMaps does with a picture of Color the size of Alpha. No picture
/// is made or read: one row of the colour serves every row. Returns at once when Alpha or Canvas
/// is missing.
void BlendColour(TColor Color, Word Width, Word Height, TBitmap* Alpha, Word AlphaX, Word AlphaY,
                 TCanvas* Canvas, int X, int Y);

namespace detail {

/// Blends Count bytes in place (Dest overlapping neither Source nor Alpha): Dest[i] = (Source[i] *
/// Alpha[i] + (255 - Alpha[i]) * Dest[i]) >> 8.
using TBlendRowFn = void (*)(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count);

/// The reference: one byte at a time, exactly as the formula reads.
void BlendRowScalar(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count);
/// Plain C++ in the form 255 * d + a * (s - d) on 16-bit values, which compilers vectorise; the
/// fast path where no hand-written one exists.
void BlendRowPortable(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count);
#if defined(__x86_64__)
void BlendRowSse2(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count);
/// Requires a CPU with AVX2 (see CpuHasAvx2).
void BlendRowAvx2(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count);
bool CpuHasAvx2();
#endif

/// A block of Rows rows of Count bytes each; every pointer steps by its own stride.
struct TBlendBlock {
  Byte* Dest;
  std::ptrdiff_t DestStride;
  const Byte* Source;
  std::ptrdiff_t SourceStride;
  const Byte* Alpha;
  std::ptrdiff_t AlphaStride;
  std::size_t Count;
  int Rows;
};
/// Blends every row of the block as a TBlendRowFn does.
using TBlendBlockFn = void (*)(const TBlendBlock& Block);

void BlendBlockScalar(const TBlendBlock& Block);
void BlendBlockPortable(const TBlendBlock& Block);
#if defined(__x86_64__)
void BlendBlockSse2(const TBlendBlock& Block);
void BlendBlockAvx2(const TBlendBlock& Block);
#endif

/// The fastest implementations this CPU runs; BlendMaps uses BlendBlock().
TBlendRowFn BlendRow();
TBlendBlockFn BlendBlock();

struct TBlendRowImpl {
  const char* Name;
  TBlendRowFn Row;
  TBlendBlockFn Block;
};
/// Every fast implementation that runs on this CPU (the reference excluded).
std::vector<TBlendRowImpl> BlendRowImpls();

}  // namespace detail

}  // namespace lyth
