#include "lyth/raster/LythGraphics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lyth {

Byte PercentToByte(TOpacity Value) {
  return Byte(unsigned(Value) * 255u / 100u);
}

TColor OpacityToGray(TOpacity Value) {
  const TColor b = PercentToByte(Value);
  return b + 256 * b + 65536 * b;
}

void FillBitmap(TBitmap* Bitmap, TColor Color) {
  if (Bitmap == nullptr) return;
  TCanvas* canvas = Bitmap->Canvas();
  TBrush* brush = canvas->Brush();
  const TColor oldColor = brush->Color();
  const TBrushStyle oldStyle = brush->Style();
  brush->SetColor(Color);
  brush->SetStyle(bsSolid);
  canvas->FillRect(Rect(0, 0, Bitmap->Width(), Bitmap->Height()));
  brush->SetColor(oldColor);
  brush->SetStyle(oldStyle);
}

void GrabScreen(TBitmap* Bitmap, const TRect& Rect) {
  if (Bitmap == nullptr) return;
  // Right and bottom are inclusive here. A rectangle turned inside out grabs nothing.
  const int width = std::max(0, Rect.Right - Rect.Left + 1);
  const int height = std::max(0, Rect.Bottom - Rect.Top + 1);
  Bitmap->SetSize(width, height);
  HDC screen = GetDC(nullptr);
  BitBlt(Bitmap->Canvas()->Handle(), 0, 0, width, height, screen, Rect.Left, Rect.Top, SRCCOPY);
  ReleaseDC(nullptr, screen);
}

