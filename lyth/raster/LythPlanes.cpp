#include "lyth/raster/LythPlanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "lyth/raster/LythFilters.h"

namespace lyth {

void TGreyPlane::Reset(int W, int H) {
  Width = std::max(0, W);
  Height = std::max(0, H);
  Bits.assign(std::size_t(Width) * Height, 0);
}

namespace {

// Out[x] = Top[2x] + Top[2x + 1] + Bottom[2x] + Bottom[2x + 1], truncated to 8 bits.
void CountRowPlain(const Byte* __restrict Top, const Byte* __restrict Bottom, Byte* __restrict Out,
                   int From, int Width) {
  for (int x = From; x < Width; ++x)
    Out[x] = Byte(Top[2 * x] + Top[2 * x + 1] + Bottom[2 * x] + Bottom[2 * x + 1]);
}

// Out[x] = (S[x] * Grey) >> Shift, truncated to 8 bits.
void ScaleRowPlain(const Byte* __restrict S, Byte* __restrict Out, std::size_t From,
                   std::size_t Count, unsigned Grey, int Shift) {
  for (std::size_t i = From; i < Count; ++i) Out[i] = Byte((S[i] * Grey) >> Shift);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i Load32(const Byte* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 32 counts a step: the two rows added bytewise (the sum is taken modulo 256 in the end anyway),
// neighbouring bytes added into words by vpmaddubsw, words narrowed to their low bytes.
__attribute__((target("avx2"))) void CountRowAvx2(const Byte* Top, const Byte* Bottom, Byte* Out,
                                                  int Width) {
  const __m256i ones = _mm256_set1_epi8(1), low = _mm256_set1_epi16(0xFF);
  int x = 0;
  for (; x + 32 <= Width; x += 32) {
    const __m256i a = _mm256_add_epi8(Load32(Top + 2 * x), Load32(Bottom + 2 * x));
    const __m256i b = _mm256_add_epi8(Load32(Top + 2 * x + 32), Load32(Bottom + 2 * x + 32));
    const __m256i sa = _mm256_and_si256(_mm256_maddubs_epi16(a, ones), low);
    const __m256i sb = _mm256_and_si256(_mm256_maddubs_epi16(b, ones), low);
    // Packing works per 128-bit lane: the quarters come out as a0 b0 a1 b1.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sa, sb), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + x), packed);
  }
  CountRowPlain(Top, Bottom, Out, x, Width);
}

// 32 bytes a step in 16-bit words: Grey <= 255 keeps every product inside a word, and a shift of
// 16 or more gives 0 as the plain shift of such a product does.
__attribute__((target("avx2"))) void ScaleRowAvx2(const Byte* S, Byte* Out, std::size_t Count,
                                                  unsigned Grey, int Shift) {
  const __m256i grey = _mm256_set1_epi16(short(Grey)), low = _mm256_set1_epi16(0xFF);
  const __m256i zero = _mm256_setzero_si256();
  const __m128i shift = _mm_cvtsi32_si128(Shift);
  std::size_t i = 0;
  for (; i + 32 <= Count; i += 32) {
    const __m256i v = Load32(S + i);
    const __m256i lo =
        _mm256_srl_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), grey), shift);
    const __m256i hi =
        _mm256_srl_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), grey), shift);
    const __m256i packed =
        _mm256_packus_epi16(_mm256_and_si256(lo, low), _mm256_and_si256(hi, low));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + i), packed);
  }
  ScaleRowPlain(S, Out, i, Count, Grey, Shift);
}

const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

void CountRow(const Byte* Top, const Byte* Bottom, Byte* Out, int Width) {
#if defined(__x86_64__)
  if (kAvx2) return CountRowAvx2(Top, Bottom, Out, Width);
#endif
  CountRowPlain(Top, Bottom, Out, 0, Width);
}

void ScaleRow(const Byte* S, Byte* Out, std::size_t Count, unsigned Grey, int Shift) {
#if defined(__x86_64__)
  if (kAvx2 && Grey <= 255 && Shift >= 0) return ScaleRowAvx2(S, Out, Count, Grey, Shift);
#endif
  ScaleRowPlain(S, Out, 0, Count, Grey, Shift);
}

}  // namespace

void CountBlocks(const TGreyPlane& Mask, TGreyPlane& Counts) {
  Counts.Reset(Mask.Width / 2, Mask.Height / 2);
  for (int y = 0; y < Counts.Height; ++y)
    CountRow(Mask.Row(2 * y), Mask.Row(2 * y + 1), Counts.Row(y), Counts.Width);
}

