#include "lyth/raster/LythFilters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// floor((a + b + c + d) / 4) per byte, exactly, without widening: with p = floor((a + b) / 2) and
// q = floor((c + d) / 2) the result is floor((p + q + carry) / 2), carry set when both halvings
// dropped a one. The rounding average (x + y + 1) >> 1 gives each floor after subtracting the low
// bit of x ^ y.
#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i Mean4(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i lowAB = _mm256_and_si256(_mm256_xor_si256(a, b), one);
  const __m256i lowCD = _mm256_and_si256(_mm256_xor_si256(c, d), one);
  const __m256i p = _mm256_sub_epi8(_mm256_avg_epu8(a, b), lowAB);
  const __m256i q = _mm256_sub_epi8(_mm256_avg_epu8(c, d), lowCD);
  const __m256i carry = _mm256_and_si256(lowAB, lowCD);
  const __m256i lowPQ = _mm256_andnot_si256(carry, _mm256_and_si256(_mm256_xor_si256(p, q), one));
  return _mm256_sub_epi8(_mm256_avg_epu8(p, q), lowPQ);
}

__attribute__((target("avx2"))) inline __m256i Load32(const Byte* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i BlurAt(const Byte* Upper, const Byte* Lower,
                                                      std::ptrdiff_t Span, std::size_t i) {
  return Mean4(Load32(Upper + i), Load32(Lower + i), Load32(Upper + i + Span),
               Load32(Lower + i + Span));
}

// Out[i] = (Upper[i] + Lower[i] + Upper[i + Span] + Lower[i + Span]) >> 2 for i < Count, Out
// overlapping neither row: 32 bytes a step, the last step overlapping the one before it.
__attribute__((target("avx2"))) void BlurInnerAvx2(Byte* Out, const Byte* Upper, const Byte* Lower,
                                                   std::ptrdiff_t Span, std::size_t Count) {
  const std::size_t last = Count - 32;
  for (std::size_t i = 0; i < last; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + i), BlurAt(Upper, Lower, Span, i));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + last), BlurAt(Upper, Lower, Span, last));
}
#endif

void BlurInnerPlain(Byte* __restrict Out, const Byte* __restrict Upper,
                    const Byte* __restrict Lower, std::ptrdiff_t Span, std::size_t Count) {
  for (std::size_t i = 0; i < Count; ++i) {
    const std::uint16_t sum =
        std::uint16_t(Upper[i] + Lower[i] + Upper[i + Span] + Lower[i + Span]);
    Out[i] = Byte(sum >> 2);
  }
}

}  // namespace

void BlurInner(Byte* Out, const Byte* Upper, const Byte* Lower, std::ptrdiff_t Span,
               std::size_t Count) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && Count >= 32) return BlurInnerAvx2(Out, Upper, Lower, Span, Count);
#endif
  BlurInnerPlain(Out, Upper, Lower, Span, Count);
}

namespace {

// A row that is its own upper or lower row (or both): written byte by byte from the left, so the
// left samples see new values and the right ones old values. Bytes [First, End) of the row, each
// sampling Left bytes before and Right bytes after it.
void BlurInPlace(Byte* Row, const Byte* Upper, const Byte* Lower, std::ptrdiff_t Left,
                 std::ptrdiff_t Right, std::ptrdiff_t First, std::ptrdiff_t End) {
  for (std::ptrdiff_t i = First; i < End; ++i)
    Row[i] = Byte((Upper[i - Left] + Lower[i - Left] + Upper[i + Right] + Lower[i + Right]) >> 2);
}

}  // namespace