namespace {

// A map's pixels to read. Pixels() would first give the bitmap a copy of its own of pixels it
// shares with others (a picture decoded once for many controls); the blend only reads its maps,
// so it reads the shared ones.
TPixelView ReadView(const TBitmap& Map) {
  if (Map.Width() <= 0 || Map.Height() <= 0)
    return {nullptr, Map.Width(), Map.Height(), Map.RowStride(), 3};
  return {const_cast<std::uint8_t*>(Map.ScanLine(0)), Map.Width(), Map.Height(), Map.RowStride(),
          Map.BytesPerPixel()};
}

// Blends the part of the destination region that lies inside both maps, the temporary's (or the
// canvas's) pixels starting at Dest. Source is a picture's pixels, or one row of one colour as
// wide as the grey map with a stride of 0.
void BlendInsideMaps(const TPixelView& Dest, const TPixelView& Source, int SourceX, int SourceY,
                     int Width, int Height, TBitmap* Alpha, int AlphaX, int AlphaY) {
  // Callers keep the region inside both maps; should one not, only the part inside is blended and
  // the rest of the destination region is left as it was read.
  const int width = std::max(0, std::min({Width, Source.Width - SourceX, Alpha->Width() - AlphaX}));
  const int height =
      std::max(0, std::min({Height, Source.Height - SourceY, Alpha->Height() - AlphaY}));
  if (width == 0 || height == 0) return;
  // One row pointer per bitmap, stepped by its stride from row to row.
  const TPixelView alpha = ReadView(*Alpha);
  detail::BlendBlock()({Dest.Bits, Dest.Stride, Source.At(SourceX, SourceY), Source.Stride,
                        alpha.At(AlphaX, AlphaY), alpha.Stride, std::size_t(width) * 3, height});
}

// The written steps: copy the canvas region into a temporary, blend there, copy it back. Only
// the part of the region that is written back (Written, in device pixels, at (DX, DY) from the
// region's top-left) can show, so the temporary holds just that part: its origin puts the region's
// top-left where a temporary of the whole region would have it, and both copies, given the whole
// region, clip themselves to the part.
void BlendThroughTemporary(const TPixelView& Source, Word SourceX, Word SourceY, Word Width,
                           Word Height, TBitmap* Alpha, Word AlphaX, Word AlphaY, HDC Canvas, int X,
                           int Y, const TRect& Written, int DX, int DY) {
  if (Written.IsEmpty()) return;
  // The temporary is overwritten by the first copy wherever its pixels are used again.
  TBitmap temp;
  temp.Allocate(Written.Width(), Written.Height());
  HDC tempDC = temp.DeviceContext();
  tempDC->Origin = {-DX, -DY};
  BitBlt(tempDC, 0, 0, Width, Height, Canvas, X, Y, SRCCOPY);
  BlendInsideMaps(temp.Pixels(), Source, SourceX + DX, SourceY + DY, Written.Width(),
                  Written.Height(), Alpha, AlphaX + DX, AlphaY + DY);
  BitBlt(Canvas, X, Y, Width, Height, tempDC, 0, 0, SRCCOPY);
}

bool Overlaps(const TPixelView& a, const TPixelView& b) {
  if (a.Bits == nullptr || b.Bits == nullptr || a.Height <= 0 || b.Height <= 0) return false;
  const auto first = [](const TPixelView& v) { return std::uintptr_t(v.Bits); };
  const auto end = [](const TPixelView& v) {
    return std::uintptr_t(v.Bits) + std::uintptr_t(v.Stride) * std::uintptr_t(v.Height);
  };
  return first(a) < end(b) && first(b) < end(a);
}

// BlendMaps from the point where both maps are 24-bit; SourceMap is the picture Source comes
// from (nullptr for one colour, which shares storage with nothing).
void BlendSourceThroughMap(const TPixelView& Source, TBitmap* SourceMap, Word SourceX, Word SourceY,
                           Word Width, Word Height, TBitmap* Alpha, Word AlphaX, Word AlphaY,
                           TCanvas* Canvas, int X, int Y) {
  HDC dc = Canvas->Handle();
  if (dc == nullptr || Width == 0 || Height == 0) return;

  // What the two block copies would touch, in device pixels: the first reads the region where it
  // lies on the surface, the second writes the part of that inside the clip.
  const TSize extent = dc->Extent();
  const long long left = (long long)X + dc->Origin.X, top = (long long)Y + dc->Origin.Y;
  const TRect read{int(std::clamp<long long>(left, 0, extent.cx)),
                   int(std::clamp<long long>(top, 0, extent.cy)),
                   int(std::clamp<long long>(left + Width, 0, extent.cx)),
                   int(std::clamp<long long>(top + Height, 0, extent.cy))};
  if (read.IsEmpty()) return;  // nothing read, nothing written
  // Pixels read but outside the clip are never written back, so they need not be blended at all.
  const TRect written = IntersectRect(read, dc->ClipRect());
  // The written rectangle relative to the region's top-left (0..Width, 0..Height): where it starts
  // in the maps.
  const int dx = written.IsEmpty() ? 0 : int(written.Left - left);
  const int dy = written.IsEmpty() ? 0 : int(written.Top - top);

  // Blending straight on the canvas gives the same bytes as the temporary unless the canvas is
  // read through something other than its own pixels, has other than 3 bytes a pixel (the copies
  // would clear a fourth byte), or shares storage with a map (blended pixels would be read again
  // as map pixels).
  if (!dc->ReadsOwnSurface()) {
    BlendThroughTemporary(Source, SourceX, SourceY, Width, Height, Alpha, AlphaX, AlphaY, dc, X, Y,
                          written, dx, dy);
    return;
  }
  const TPixelView surface = dc->Surface();
  if (surface.PixelBytes != 3 || surface.Bits == nullptr ||
      (SourceMap && Overlaps(surface, ReadView(*SourceMap))) ||
      Overlaps(surface, ReadView(*Alpha))) {
    BlendThroughTemporary(Source, SourceX, SourceY, Width, Height, Alpha, AlphaX, AlphaY, dc, X, Y,
                          written, dx, dy);
    return;
  }
  if (written.IsEmpty()) return;
  const TPixelView dest{surface.At(written.Left, written.Top), written.Width(), written.Height(),
                        surface.Stride, 3};
  BlendInsideMaps(dest, Source, SourceX + dx, SourceY + dy, written.Width(), written.Height(),
                  Alpha, AlphaX + dx, AlphaY + dy);
  dc->Changed(written);
}

}  // namespace

void BlendMaps(TBitmap* Source, Word SourceX, Word SourceY, Word Width, Word Height, TBitmap* Alpha,
               Word AlphaX, Word AlphaY, TCanvas* Canvas, int X, int Y) {
  if (Source == nullptr || Alpha == nullptr || Canvas == nullptr) return;
  Source->SetPixelFormat(pf24bit);
  Alpha->SetPixelFormat(pf24bit);
  BlendSourceThroughMap(ReadView(*Source), Source, SourceX, SourceY, Width, Height, Alpha, AlphaX,
                        AlphaY, Canvas, X, Y);
}

void BlendColour(TColor Color, Word Width, Word Height, TBitmap* Alpha, Word AlphaX, Word AlphaY,
                 TCanvas* Canvas, int X, int Y) {
  if (Alpha == nullptr || Canvas == nullptr) return;
  Alpha->SetPixelFormat(pf24bit);
  if (Alpha->Width() <= 0 || Alpha->Height() <= 0) return;
  // One row of the colour, as wide as the part of the map the region can reach, read again for
  // every row; a short row lives on the stack.
  const int width = std::max(0, std::min(int(Width), Alpha->Width() - int(AlphaX)));
  const TColor rgb = ColorToRGB(Color);
  constexpr int kShortRow = 512;
  Byte shortRow[3 * kShortRow];
  std::vector<Byte> longRow;
  Byte* row = shortRow;
  if (width > kShortRow) {
    longRow.resize(std::size_t(width) * 3);
    row = longRow.data();
  }
  const std::size_t bytes = std::size_t(width) * 3;
  if (bytes > 0) {
    row[0] = GetBValue(rgb);
    row[1] = GetGValue(rgb);
    row[2] = GetRValue(rgb);
    for (std::size_t done = 3; done < bytes; done *= 2)
      std::memcpy(row + done, row, std::min(done, bytes - done));
  }
  // Column i of the row lies under column AlphaX + i of the map.
  const TPixelView source{row, width, Alpha->Height(), 0, 3};
  BlendSourceThroughMap(source, nullptr, 0, 0, Width, Height, Alpha, AlphaX, AlphaY, Canvas, X, Y);
}