void ScalePlane(const TGreyPlane& Source, unsigned Grey, int Shift, TGreyPlane& Dest) {
  Dest.Reset(Source.Width, Source.Height);
  ScaleRow(Source.Bits.data(), Dest.Bits.data(), Source.Bits.size(), Grey, Shift);
}

namespace {

// The first non-zero byte of Row[From..To], eight bytes a step; To + 1 when all are 0.
int FirstNonZero(const Byte* Row, int From, int To) {
  int x = From;
  for (; x + 7 <= To; x += 8) {
    std::uint64_t word;
    std::memcpy(&word, Row + x, 8);
    if (word) break;
  }
  while (x <= To && Row[x] == 0) ++x;
  return x;
}

// The last non-zero byte of Row[From..To]; From - 1 when all are 0.
int LastNonZero(const Byte* Row, int From, int To) {
  int x = To;
  for (; x - 7 >= From; x -= 8) {
    std::uint64_t word;
    std::memcpy(&word, Row + x - 7, 8);
    if (word) break;
  }
  while (x >= From && Row[x] == 0) --x;
  return x;
}

}  // namespace

// The passes visit only pixels that can change: every other pixel is 0 and so are all its
// samples, so the pass would write 0 over it. Each row keeps the columns of its first and last
// non-zero byte; a row is visited over the columns of its own, the row above (already passed) and
// the row below, widened by one, and a row that samples itself (the first and the last) goes on
// to the right while it writes non-zero bytes. Once every byte is 0 the remaining passes would
// change nothing and are left out. The bytes are those of the passes over the whole plane.
// Every other row samples two other rows: its columns between the edges are the vectorised rows
// of the whole-plane pass, and its new first and last non-zero bytes are looked for afterwards.
void BlurPlane(TGreyPlane& Plane, int Times) {
  const int W = Plane.Width, H = Plane.Height;
  if (Times < 1 || W == 0 || H == 0) return;
  constexpr int kNone = std::numeric_limits<int>::max();
  std::vector<int> first(std::size_t(H), kNone), last(std::size_t(H), -1);
  int top = kNone, bottom = -1;  // the rows that hold non-zero bytes
  for (int y = 0; y < H; ++y) {
    const Byte* row = Plane.Row(y);
    const int f = FirstNonZero(row, 0, W - 1);
    if (f == W) continue;
    first[std::size_t(y)] = f;
    last[std::size_t(y)] = LastNonZero(row, f, W - 1);
    top = std::min(top, y);
    bottom = y;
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
      int written0 = kNone, written1 = -1;
      if (up == r || down == r) {
        // Its own left neighbour is read as written: the row goes on while it writes non-zero.
        for (int c = std::max(0, from - 1); c < W; ++c) {
          if (c > to + 1 && out[c - 1] == 0) break;
          const int left = c > 0 ? c - 1 : c, right = c + 1 < W ? c + 1 : c;
          const Byte v =
              Byte((unsigned(upper[left]) + lower[left] + upper[right] + lower[right]) >> 2);
          out[c] = v;
          if (v) {
            written0 = std::min(written0, c);
            written1 = c;
          }
        }
      } else {
        const int c0 = std::max(0, from - 1), c1 = std::min(W - 1, to + 1);
        const auto edge = [&](int c) {
          const int left = c > 0 ? c - 1 : c, right = c + 1 < W ? c + 1 : c;
          out[c] = Byte((unsigned(upper[left]) + lower[left] + upper[right] + lower[right]) >> 2);
        };
        const int i0 = std::max(c0, 1), i1 = std::min(c1, W - 2);
        if (c0 == 0) edge(0);
        if (i1 >= i0)
          detail::BlurInner(out + i0, upper + i0 - 1, lower + i0 - 1, 2, std::size_t(i1 - i0 + 1));
        if (c1 == W - 1 && W > 1) edge(W - 1);
        const int f = FirstNonZero(out, c0, c1);
        if (f <= c1) {
          written0 = f;
          written1 = LastNonZero(out, f, c1);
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
      ScaleRow(s, row.data(), std::size_t(W), Grey, Shift);
      s = row.data();
    }
    detail::ExpandGrey(s, Map.ScanLine(y), std::size_t(W));
  }
}

}  // namespace lyth