void BlurPassBlock(Byte* Bits, int Width, int Height, std::ptrdiff_t Stride, int PixelBytes,
                   int Distance) {
  if (Bits == nullptr || Distance <= 0 || Width <= 0 || Height <= 0) return;
  const int d = Distance;
  const std::ptrdiff_t pb = PixelBytes;
  // Columns come in three runs: those whose left sample falls back to themselves (c < d), the
  // inner ones, and those whose right sample falls back (c >= Width - d). When the row is narrow
  // the two fallbacks meet: a column may have both.
  const int leftEnd = std::min(d, Width);         // columns 0 .. leftEnd - 1: left = c
  const int rightFirst = std::max(Width - d, 0);  // columns rightFirst .. Width - 1: right = c
  const std::ptrdiff_t span = pb * d;
  for (int r = 0; r < Height; ++r) {
    const Byte* upper = Bits + (r < d ? r : r - d) * Stride;
    const Byte* lower = Bits + (d >= Height - r ? r : r + d) * Stride;
    Byte* row = Bits + r * Stride;
    const bool ownRow = upper == row || lower == row;
    // The edge columns, each with its own fallbacks; all samples read before the pixel is written.
    auto edge = [&](int c) {
      const std::ptrdiff_t left = pb * (c < d ? c : c - d);
      const std::ptrdiff_t right = pb * (c >= Width - d ? c : c + d);
      unsigned sums[4];
      for (int k = 0; k < pb; ++k)
        sums[k] = upper[left + k] + lower[left + k] + upper[right + k] + lower[right + k];
      for (int k = 0; k < pb; ++k) row[pb * c + k] = Byte(sums[k] >> 2);
    };
    // Left edge, the columns with both samples inside, right edge: in that order, as the pass
    // goes from left to right.
    const int innerFirst = leftEnd, innerEnd = std::max(rightFirst, innerFirst);
    for (int c = 0; c < innerFirst; ++c) edge(c);
    if (innerEnd > innerFirst) {
      if (ownRow && pb == 3 && d == 1 && upper != lower) {
        // The first or the last row: the samples in the row itself are the new left and the old
        // right neighbour, the other row's are final or untouched; the recurrence of SmoothRow
        // with that row's left and right neighbours as its rows above and below.
        const Byte* other = upper == row ? lower : upper;
        SmoothRow(row, other - 3, other + 3, innerFirst, innerEnd - 1);
      } else if (ownRow) {
        BlurInPlace(row, upper, lower, span, span, pb * innerFirst, pb * innerEnd);
      } else {
        BlurInner(row + pb * innerFirst, upper + pb * (innerFirst - d),
                  lower + pb * (innerFirst - d), 2 * span, std::size_t(innerEnd - innerFirst) * pb);
      }
    }
    for (int c = innerEnd; c < Width; ++c) edge(c);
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
  if (Y2 < Y1 || X2 < X1) return;
  const TPixelView v = Bitmap->Pixels();
  for (int y = Y1; y <= Y2; ++y) {
    const Byte* above = v.Row(y - 1);
    const Byte* below = v.Row(y + 1);
    Byte* row = v.Row(y);
    detail::SmoothRow(row, above, below, X1, X2);
  }
}

namespace detail {

// Each pixel's left neighbour is the one just written, so a row is a recurrence along x. With t(x)
// the sum of the three other samples (the row above, already final; the row below and the right
// neighbour, not yet written), new(x) = (t(x) + new(x - 1)) >> 2. The sums of a run of pixels are
// worked out first, vectorised, from the old bytes, as 16-bit values. The recurrence then carries
// a pixel's three channels as 16-bit fields of one 64-bit value (a fourth field holds the next
// pixel's first sum and is masked away; a shift's spill from the field above is masked too) and
// takes four pixels a step from the same left value: new(x + 1) = (t(x + 1) + new(x)) >> 2 =
// (4 t(x + 1) + t(x) + new(x - 1)) >> 4 (nested floors of divisions combine), and so on up to
// (64 t(x + 3) + 16 t(x + 2) + 4 t(x + 1) + t(x) + new(x - 1)) >> 8, which still fits 16 bits;
// the chain of dependent operations is a quarter as long. Each run is narrowed to bytes and written
// back in one pass.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void SmoothRow(Byte* Row, const Byte* Above, const Byte* Below, int X1, int X2) {
  constexpr int kRun = 64;  // pixels
  // The fields after a shift right by 2 and by 8, the fourth cleared.
  constexpr std::uint64_t kShift2 = 0x3FFF3FFF3FFFull, kShift8 = 0x00FF00FF00FFull;
  std::uint16_t t[3 * kRun + 1];
  std::uint16_t out[3 * kRun + 1];  // one field to spare for the 64-bit stores
  auto load = [](const std::uint16_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto store = [](std::uint16_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); };
  std::uint64_t left = std::uint64_t(Row[3 * X1 - 3]) | std::uint64_t(Row[3 * X1 - 2]) << 16 |
                       std::uint64_t(Row[3 * X1 - 1]) << 32;
  for (int x0 = X1; x0 <= X2; x0 += kRun) {
    const int n = std::min(kRun, X2 - x0 + 1);
    const Byte* above = Above + 3 * x0;
    const Byte* below = Below + 3 * x0;
    const Byte* right = Row + 3 * x0 + 3;
    for (int j = 0; j < 3 * n; ++j) t[j] = std::uint16_t(above[j] + below[j] + right[j]);
    t[3 * n] = 0;
    int p = 0;
    for (; p + 3 < n; p += 4) {
      const std::uint64_t t0 = load(t + 3 * p), t1 = load(t + 3 * p + 3);
      const std::uint64_t t2 = load(t + 3 * p + 6), t3 = load(t + 3 * p + 9);
      // Numerators of new(x + k) apart from new(x - 1): at most 65025, so with it 65280.
      const std::uint64_t a1 = 4 * t1 + t0, a2 = 16 * t2 + a1, a3 = 64 * t3 + a2;
      // Only the low byte of each stored field is used: the spill from the field above needs no
      // mask there, only in the value carried on.
      store(out + 3 * p, (t0 + left) >> 2);
      store(out + 3 * p + 3, (a1 + left) >> 4);
      store(out + 3 * p + 6, (a2 + left) >> 6);
      left = ((a3 + left) >> 8) & kShift8;
      store(out + 3 * p + 9, left);
    }
    for (; p < n; ++p) {
      left = ((load(t + 3 * p) + left) >> 2) & kShift2;
      store(out + 3 * p, left);
    }
    Byte* dest = Row + 3 * x0;
    for (int j = 0; j < 3 * n; ++j) dest[j] = Byte(out[j]);
  }
}

}  // namespace detail