namespace detail {

namespace {

template <TBlendRowFn Row>
void BlendBlockWith(const TBlendBlock& Block) {
  Byte* dest = Block.Dest;
  const Byte* source = Block.Source;
  const Byte* alpha = Block.Alpha;
  for (int r = 0; r < Block.Rows; ++r) {
    Row(dest, source, alpha, Block.Count);
    dest += Block.DestStride;
    source += Block.SourceStride;
    alpha += Block.AlphaStride;
  }
}

}  // namespace

void BlendRowScalar(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count) {
  for (std::size_t i = 0; i < Count; ++i) {
    const unsigned s = Source[i];
    const unsigned a = Alpha[i];
    const unsigned d = Dest[i];
    Dest[i] = Byte((s * a + (255 - a) * d) >> 8);
  }
}

// s * a + (255 - a) * d = 255 * d + a * (s - d) lies in 0..65025, so the right side may be
// computed modulo 2^16: every term wraps, the sum comes out exact.
void BlendRowPortable(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count) {
  for (std::size_t i = 0; i < Count; ++i) {
    const std::uint16_t d = Dest[i];
    const std::uint16_t diff = std::uint16_t(Source[i] - d);
    const std::uint16_t v = std::uint16_t(std::uint16_t(d * 255u) + std::uint16_t(Alpha[i] * diff));
    Dest[i] = Byte(v >> 8);
  }
}

#if defined(__x86_64__)

namespace {

// The SSE2 kernel works on 16-bit lanes without shuffles: the even bytes of a vector are its lanes'
// low bytes (x & 0x00FF), the odd bytes its high bytes (x >> 8). Per lane they compute
// (256 * d - d + a * (s - d)) modulo 2^16, whose high byte is the result; the even results are
// shifted down, the odd ones masked in place, and the two are or-ed together.

inline __m128i Blend16(__m128i s, __m128i a, __m128i d) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i de = _mm_and_si128(d, low);
  const __m128i dOdd = _mm_srli_epi16(d, 8);
  const __m128i prodEven =
      _mm_mullo_epi16(_mm_and_si128(a, low), _mm_sub_epi16(_mm_and_si128(s, low), de));
  const __m128i prodOdd =
      _mm_mullo_epi16(_mm_srli_epi16(a, 8), _mm_sub_epi16(_mm_srli_epi16(s, 8), dOdd));
  // 256 * d: the even byte shifted into the high half, the odd byte already there.
  const __m128i even = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(d, 8), de), prodEven);
  const __m128i odd = _mm_add_epi16(_mm_sub_epi16(_mm_andnot_si128(low, d), dOdd), prodOdd);
  return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_andnot_si128(low, odd));
}

// With AVX2 the pairs (a, 255 - a) and (s - 128, d - 128) are multiplied and summed by
// vpmaddubsw: a * (s - 128) + (255 - a) * (d - 128) lies in -32640..32385, so nothing saturates,
// and adding 128 * 255 gives s * a + (255 - a) * d in 0..65025 (read as unsigned).
__attribute__((target("avx2"))) inline __m256i Blend32(__m256i s, __m256i a, __m256i d) {
  const __m256i flip = _mm256_set1_epi8(char(0x80));
  const __m256i bias = _mm256_set1_epi16(128 * 255);
  const __m256i inverse = _mm256_xor_si256(a, _mm256_set1_epi8(char(0xFF)));  // 255 - a
  const __m256i sSigned = _mm256_xor_si256(s, flip);                          // s - 128
  const __m256i dSigned = _mm256_xor_si256(d, flip);                          // d - 128
  const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, inverse),
                                          _mm256_unpacklo_epi8(sSigned, dSigned));
  const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, inverse),
                                          _mm256_unpackhi_epi8(sSigned, dSigned));
  // The unpacks and the pack work within each 128-bit half, so the byte order comes out right.
  return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, bias), 8),
                             _mm256_srli_epi16(_mm256_add_epi16(hi, bias), 8));
}

