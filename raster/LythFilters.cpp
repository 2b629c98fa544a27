#include "raster/LythFilters.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lyth {

void BlurBitmap(TBitmap* Bitmap, int Times) {
  for (int i = 0; i < Times; ++i) BlurPass(Bitmap, 1);
}

namespace detail {

namespace {

// The pixels of an inner row whose upper and lower rows are other rows: nothing it writes is read
// again within the row, so the compiler may vectorise the loop.
void BlurInner(Byte* __restrict Out, const Byte* __restrict Upper, const Byte* __restrict Lower,
               std::ptrdiff_t Span, std::size_t Count) {
  for (std::size_t i = 0; i < Count; ++i) {
    const unsigned sum = unsigned(Upper[i]) + Lower[i] + Upper[i + Span] + Lower[i + Span];
    Out[i] = Byte(sum >> 2);
  }
}

}  // namespace

void BlurPassBlock(Byte* Bits, int Width, int Height, std::ptrdiff_t Stride, int PixelBytes,
                   int Distance) {
  if (Bits == nullptr || Distance <= 0 || Width <= 0 || Height <= 0) return;
  const int d = Distance;
  const int pb = PixelBytes;
  // Columns whose left and right neighbours lie inside the row: d .. Width - d - 1.
  const int innerFirst = d, innerEnd = std::max(d, Width - d);
  for (int r = 0; r < Height; ++r) {
    const Byte* upper = Bits + (r < d ? r : r - d) * Stride;
    const Byte* lower = Bits + (d >= Height - r ? r : r + d) * Stride;
    Byte* row = Bits + r * Stride;
    auto pixel = [&](int c) {
      const int left = pb * (c < d ? c : c - d);
      const int right = pb * (d >= Width - c ? c : c + d);
      // The upper or lower row may be this very row, so all samples are read first.
      unsigned sums[4];
      for (int k = 0; k < pb; ++k)
        sums[k] = upper[left + k] + lower[left + k] + upper[right + k] + lower[right + k];
      for (int k = 0; k < pb; ++k) row[pb * c + k] = Byte(sums[k] >> 2);
    };
    if (upper != row && lower != row) {
      for (int c = 0; c < std::min(innerFirst, Width); ++c) pixel(c);
      if (innerEnd > innerFirst)
        BlurInner(row + pb * innerFirst, upper, lower, std::ptrdiff_t(2) * d * pb,
                  std::size_t(innerEnd - innerFirst) * pb);
      for (int c = std::max(innerEnd, innerFirst); c < Width; ++c) pixel(c);
    } else {
      for (int c = 0; c < Width; ++c) pixel(c);
    }
  }
}

namespace {

void ExpandGreyScalar(const Byte* Source, Byte* Dest, std::size_t Count) {
  for (std::size_t i = 0; i < Count; ++i, Dest += 3) Dest[0] = Dest[1] = Dest[2] = Source[i];
}

#if defined(__x86_64__)
// Sixteen grey bytes become 48 bytes of pixels through three byte shuffles.
__attribute__((target("ssse3"))) void ExpandGreySsse3(const Byte* Source, Byte* Dest,
                                                      std::size_t Count) {
  const __m128i m0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i m1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i m2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  std::size_t i = 0;
  for (; i + 16 <= Count; i += 16, Dest += 48) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest), _mm_shuffle_epi8(v, m0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest + 16), _mm_shuffle_epi8(v, m1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest + 32), _mm_shuffle_epi8(v, m2));
  }
  ExpandGreyScalar(Source + i, Dest, Count - i);
}
#endif

}  // namespace

void ExpandGrey(const Byte* Source, Byte* Dest, std::size_t Count) {
#if defined(__x86_64__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return ExpandGreySsse3(Source, Dest, Count);
#endif
  ExpandGreyScalar(Source, Dest, Count);
}

}  // namespace detail

void BlurPass(TBitmap* Bitmap, int Distance) {
  if (Bitmap == nullptr || Distance <= 0 || Bitmap->Empty()) return;
  const TPixelView v = Bitmap->Pixels();
  detail::BlurPassBlock(v.Bits, v.Width, v.Height, v.Stride, v.PixelBytes, Distance);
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