namespace detail {

namespace {

// Dest byte k of pixel x is the mean of bytes k of pixels 2x and 2x + 1 in both rows.
void HalveRowPlain(const Byte* Top, const Byte* Bottom, Byte* Out, int Width) {
  for (int x = 0; x < Width; ++x, Top += 6, Bottom += 6, Out += 3)
    for (int k = 0; k < 3; ++k)
      Out[k] = Byte((Top[k] + Top[k + 3] + Bottom[k] + Bottom[k + 3]) >> 2);
}

#if defined(__x86_64__)
// 24 Dest bytes (8 pixels) from 48 bytes of each Source row a step. Each 128-bit lane takes 12
// Source bytes (two pixels, b g r b g r) and shuffles them into the pairs to be summed (b b g g
// r r), which vpmaddubsw adds into words; the two rows' words are added and shifted, packed, and
// each lane's 12 results stored with a 16-byte store that the next store overlaps.
// Words of four Dest pixels' sums over one Source row: the lanes take the Source bytes at Offset
// and Offset + 24.
__attribute__((target("avx2"))) inline __m256i HalveSums(const Byte* Row, std::size_t Offset,
                                                         __m256i Pairs, __m256i Ones) {
  const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(Row + Offset + 24),
                                        reinterpret_cast<const __m128i*>(Row + Offset));
  return _mm256_maddubs_epi16(_mm256_shuffle_epi8(v, Pairs), Ones);
}

__attribute__((target("avx2"))) void HalveRowAvx2(const Byte* Top, const Byte* Bottom, Byte* Out,
                                                  int Width) {
  const __m256i pairs = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1,  //
                                         0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1);
  const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1,
                                           0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
  const __m256i ones = _mm256_set1_epi8(1);
  const std::size_t bytes = std::size_t(Width) * 3;
  std::size_t o = 0;
  // The loads reach 52 Source bytes and the stores 28 Dest bytes past the step's start.
  for (; o + 28 <= bytes; o += 24) {
    const std::size_t s = 2 * o;
    const __m256i first = _mm256_srli_epi16(
        _mm256_add_epi16(HalveSums(Top, s, pairs, ones), HalveSums(Bottom, s, pairs, ones)), 2);
    const __m256i second =
        _mm256_srli_epi16(_mm256_add_epi16(HalveSums(Top, s + 12, pairs, ones),
                                           HalveSums(Bottom, s + 12, pairs, ones)),
                          2);
    // Lane 0: pixels 0, 1 (first) and 2, 3 (second); lane 1: pixels 4, 5 and 6, 7.
    const __m256i packed = _mm256_shuffle_epi8(_mm256_packus_epi16(first, second), squeeze);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + o), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + o + 12), _mm256_extracti128_si256(packed, 1));
  }
  const int done = int(o / 3);
  HalveRowPlain(Top + 6 * done, Bottom + 6 * done, Out + 3 * done, Width - done);
}
#endif

}  // namespace

void HalveRow(const Byte* Top, const Byte* Bottom, Byte* Out, int Width) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return HalveRowAvx2(Top, Bottom, Out, Width);
#endif
  HalveRowPlain(Top, Bottom, Out, Width);
}

}  // namespace detail

namespace {

void HalveInto(TBitmap& source, TBitmap& dest) {
  const int width = source.Width() / 2;
  const int height = source.Height() / 2;
  dest.SetSize(width, height);
  if (width == 0 || height == 0) return;
  const TPixelView s = source.Pixels();
  const TPixelView d = dest.Pixels();
  for (int y = 0; y < height; ++y)
    detail::HalveRow(s.Row(2 * y), s.Row(2 * y + 1), d.Row(y), width);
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