inline __m128i Load16(const Byte* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(Byte* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

__attribute__((target("avx2"))) inline __m256i Load32(const Byte* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store32(Byte* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

inline __m128i BlendAt16(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t i) {
  return Blend16(Load16(Source + i), Load16(Alpha + i), Load16(Dest + i));
}

__attribute__((target("avx2"))) inline __m256i BlendAt32(Byte* Dest, const Byte* Source,
                                                         const Byte* Alpha, std::size_t i) {
  return Blend32(Load32(Source + i), Load32(Alpha + i), Load32(Dest + i));
}

// Rows shorter than one vector: through a vector-sized buffer.
void BlendShortRow(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count) {
  alignas(16) Byte s[16] = {}, a[16] = {}, d[16] = {};
  std::memcpy(s, Source, Count);
  std::memcpy(a, Alpha, Count);
  std::memcpy(d, Dest, Count);
  Store16(d, BlendAt16(d, s, a, 0));
  std::memcpy(Dest, d, Count);
}

// Rows of 16 bytes or more. The last vector, which may overlap the one before it, is computed
// from the original bytes before the loop overwrites any of them and stored last.
void BlendRow16(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count) {
  const std::size_t last = Count - 16;
  const __m128i tail = BlendAt16(Dest, Source, Alpha, last);
  for (std::size_t i = 0; i < last; i += 16) Store16(Dest + i, BlendAt16(Dest, Source, Alpha, i));
  Store16(Dest + last, tail);
}

}  // namespace

void BlendRowSse2(Byte* Dest, const Byte* Source, const Byte* Alpha, std::size_t Count) {
  if (Count >= 16) {
    BlendRow16(Dest, Source, Alpha, Count);
  } else if (Count > 0) {
    BlendShortRow(Dest, Source, Alpha, Count);
  }
}

namespace {

__attribute__((target("avx2"), always_inline)) inline void BlendRowAvx2Inline(Byte* Dest,
                                                                              const Byte* Source,
                                                                              const Byte* Alpha,
                                                                              std::size_t Count) {
  if (Count >= 32) {
    const std::size_t last = Count - 32;
    const __m256i tail = BlendAt32(Dest, Source, Alpha, last);
    for (std::size_t i = 0; i < last; i += 32) Store32(Dest + i, BlendAt32(Dest, Source, Alpha, i));
    Store32(Dest + last, tail);
  } else if (Count >= 16) {
    BlendRow16(Dest, Source, Alpha, Count);
  } else if (Count > 0) {
    BlendShortRow(Dest, Source, Alpha, Count);
  }
}

}  // namespace

__attribute__((target("avx2"))) void BlendRowAvx2(Byte* Dest, const Byte* Source, const Byte* Alpha,
                                                  std::size_t Count) {
  BlendRowAvx2Inline(Dest, Source, Alpha, Count);
}

__attribute__((target("avx2"))) void BlendBlockAvx2(const TBlendBlock& Block) {
  Byte* dest = Block.Dest;
  const Byte* source = Block.Source;
  const Byte* alpha = Block.Alpha;
  for (int r = 0; r < Block.Rows; ++r) {
    BlendRowAvx2Inline(dest, source, alpha, Block.Count);
    dest += Block.DestStride;
    source += Block.SourceStride;
    alpha += Block.AlphaStride;
  }
}

void BlendBlockSse2(const TBlendBlock& Block) {
  BlendBlockWith<BlendRowSse2>(Block);
}

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

#endif

void BlendBlockScalar(const TBlendBlock& Block) {
  BlendBlockWith<BlendRowScalar>(Block);
}
void BlendBlockPortable(const TBlendBlock& Block) {
  BlendBlockWith<BlendRowPortable>(Block);
}

TBlendRowFn BlendRow() {
#if defined(__x86_64__)
  static const TBlendRowFn best = CpuHasAvx2() ? &BlendRowAvx2 : &BlendRowSse2;
  return best;
#else
  return &BlendRowPortable;
#endif
}

TBlendBlockFn BlendBlock() {
#if defined(__x86_64__)
  static const TBlendBlockFn best = CpuHasAvx2() ? &BlendBlockAvx2 : &BlendBlockSse2;
  return best;
#else
  return &BlendBlockPortable;
#endif
}

std::vector<TBlendRowImpl> BlendRowImpls() {
  std::vector<TBlendRowImpl> impls{{"Portable", &BlendRowPortable, &BlendBlockPortable}};
#if defined(__x86_64__)
  impls.push_back({"Sse2", &BlendRowSse2, &BlendBlockSse2});
  if (CpuHasAvx2()) impls.push_back({"Avx2", &BlendRowAvx2, &BlendBlockAvx2});
#endif
  return impls;
}

}  // namespace detail

}  // namespace lyth
