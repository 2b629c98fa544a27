// Map blending, opacity conversion, fills, screen grabs and the raster filters, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "lyth/platform/graphics/Gdi.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth {
namespace detail {
// Test names and failure messages show the implementation by name.
void PrintTo(const TBlendRowImpl& impl, std::ostream* os) {
  *os << impl.Name;
}
}  // namespace detail

// Positions print as "x,y" in failure messages and test listings.
void PrintTo(const TPoint& p, std::ostream* os) {
  *os << p.X << "," << p.Y;
}

namespace {

using ByteFn = std::function<Byte(int x, int y, int k)>;
using Grid = std::vector<std::vector<int>>;  // rows of one channel

// The function is called row by row, from left to right, and for k = 0, 1, 2 (blue, green, red). A
// function that draws random numbers depends on this order. Rows are written as three bytes a
// pixel, the layout a new bitmap has here.
std::unique_ptr<TBitmap> MakeBitmap(int width, int height, const ByteFn& fn) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    Byte* row = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) row[3 * x + k] = fn(x, y, k);
  }
  return bitmap;
}

// Equal bytes in all channels let a test check one channel, or one expected value, for the whole
// pixel. Zero sizes are allowed and give an empty map.
std::unique_ptr<TBitmap> Uniform(int width, int height, Byte value) {
  return MakeBitmap(width, height, [=](int, int, int) { return value; });
}

// A bitmap holding `grid` in channel k and zero in the other two.
std::unique_ptr<TBitmap> FromGrid(const Grid& grid, int k) {
  // The width comes from the first row, so the grid needs at least one row, and all its rows must
  // be equally long.
  return MakeBitmap(int(grid[0].size()), int(grid.size()),
                    [&](int x, int y, int c) { return Byte(c == k ? grid[y][x] : 0); });
}

// The inverse of FromGrid for 24-bit bitmaps. A bitmap 0 wide and 2 high gives two empty rows, and
// one of height 0 gives no rows, which is how the halving test writes such results.
Grid Channel(const TBitmap& bitmap, int k) {
  Grid grid(bitmap.Height(), std::vector<int>(bitmap.Width()));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) grid[y][x] = bitmap.ScanLine(y)[3 * x + k];
  return grid;
}

// Joins the rows without their padding, at three bytes a pixel. Bitmaps of another pixel format
// must be converted, or read beforehand, for the result to mean anything.
std::vector<Byte> AllBytes(const TBitmap& bitmap) {
  std::vector<Byte> bytes;
  for (int y = 0; y < bitmap.Height(); ++y)
    bytes.insert(bytes.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + 3 * bitmap.Width());
  return bytes;
}

// The expected value of one blended byte. With s = 200, a = 128, d = 100 the sum is 25600 + 12700
// = 38300, and shifting by 8 gives 149. The largest sum, 255 * 255 = 65025, gives 254, so the cast
// never loses bits.
Byte Blend(int s, int a, int d) {
  return Byte((s * a + (255 - a) * d) >> 8);
}

// ---------------------------------------------------------------------------------------------
// Opacity

TEST(Opacity, PercentToByteAndGrey) {
  // Percentages are scaled to 255 and truncated: 25 gives 63.75 and so 63, 50 gives 127.5 and so
  // 127.
  const struct {
    int percent;
    int byte;
  } cases[] = {{0, 0}, {25, 63}, {35, 89}, {50, 127}, {75, 191}, {100, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(PercentToByte(TOpacity(c.percent)), c.byte);
    const TColor grey = OpacityToGray(TOpacity(c.percent));
    // Multiplying by 0x010101 repeats the byte in all three channels, so 63 (0x3F) becomes
    // 0x3F3F3F.
    EXPECT_EQ(grey, c.byte * 0x010101);
    EXPECT_EQ(GetRValue(grey), c.byte);
    EXPECT_EQ(GetGValue(grey), c.byte);
    EXPECT_EQ(GetBValue(grey), c.byte);
  }
}

// ---------------------------------------------------------------------------------------------
// BlendMaps

TEST(BlendMaps, ByteValues) {
  const struct {
    int s, a, d, expected;
  } cases[] = {
      {200, 128, 100, 149},                                      // divisor 256, truncating
      {255, 255, 0, 254},   {255, 255, 200, 254},                // full alpha never reaches 255
      {0, 255, 77, 0},      {0, 255, 255, 0},                    //
      {123, 0, 255, 254},   {123, 0, 100, 99},    {9, 0, 0, 0},  // alpha 0 still darkens
  };
  // The darkening at alpha 0 comes from dividing by 256 while the weights add up to 255: 255 * 100
  // = 25500 shifted by 8 is 99, not 100.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "s=" << c.s << " a=" << c.a << " d=" << c.d);
    auto source = Uniform(1, 1, Byte(c.s));
    auto alpha = Uniform(1, 1, Byte(c.a));
    auto canvas = Uniform(1, 1, Byte(c.d));
    BlendMaps(source.get(), 0, 0, 1, 1, alpha.get(), 0, 0, canvas->Canvas(), 0, 0);
    EXPECT_EQ(AllBytes(*canvas), std::vector<Byte>(3, Byte(c.expected)));
  }
}

TEST(BlendMaps, EachChannelUsesItsOwnAlphaByte) {
  // Only the first channel has full alpha: 200 * 255 = 51000 gives 199. The others keep the
  // canvas, one level darker: 255 * 20 gives 19 and 255 * 30 gives 29. A blend that used one alpha
  // for the whole pixel would fail here.
  const Byte s[3] = {200, 100, 50}, a[3] = {255, 0, 0}, d[3] = {10, 20, 30};
  auto source = MakeBitmap(1, 1, [&](int, int, int k) { return s[k]; });
  auto alpha = MakeBitmap(1, 1, [&](int, int, int k) { return a[k]; });
  auto canvas = MakeBitmap(1, 1, [&](int, int, int k) { return d[k]; });
  BlendMaps(source.get(), 0, 0, 1, 1, alpha.get(), 0, 0, canvas->Canvas(), 0, 0);
  EXPECT_EQ(AllBytes(*canvas), (std::vector<Byte>{199, 19, 29}));
}

// Maps whose pixels are shared with other bitmaps (a picture decoded once for many controls) are
// only read: the blend leaves them shared, and its bytes are those of maps of their own.
TEST(BlendMaps, SharedMapsStaySharedAndBlendAsTheirOwn) {
  auto picture = MakeBitmap(4, 3, [](int x, int y, int k) { return Byte(x * 50 + y * 20 + k); });
  auto grey = MakeBitmap(4, 3, [](int x, int y, int k) { return Byte(255 - x * 40 - y * 9 - k); });
  // Both maps share the pixels of the pictures they are assigned from, while the reference blend
  // below uses the pictures directly.
  TBitmap source, alpha;
  source.AssignShared(*picture);
  alpha.AssignShared(*grey);
  auto canvas = Uniform(4, 3, 77);
  auto reference = Uniform(4, 3, 77);
  BlendMaps(&source, 0, 0, 4, 3, &alpha, 0, 0, canvas->Canvas(), 0, 0);
  BlendMaps(picture.get(), 0, 0, 4, 3, grey.get(), 0, 0, reference->Canvas(), 0, 0);
  EXPECT_EQ(AllBytes(*canvas), AllBytes(*reference));
  // Equal row addresses show that the pixels are still shared. They are read through const access,
  // so that asking for an address is not itself a request to write.
  EXPECT_EQ(std::as_const(source).ScanLine(0), std::as_const(*picture).ScanLine(0));
  EXPECT_EQ(std::as_const(alpha).ScanLine(0), std::as_const(*grey).ScanLine(0));
}

TEST(BlendMaps, EmptyRegionOrMissingObjectChangesNothing) {
  auto source = Uniform(4, 4, 200);
  auto alpha = Uniform(4, 4, 128);
  auto canvas = Uniform(4, 4, 100);
  // Each of the four calls below lacks one thing: width, height, colour map or grey map. One
  // comparison after them covers all.
  const auto before = AllBytes(*canvas);
  BlendMaps(source.get(), 0, 0, 0, 4, alpha.get(), 0, 0, canvas->Canvas(), 0, 0);
  BlendMaps(source.get(), 0, 0, 4, 0, alpha.get(), 0, 0, canvas->Canvas(), 0, 0);
  BlendMaps(nullptr, 0, 0, 4, 4, alpha.get(), 0, 0, canvas->Canvas(), 0, 0);
  BlendMaps(source.get(), 0, 0, 4, 4, nullptr, 0, 0, canvas->Canvas(), 0, 0);
  EXPECT_EQ(AllBytes(*canvas), before);

  // Without a canvas the maps are not even converted.
  source->SetPixelFormat(pf32bit);
  // The maps are put in another format first, so that a conversion made before the check for the
  // canvas would show.
  alpha->SetPixelFormat(pf32bit);
  BlendMaps(source.get(), 0, 0, 4, 4, alpha.get(), 0, 0, nullptr, 0, 0);
  EXPECT_EQ(source->PixelFormat(), pf32bit);
  EXPECT_EQ(alpha->PixelFormat(), pf32bit);
}

TEST(BlendMaps, ConvertsOtherFormatsTo24Bit) {
  auto source = MakeBitmap(3, 2, [](int x, int y, int k) { return Byte(40 * x + 70 * y + k); });
  auto alpha = Uniform(3, 2, 255);  // white survives the 8-bit palette exactly
  auto canvas = Uniform(3, 2, 10);
  // Taken while the map is still 24-bit, since AllBytes reads three bytes a pixel. After the blend
  // it also proves that the trip through 32 bits lost nothing.
  const auto sourceBytes = AllBytes(*source);
  source->SetPixelFormat(pf32bit);
  alpha->SetPixelFormat(pf8bit);
  BlendMaps(source.get(), 0, 0, 3, 2, alpha.get(), 0, 0, canvas->Canvas(), 0, 0);
  EXPECT_EQ(source->PixelFormat(), pf24bit);
  EXPECT_EQ(alpha->PixelFormat(), pf24bit);
  EXPECT_EQ(AllBytes(*source), sourceBytes);
  std::vector<Byte> expected;
  // At alpha 255 nothing of the canvas is left and each byte is s * 255 >> 8: a source byte of 152
  // gives 151.
  for (Byte s : sourceBytes) expected.push_back(Blend(s, 255, 10));
  EXPECT_EQ(AllBytes(*canvas), expected);
}

TEST(BlendMaps, RegionPastTheMapsIsBlendedOnlyInsideThem) {
  // The blended width is the least of 4, 3 and 5, and the height the least of 3, 4 and 2. That
  // leaves 3 x 2 pixels, which at (1, 1) cover columns 1 to 3 and rows 1 to 2.
  auto source = Uniform(3, 4, 200);  // the region is 4 x 3 at (0, 0) in both maps
  auto alpha = Uniform(5, 2, 128);
  auto canvas = Uniform(6, 6, 100);
  BlendMaps(source.get(), 0, 0, 4, 3, alpha.get(), 0, 0, canvas->Canvas(), 1, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool blended = x >= 1 && x < 4 && y >= 1 && y < 3;
      ASSERT_EQ(canvas->ScanLine(y)[3 * x], blended ? 149 : 100) << x << "," << y;
    }
}

// Blends a 5 x 4 region taken from offsets inside larger maps onto a 9 x 7 canvas at (X, Y) and
// checks every canvas byte: blended where the region covers the canvas, untouched elsewhere.
class BlendMapsPlacement : public testing::TestWithParam<TPoint> {};

TEST_P(BlendMapsPlacement, ClipsToTheCanvasAndTouchesNothingElse) {
  // The offsets into the two maps differ, so mixing them up changes the result. The colour map
  // continues past the region, while the grey map ends exactly at its edge.
  constexpr int kW = 5, kH = 4, kSX = 2, kSY = 1, kAX = 1, kAY = 3;
  auto sourceByte = [](int x, int y, int k) { return Byte(31 * x + 17 * y + 5 * k + 3); };
  auto alphaByte = [](int x, int y, int k) { return Byte(53 * x + 29 * y + 81 * k + 7); };
  auto canvasByte = [](int x, int y, int k) { return Byte(11 * x + 37 * y + 101 * k + 1); };
  auto source = MakeBitmap(kSX + kW + 1, kSY + kH + 2, sourceByte);
  auto alpha = MakeBitmap(kAX + kW, kAY + kH, alphaByte);
  auto canvas = MakeBitmap(9, 7, canvasByte);
  const TPoint at = GetParam();

  BlendMaps(source.get(), kSX, kSY, kW, kH, alpha.get(), kAX, kAY, canvas->Canvas(), at.X, at.Y);

  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      for (int k = 0; k < 3; ++k) {
        // The positions reach INT_MIN and INT_MAX, where a difference of two ints would overflow:
        // 0 - INT_MIN is already one more than an int can hold.
        const long long i = (long long)x - at.X, j = (long long)y - at.Y;
        const bool covered = i >= 0 && i < kW && j >= 0 && j < kH;
        const int d = canvasByte(x, y, k);
        // The maps are read only where the region covers the pixel, so i and j are small here and
        // fit an int again.
        const int expected = covered ? Blend(sourceByte(kSX + int(i), kSY + int(j), k),
                                             alphaByte(kAX + int(i), kAY + int(j), k), d)
                                     : d;
        ASSERT_EQ(canvas->ScanLine(y)[3 * x + k], expected)
            << "x=" << x << " y=" << y << " k=" << k;
      }
}

// The regions at x = -5, x = 9 and y = 7 only touch the 9 x 7 canvas from outside and must change
// nothing. The far ones check that clipping doesn't overflow.
INSTANTIATE_TEST_SUITE_P(Positions, BlendMapsPlacement,
                         testing::Values(TPoint{2, 1}, TPoint{0, 0}, TPoint{4, 3},  // inside
                                         TPoint{-2, -1}, TPoint{-4, 5}, TPoint{7, -3},
                                         TPoint{6, 5},  // partly outside
                                         TPoint{-5, 0}, TPoint{9, 0}, TPoint{0, 7},
                                         TPoint{1000, 1000}, TPoint{-100000, -3},
                                         TPoint{INT_MIN, INT_MIN}, TPoint{INT_MAX, INT_MAX}),
                         [](const testing::TestParamInfo<TPoint>& info) {
                           // "x2_y1", "xm4_y5": names are letters, digits and underscores.
                           auto axis = [](const char* name, int v) {
                             // Widened before the sign is changed, because INT_MIN has no positive
                             // counterpart in an int.
                             const long long a = v;
                             std::string s(name);
                             if (a < 0) s += 'm';
                             s += std::to_string(a < 0 ? -a : a);
                             return s;
                           };
                           return axis("x", info.param.X) + "_" + axis("y", info.param.Y);
                         });

// The routine as its steps are written: a temporary, a copy of the canvas region into it, the
// scalar blend where the region lies inside both maps, and the copy back.
void BlendMapsWrittenSteps(TBitmap* Source, Word SourceX, Word SourceY, Word Width, Word Height,
                           TBitmap* Alpha, Word AlphaX, Word AlphaY, TCanvas* Canvas, int X,
                           int Y) {
  // Returns before the formats are changed, so a missing object leaves the maps in the format they
  // had.
  if (Source == nullptr || Alpha == nullptr || Canvas == nullptr) return;
  TBitmap temp;
  temp.SetSize(Width, Height);
  Source->SetPixelFormat(pf24bit);
  Alpha->SetPixelFormat(pf24bit);
  // The canvas is copied before any pixel is blended, and until the final copy only the temporary
  // is written. So if the canvas lies over one of the maps, every read still finds the map's
  // original bytes.
  BitBlt(temp.DeviceContext(), 0, 0, Width, Height, Canvas->Handle(), X, Y, SRCCOPY);
  for (int r = 0; r < Height; ++r)
    for (int i = 0; i < Width; ++i) {
      // A pixel outside either map keeps the canvas bytes just copied, and the final copy puts
      // them back unchanged.
      if (SourceX + i >= Source->Width() || SourceY + r >= Source->Height() ||
          AlphaX + i >= Alpha->Width() || AlphaY + r >= Alpha->Height())
        continue;
      const Byte* s = Source->ScanLine(SourceY + r) + 3 * (SourceX + i);
      const Byte* a = Alpha->ScanLine(AlphaY + r) + 3 * (AlphaX + i);
      Byte* d = temp.ScanLine(r) + 3 * i;
      detail::BlendRowScalar(d, s, a, 3);
    }
  // Copies the whole region, including the pixels skipped above. The change reported to the canvas
  // therefore covers the region as clipped, not just the blended part, and BlendMaps has to report
  // the same.
  BitBlt(Canvas->Handle(), X, Y, Width, Height, temp.DeviceContext(), 0, 0, SRCCOPY);
}

TEST(BlendMaps, EveryByteTripleMatchesTheReference) {
  // Byte j of the region has d = j % 256 and a = (j / 256 + d) % 256: every (a, d) pair once.
  constexpr int kW = 256, kH = 86;
  // The index j of a byte within the region. 86 rows of 768 bytes make 66048, the fewest whole
  // rows that hold all 65536 pairs; the last 512 bytes repeat the first pairs.
  auto byteAt = [](int x, int y, int k) { return std::size_t(y) * 3 * kW + 3 * x + k; };
  auto alpha = MakeBitmap(kW, kH, [&](int x, int y, int k) {
    const std::size_t j = byteAt(x, y, k);
    // Byte 257, for example, has d = 1 and a = 1 + 1 = 2. Adding j makes alpha differ from one
    // byte to the next, which a row of constant alpha wouldn't test.
    return Byte((j >> 8) + j);
  });
  for (int s = 0; s < 256; ++s) {
    auto source = Uniform(kW, kH, Byte(s));
    // The blend overwrites its canvas, so both canvases are filled again for each source value.
    auto canvas = MakeBitmap(kW, kH, [&](int x, int y, int k) { return Byte(byteAt(x, y, k)); });
    auto expected = MakeBitmap(kW, kH, [&](int x, int y, int k) { return Byte(byteAt(x, y, k)); });
    BlendMaps(source.get(), 0, 0, kW, kH, alpha.get(), 0, 0, canvas->Canvas(), 0, 0);
    BlendMapsWrittenSteps(source.get(), 0, 0, kW, kH, alpha.get(), 0, 0, expected->Canvas(), 0, 0);
    ASSERT_EQ(AllBytes(*canvas), AllBytes(*expected)) << "s=" << s;
  }
}

// A canvas over pixels in memory that records what it was told had changed.
class TRecordingDC : public TMemoryDC {
 public:
  using TMemoryDC::TMemoryDC;
  // Kept in order and not merged, so that two runs can be compared report by report.
  void Changed(const TRect& area) override { changes.push_back(area); }
  // When false, the canvas may not be read through its pixels and the blend has to ask Read for
  // them, as with a screen.
  bool ReadsOwnSurface() override { return ownSurface; }
  void Read(const TRect& area, const TPixelView& dst) override {
    ++reads;
    TMemoryDC::Read(area, dst);
  }
  std::vector<TRect> changes;
  // Set by the case after construction; true means that the pixels in memory can be used directly.
  bool ownSurface = true;
  int reads = 0;
};

// Where the canvas of a random case draws.
enum class TCanvasKind {
  Bitmap,       // a bitmap of its own
  Memory,       // pixels in memory with an origin and a clip
  Screenlike,   // the same, read through Read rather than its pixels
  Memory32,     // four bytes a pixel
  OverSource,   // the colour map's own pixels, at some row and column
  OverAlpha,    // the grey map's own pixels
  SourceCanvas  // the colour map's canvas
};

// One random case, built twice from the same seed: once for BlendMaps, once for the reference.
struct TRandomCase {
  // All values come from one generator in a fixed order, so two cases with the same seed start out
  // identical. Adding or moving a draw changes every later value of every case. The canvas pointer
  // and the view refer to the case's own members, so a case has to stay where it was built.
  explicit TRandomCase(std::uint32_t seed) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto fill = [&](TBitmap& b) {
      for (int y = 0; y < b.Height(); ++y)
        for (int i = 0; i < 3 * b.Width(); ++i) b.ScanLine(y)[i] = Byte(random());
    };
    // The range covers the seven kinds of the enumeration and has to grow with it. The kind is
    // drawn first because the choice of maps below depends on it.
    kind = TCanvasKind(pick(0, 6));
    source.SetSize(pick(1, 40), pick(1, 30));
    fill(source);
    // In about a tenth of the cases the colour map serves as the grey map too. This is left out
    // when the canvas lies over the grey map, which would then not be the map in use.
    sameMaps = kind != TCanvasKind::OverAlpha && pick(0, 9) == 0;
    alpha.SetSize(pick(1, 40), pick(1, 30));
    fill(alpha);
    // About one in ten widths, and as many heights, is zero. The others go up to 45, more than the
    // widest map, so that regions also run past their maps.
    width = Word(pick(0, 9) == 0 ? 0 : pick(1, 45));
    height = Word(pick(0, 9) == 0 ? 0 : pick(1, 35));
    // An offset may equal the map's width or height, in which case no pixel of the region lies
    // inside the map.
    sourceX = Word(pick(0, source.Width()));
    sourceY = Word(pick(0, source.Height()));
    alphaX = Word(pick(0, alpha.Width()));
    alphaY = Word(pick(0, alpha.Height()));
    const int cw = pick(1, 50), ch = pick(1, 40);
    // Runs from wholly left of the canvas to wholly right of it. A region 10 wide on a canvas 20
    // wide is placed from -14 to 24. The width is promoted to int before the minus, so the lower
    // bound is really negative.
    x = pick(-width - 4, cw + 4);
    y = pick(-height - 4, ch + 4);
    // Two kinds return with a bitmap's own canvas and no recording device; the others set a view,
    // and the device is built on it below.
    switch (kind) {
      case TCanvasKind::Bitmap:
        canvasBitmap.SetSize(cw, ch);
        fill(canvasBitmap);
        canvas = canvasBitmap.Canvas();
        return;
      case TCanvasKind::SourceCanvas:
        canvas = source.Canvas();
        return;
      case TCanvasKind::OverSource:
      case TCanvasKind::OverAlpha: {
        TBitmap& map = kind == TCanvasKind::OverSource ? source : alpha;
        const TPixelView all = map.Pixels();
        const int left = pick(0, all.Width - 1), top = pick(0, all.Height - 1);
        // The view starts inside the map and runs to its right and bottom edges with the map's own
        // stride. In a map 40 wide, left = 10 leaves 30 columns. The map must keep its storage
        // from here on, since the device points into it.
        view = {all.At(left, top), all.Width - left, all.Height - top, all.Stride, 3};
        break;
      }
      default: {
        const int bytes = kind == TCanvasKind::Memory32 ? 4 : 3;
        memory.resize(std::size_t(cw) * ch * bytes);
        for (Byte& b : memory) b = Byte(random());
        view = {memory.data(), cw, ch, std::ptrdiff_t(cw) * bytes, bytes};
      }
    }
    dc = std::make_unique<TRecordingDC>(view);
    dc->ownSurface = kind != TCanvasKind::Screenlike;
    // Shifts the drawing coordinates against the pixels, in either direction, so that a blend that
    // forgets the origin lands in the wrong place.
    dc->Origin = {pick(-6, 6), pick(-6, 6)};
    if (pick(0, 2) == 0) {
      // A third of the cases get a clip. It may reach past the view on any side, or be empty when
      // the second edge equals the first.
      const int l = pick(-5, view.Width), t = pick(-5, view.Height);
      dc->SetClipRect({l, t, pick(l, view.Width + 5), pick(t, view.Height + 5)});
    }
    canvasObject = std::make_unique<TCanvas>(dc.get());
    canvas = canvasObject.get();
  }

  void Run(bool reference) {
    // With shared maps the same bitmap is passed twice, but the grey offsets remain those drawn
    // for the other map, so they may lie outside this one.
    TBitmap* alphaMap = sameMaps ? &source : &alpha;
    (reference ? BlendMapsWrittenSteps : BlendMaps)(&source, sourceX, sourceY, width, height,
                                                    alphaMap, alphaX, alphaY, canvas, x, y);
  }

  TCanvasKind kind;
  TBitmap source, alpha, canvasBitmap;
  bool sameMaps = false;
  Word width, height, sourceX, sourceY, alphaX, alphaY;
  int x, y;
  // Holds the canvas pixels of the three kinds that draw to memory; empty for the others, where
  // comparing it is trivially equal.
  std::vector<Byte> memory;
  TPixelView view;
  // Declared before the canvas object that uses it, so it is destroyed after it.
  std::unique_ptr<TRecordingDC> dc;
  std::unique_ptr<TCanvas> canvasObject;
  // Owns nothing: it points to the canvas of one of the bitmaps or to canvasObject.
  TCanvas* canvas = nullptr;
};

// Every byte of both maps, of the canvas and of the memory around them, and the changed rectangles
// reported to the canvas, are the reference's; Blended counts the cases that reached the canvas.
void ExpectSameOutcome(const TRandomCase& Ours, const TRandomCase& Reference, int& Blended) {
  // A failed assertion in this helper only returns from the helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop their loops. Where the canvas lies over a map, comparing the
  // maps compares the canvas as well.
  ASSERT_EQ(AllBytes(Ours.source), AllBytes(Reference.source));
  ASSERT_EQ(AllBytes(Ours.alpha), AllBytes(Reference.alpha));
  ASSERT_EQ(AllBytes(Ours.canvasBitmap), AllBytes(Reference.canvasBitmap));
  ASSERT_EQ(Ours.memory, Reference.memory);
  if (Ours.dc) {
    ASSERT_EQ(Ours.dc->changes, Reference.dc->changes);
    // Adds one when at least one change was reported. Cases on a bitmap's own canvas have no
    // recording device and are not counted.
    Blended += !Ours.dc->changes.empty();
  }
}

TEST(BlendMaps, RandomRegionsOffsetsClipsAndSharedStorageMatchTheWrittenSteps) {
  int blended = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    // Two separate objects, because a run changes the canvas and sometimes a map.
    TRandomCase ours(seed), reference(seed);
    ours.Run(false);
    reference.Run(true);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " kind " << int(ours.kind));
    ASSERT_NO_FATAL_FAILURE(ExpectSameOutcome(ours, reference, blended));
  }
  EXPECT_GT(blended, 500);  // the cases reach the canvas often enough to mean something
}

// One colour through a grey map is the written steps with a picture of that colour the size of
// the map, on every kind of canvas the random cases make (the colour map serves as a canvas only).
TEST(BlendColour, RandomRegionsOffsetsAndClipsMatchTheWrittenStepsWithAPictureOfTheColour) {
  // System colours have to be resolved to real ones in the blend just as FillBitmap resolves them
  // for the picture.
  const TColor systemColours[] = {clBtnFace, clActiveCaption, clWindowText};
  int blended = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    TRandomCase ours(seed), reference(seed);
    // Every seventh seed takes a system colour: 7 gives 7 % 3 = 1, the active caption. Other seeds
    // spread over the channels by wrapping to a byte: seed 8 gives 296, 808 and 104, that is
    // RGB(40, 40, 104).
    const TColor colour = seed % 7 == 0 ? systemColours[seed % 3]
                                        : RGB(Byte(seed * 37), Byte(seed * 101), Byte(seed * 13));
    TBitmap* alphaMap = ours.sameMaps ? &ours.source : &ours.alpha;
    BlendColour(colour, ours.width, ours.height, alphaMap, ours.alphaX, ours.alphaY, ours.canvas,
                ours.x, ours.y);
    TBitmap* referenceAlpha = reference.sameMaps ? &reference.source : &reference.alpha;
    TBitmap picture;
    // The picture has the size of the grey map and is read at the grey map's offsets, so its edges
    // never cut off more than the map's own do.
    picture.SetSize(referenceAlpha->Width(), referenceAlpha->Height());
    FillBitmap(&picture, colour);
    BlendMapsWrittenSteps(&picture, reference.alphaX, reference.alphaY, reference.width,
                          reference.height, referenceAlpha, reference.alphaX, reference.alphaY,
                          reference.canvas, reference.x, reference.y);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " kind " << int(ours.kind));
    ASSERT_NO_FATAL_FAILURE(ExpectSameOutcome(ours, reference, blended));
  }
  EXPECT_GT(blended, 500);
  // Nothing to blend through, or nowhere to blend: nothing happens.
  auto canvas = Uniform(4, 4, 9);
  // A map without pixels is a separate case from a missing one: there is an object, but no pixel
  // to blend through.
  auto empty = Uniform(0, 0, 0);
  BlendColour(clWhite, 4, 4, nullptr, 0, 0, canvas->Canvas(), 0, 0);
  BlendColour(clWhite, 4, 4, empty.get(), 0, 0, canvas->Canvas(), 0, 0);
  BlendColour(clWhite, 4, 4, canvas.get(), 0, 0, nullptr, 0, 0);
  EXPECT_EQ(AllBytes(*canvas), AllBytes(*Uniform(4, 4, 9)));
}

// The canvas shares its pixels with the grey map, placed so that each blended pixel lies where a
// later pixel's coverage is read (below, to the right, or both): the blend must read the map as
// it was, as the written steps do through their temporary, not the bytes it has just written.
TEST(BlendMaps, ACanvasOverTheGreyMapReadsTheMapAsItWas) {
  // Both lambdas below build a new map at every call, so the two runs start from equal maps and
  // the originals can be made again for the final checks.
  constexpr int kW = 37, kH = 9;
  auto colours = [] {
    return MakeBitmap(kW, kH, [](int x, int y, int k) { return Byte(x * 41 + y * 7 + k * 90); });
  };
  auto grey = [] {
    return MakeBitmap(kW, kH, [](int x, int y, int k) { return Byte(x * 13 + y * 29 + k * 50); });
  };
  struct Case {
    const char* name;
    bool ownCanvas;  // the map's own canvas, else a canvas over its pixels from (1, 1) on
    int x, y;
    Word alphaX, alphaY;
  };
  const Case cases[] = {
      {"oneRowDown", true, 0, 1, 0, 0},
      {"oneColumnRight", true, 1, 0, 0, 0},
      {"diagonal", true, 1, 1, 0, 0},
      {"twoRowsDownPartly", true, 3, 2, 1, 0},
      {"readAheadOfWrites", true, 0, 0, 0, 1},
      {"overThePixels", false, 0, 0, 0, 0},
      {"overThePixelsShifted", false, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ourSource = colours(), ourAlpha = grey();
    auto refSource = colours(), refAlpha = grey();
    // The device and the canvas are handed back through the caller's pointers, because the
    // returned canvas has to live until the blend is done. For the map's own canvas both stay
    // empty.
    auto canvasOver = [&](TBitmap& map, std::unique_ptr<TMemoryDC>& dc,
                          std::unique_ptr<TCanvas>& canvas) -> TCanvas* {
      if (c.ownCanvas) return map.Canvas();
      // Canvas pixel (0, 0) is map pixel (1, 1). Drawing at (0, 0) therefore writes one row below
      // and one column right of the coverage it reads, and drawing at x = -1 writes straight below
      // it.
      const TPixelView all = map.Pixels();
      dc = std::make_unique<TMemoryDC>(
          TPixelView{all.At(1, 1), all.Width - 1, all.Height - 1, all.Stride, 3});
      canvas = std::make_unique<TCanvas>(dc.get());
      return canvas.get();
    };
    std::unique_ptr<TMemoryDC> ourDC, refDC;
    std::unique_ptr<TCanvas> ourCanvas, refCanvas;
    BlendMaps(ourSource.get(), 0, 0, kW, kH, ourAlpha.get(), c.alphaX, c.alphaY,
              canvasOver(*ourAlpha, ourDC, ourCanvas), c.x, c.y);
    BlendMapsWrittenSteps(refSource.get(), 0, 0, kW, kH, refAlpha.get(), c.alphaX, c.alphaY,
                          canvasOver(*refAlpha, refDC, refCanvas), c.x, c.y);
    // The grey map is the canvas here, so comparing it compares the blended result.
    EXPECT_EQ(AllBytes(*ourAlpha), AllBytes(*refAlpha));
    EXPECT_NE(AllBytes(*ourAlpha), AllBytes(*grey()));  // something was blended
    // The colour map is only read and has to keep its bytes.
    EXPECT_EQ(AllBytes(*ourSource), AllBytes(*colours()));
  }
}

// Regions as large as 16 bits allow on a 48 x 48 canvas that needs the temporary: one read
// through Read, one of four bytes a pixel, one over the colour map's own pixels.
struct TLargeRegion {
  TCanvasKind kind;
  Word width, height;
  int x, y;
};

void PrintTo(const TLargeRegion& c, std::ostream* os) {
  *os << int(c.kind) << " " << c.width << "x" << c.height << " at " << c.x << "," << c.y;
}

// The canvas and maps of a large-region case, built the same way twice; the clip and the origin
// cut into the region, and the maps' right and bottom edges fall inside the canvas.
struct TLargeRegionCase {
  // Four different offsets, so that swapping two of them changes the result.
  static constexpr Word kSourceX = 2, kSourceY = 3, kAlphaX = 4, kAlphaY = 1;

  explicit TLargeRegionCase(TCanvasKind kind) {
    // A fixed seed gives the blend and the reference the same pixels.
    std::mt19937 random(7);
    auto fill = [&](TBitmap& b) {
      for (int y = 0; y < b.Height(); ++y)
        for (int i = 0; i < 3 * b.Width(); ++i) b.ScanLine(y)[i] = Byte(random());
    };
    // From the offsets on, the colour map has 68 x 63 pixels left and the grey map 60 x 59, so the
    // grey map limits the blend. At x = -30, with the origin at 1, it ends at column -29 + 60 =
    // 31, inside the canvas.
    source.SetSize(70, 66);
    fill(source);
    alpha.SetSize(64, 60);
    fill(alpha);
    TPixelView view;
    if (kind == TCanvasKind::OverSource) {
      const TPixelView all = source.Pixels();
      // 9 + 48 = 57 columns and 11 + 48 = 59 rows fit into the 70 x 66 map. The map's stride is
      // kept, so the view is a window on its pixels.
      view = {all.At(9, 11), 48, 48, all.Stride, 3};
    } else {
      const int bytes = kind == TCanvasKind::Memory32 ? 4 : 3;
      memory.resize(std::size_t(48) * 48 * bytes);
      for (Byte& b : memory) b = Byte(random());
      view = {memory.data(), 48, 48, std::ptrdiff_t(48) * bytes, bytes};
    }
    dc = std::make_unique<TRecordingDC>(view);
    dc->ownSurface = kind != TCanvasKind::Screenlike;
    dc->Origin = {1, -2};
    // Cuts three columns from each side, one row from the top and two from the bottom of the 48 x
    // 48 canvas.
    dc->SetClipRect({3, 1, 45, 46});
    canvas = std::make_unique<TCanvas>(dc.get());
  }

  // Runs only the blend under test; the reference is called with a reduced region by the test
  // itself.
  void Run(Word width, Word height, int x, int y) {
    BlendMaps(&source, kSourceX, kSourceY, width, height, &alpha, kAlphaX, kAlphaY, canvas.get(), x,
              y);
  }

  TBitmap source, alpha;
  std::vector<Byte> memory;
  std::unique_ptr<TRecordingDC> dc;
  std::unique_ptr<TCanvas> canvas;
};

class BlendMapsLargeRegion : public testing::TestWithParam<TLargeRegion> {};

TEST_P(BlendMapsLargeRegion, BlendsThePartOnTheCanvasAsTheWrittenSteps) {
  const TLargeRegion c = GetParam();
  TLargeRegionCase ours(c.kind), reference(c.kind);
  // A temporary as large as the region could fail to be allocated, and that would appear here as
  // an exception.
  ASSERT_NO_THROW(ours.Run(c.width, c.height, c.x, c.y));
  // The written steps clip both copies to the canvas, so a region reaching just past the canvas's
  // right and bottom edges gives what the whole one would (whose temporary could not be made).
  const long long left = (long long)c.x + reference.dc->Origin.X;
  const long long top = (long long)c.y + reference.dc->Origin.Y;
  // At x = -30 the region starts at device column -29, so 48 + 29 = 77 columns reach the right
  // edge; at x = 3 it starts at 4 and 44 are enough. The clamp keeps a region that is smaller
  // anyway at its own size.
  const Word width = Word(std::clamp<long long>(48 - left, 0, c.width));
  const Word height = Word(std::clamp<long long>(48 - top, 0, c.height));
  BlendMapsWrittenSteps(&reference.source, TLargeRegionCase::kSourceX, TLargeRegionCase::kSourceY,
                        width, height, &reference.alpha, TLargeRegionCase::kAlphaX,
                        TLargeRegionCase::kAlphaY, reference.canvas.get(), c.x, c.y);
  EXPECT_EQ(AllBytes(ours.source), AllBytes(reference.source));
  // Empty for the canvas over the colour map, whose pixels the comparison of the sources covers.
  EXPECT_EQ(ours.memory, reference.memory);
  EXPECT_EQ(ours.dc->changes, reference.dc->changes);
  ASSERT_EQ(ours.dc->changes.size(), 1u);  // the case does reach the canvas
}

// Both sides at 65535 and at 9000 for each kind, from inside and from before the canvas; one very
// wide and one very tall region.
std::vector<TLargeRegion> LargeRegions() {
  // Three kinds, two sides and two positions make twelve cases, and the two narrow regions bring
  // them to fourteen. 65535 is the largest value a Word holds.
  std::vector<TLargeRegion> cases;
  for (TCanvasKind kind : {TCanvasKind::Screenlike, TCanvasKind::Memory32, TCanvasKind::OverSource})
    for (Word side : {Word(65535), Word(9000)})
      for (TPoint at : {TPoint{-30, -20}, TPoint{3, 5}})
        cases.push_back({kind, side, side, at.X, at.Y});
  cases.push_back({TCanvasKind::Memory32, 65535, 7, -40, 10});
  cases.push_back({TCanvasKind::Screenlike, 5, 65535, 20, -100});
  return cases;
}

// "Memory32_65535x7_xm40_y10"
std::string LargeRegionName(const testing::TestParamInfo<TLargeRegion>& info) {
  // Only the three kinds listed above are told apart; a further kind would need a name here, as
  // test names within a suite have to be unique.
  const TLargeRegion& c = info.param;
  const char* kind = c.kind == TCanvasKind::Screenlike ? "Screenlike"
                     : c.kind == TCanvasKind::Memory32 ? "Memory32"
                                                       : "OverSource";
  // Test names take no minus sign, so -40 is written as m40.
  auto axis = [](int v) { return (v < 0 ? "m" : "") + std::to_string(v < 0 ? -v : v); };
  return std::string(kind) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_x" +
         axis(c.x) + "_y" + axis(c.y);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BlendMapsLargeRegion, testing::ValuesIn(LargeRegions()),
                         LargeRegionName);

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, while Clang answers __has_feature. That question sits
// in a nested #if because a preprocessor without it couldn't parse the call.
#define LYTH_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LYTH_TEST_ASAN 1
#endif
#endif

#if defined(__linux__) && !defined(LYTH_TEST_ASAN)
// Under an address space limit of 64 MB above what the process already maps, blends a 9000 x 9000
// region (whose whole temporary would take 243 MB) onto the 48 x 48 canvas of each kind; exits
// with 0 when all went through.
[[noreturn]] void BlendLargeRegionsUnderALimit() {
  long pages = 0;
  // The first number in this file is the size of the process's address space in pages. If it can't
  // be read, pages stays 0 and the child exits with 2.
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // Exit codes 2 and 3 mean that the limit could not be set up, so such a run isn't taken for a
  // success. _Exit leaves without running destructors or exit handlers in the child.
  if (pages <= 0) std::_Exit(2);
  // The limit is relative to what is already mapped, since the program and its libraries alone may
  // take more than 64 MB.
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
  const rlimit cap{limit, limit};
  if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(3);
  for (TCanvasKind kind :
       {TCanvasKind::Screenlike, TCanvasKind::Memory32, TCanvasKind::OverSource}) {
    TLargeRegionCase c(kind);
    // Whatever the region, at most 48 * 48 pixels are on the canvas, 6912 bytes at three a pixel.
    // An allocation that fails would end the child without exit code 0.
    c.Run(9000, 9000, -30, -20);
  }
  std::_Exit(0);
}
#endif

// The temporary holds the part of the region on the canvas, not the region.
TEST(BlendMapsLargeRegionDeathTest, TemporaryIsTheSizeOfThePartOnTheCanvas) {
#if defined(__linux__) && !defined(LYTH_TEST_ASAN)
  // The statement runs in a child process, so the address space limit ends with it and doesn't
  // bind the tests that follow.
  EXPECT_EXIT(BlendLargeRegionsUnderALimit(), testing::ExitedWithCode(0), "");
#else
  GTEST_SKIP() << "needs an address space limit (Linux, without AddressSanitizer's shadow)";
#endif
}

// ---------------------------------------------------------------------------------------------
// The fast row blends against the reference

class BlendRowImpl : public testing::TestWithParam<detail::TBlendRowImpl> {};

TEST_P(BlendRowImpl, MatchesTheReferenceForEveryByteTriple) {
  const detail::TBlendRowFn fn = GetParam().Row;
  // One row per source value s; within it byte j has d = j % 256 and a = (j / 256 + d) % 256, so
  // every (a, d) pair appears once and alpha changes from byte to byte.
  constexpr std::size_t kRow = 65536;
  // Alpha is the same for every source value and is filled once; dest and expected are overwritten
  // by the blends and set again in each round.
  std::vector<Byte> alpha(kRow), dest(kRow), expected(kRow);
  for (std::size_t j = 0; j < kRow; ++j) alpha[j] = Byte((j >> 8) + j);
  for (int s = 0; s < 256; ++s) {
    const std::vector<Byte> source(kRow, Byte(s));
    for (std::size_t j = 0; j < kRow; ++j) dest[j] = expected[j] = Byte(j);
    detail::BlendRowScalar(expected.data(), source.data(), alpha.data(), kRow);
    fn(dest.data(), source.data(), alpha.data(), kRow);
    // The rows are compared as a whole first. Only when they differ does the loop look for the
    // first wrong byte, so that the message can name its s, a and d.
    if (dest != expected) {
      for (std::size_t j = 0; j < kRow; ++j)
        ASSERT_EQ(dest[j], expected[j])
            << "s=" << s << " a=" << int(alpha[j]) << " d=" << (j & 255);
    }
  }
}

TEST_P(BlendRowImpl, MatchesTheReferenceOnShortAndUnalignedRows) {
  const detail::TBlendRowFn fn = GetParam().Row;
  std::mt19937 random(12345);
  // Bytes after the row that a blend must not touch. They are part of the comparison, as are the
  // bytes before the offset, so a write outside the row on either side fails the test.
  constexpr std::size_t kGuard = 40;
  // Rows of 3 to 201 bytes. As 3 and 64 have no common factor, these lengths leave every remainder
  // when divided by 16, 32 or 64, so the tail of a vectorised loop is tested at each length.
  for (int pixels = 1; pixels <= 67; ++pixels) {
    // Shifts all three rows by up to three bytes, so they don't start on an aligned address.
    for (int offset = 0; offset < 4; ++offset) {
      const std::size_t count = std::size_t(pixels) * 3;
      std::vector<Byte> source(count + offset), alpha(count + offset);
      std::vector<Byte> dest(count + offset + kGuard);
      for (auto* v : {&source, &alpha, &dest})
        for (Byte& b : *v) b = Byte(random());
      // Copied after the random fill, so both blends start from the same canvas and the same guard
      // bytes.
      std::vector<Byte> expected = dest;
      detail::BlendRowScalar(expected.data() + offset, source.data() + offset,
                             alpha.data() + offset, count);
      fn(dest.data() + offset, source.data() + offset, alpha.data() + offset, count);
      ASSERT_EQ(dest, expected) << "pixels=" << pixels << " offset=" << offset;
    }
  }
}

TEST_P(BlendRowImpl, BlockBlendsEveryRowWithItsOwnStrides) {
  const detail::TBlendBlockFn block = GetParam().Block;
  std::mt19937 random(777);
  for (int pixels : {1, 5, 6, 11, 12, 18, 375}) {
    const int rows = 7;
    const std::size_t count = std::size_t(pixels) * 3;
    // Three different strides, each longer than the row: 5 pixels give 15 bytes and strides of 16,
    // 24 and 45. Using one map's stride for another would read the wrong rows.
    const std::ptrdiff_t destStride = std::ptrdiff_t(count) + 1, sourceStride = destStride + 8,
                         alphaStride = destStride + 29;
    std::vector<Byte> source(sourceStride * rows), alpha(alphaStride * rows);
    std::vector<Byte> dest(destStride * rows);
    for (auto* v : {&source, &alpha, &dest})
      for (Byte& b : *v) b = Byte(random());
    std::vector<Byte> expected = dest;
    for (int r = 0; r < rows; ++r)
      detail::BlendRowScalar(expected.data() + r * destStride, source.data() + r * sourceStride,
                             alpha.data() + r * alphaStride, count);
    block({dest.data(), destStride, source.data(), sourceStride, alpha.data(), alphaStride, count,
           rows});
    // The gap bytes between the rows of dest are compared too, so a block that treats the padding
    // as pixels fails.
    ASSERT_EQ(dest, expected) << "pixels=" << pixels;
  }
}

// The list comes from the library when the tests start, so an implementation added there is tested
// without a change here. Its name becomes part of the test name and must be valid and unique.
INSTANTIATE_TEST_SUITE_P(Impls, BlendRowImpl, testing::ValuesIn(detail::BlendRowImpls()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BlendRow, DispatchedFunctionsAreAmongTheTestedOnes) {
  // Ties the tests above to what the library really calls: the chosen row and block functions must
  // both be in the tested list, though not necessarily in the same entry.
  bool row = false, block = false;
  for (const auto& impl : detail::BlendRowImpls()) {
    row |= impl.Row == detail::BlendRow();
    block |= impl.Block == detail::BlendBlock();
  }
  EXPECT_TRUE(row);
  EXPECT_TRUE(block);
}

// ---------------------------------------------------------------------------------------------
// FillBitmap and GrabScreen

TEST(FillBitmap, FillsEveryPixelAndKeepsTheBrush) {
  auto bitmap = Uniform(7, 3, 33);
  bitmap->Canvas()->Brush()->SetColor(clWhite);
  // With a clear brush an ordinary filled rectangle would paint nothing, so the fill must not
  // depend on the brush, and must leave it as it was.
  bitmap->Canvas()->Brush()->SetStyle(bsClear);
  FillBitmap(bitmap.get(), RGB(10, 20, 30));
  EXPECT_EQ(bitmap->Canvas()->Brush()->Color(), clWhite);
  EXPECT_EQ(bitmap->Canvas()->Brush()->Style(), bsClear);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      const Byte* p = bitmap->ScanLine(y) + 3 * x;
      ASSERT_EQ(p[0], 30);  // blue, green, red
      ASSERT_EQ(p[1], 20);
      ASSERT_EQ(p[2], 10);
    }
}

class GrabScreenTest : public testing::Test {
 protected:
  // Each pixel carries its own position: (12, 21) holds 12, 21 and 12 ^ 21 = 25. A grab from the
  // wrong place can therefore not match. The 64 x 48 screen keeps all values within a byte.
  static Byte ScreenByte(int x, int y, int k) { return Byte(k == 0 ? x : k == 1 ? y : x ^ y); }

  void SetUp() override {
    TPixelView pixels = screen_.Pixels();
    for (int y = 0; y < pixels.Height; ++y)
      for (int x = 0; x < pixels.Width; ++x)
        for (int k = 0; k < 3; ++k) pixels.At(x, y)[k] = ScreenByte(x, y, k);
    SetScreenDevice(&screen_);
  }
  // The global device points at a member of the fixture, so it is cleared before the fixture is
  // destroyed.
  void TearDown() override { SetScreenDevice(nullptr); }

  TVirtualScreen screen_{64, 48};
};

TEST_F(GrabScreenTest, InclusiveRectangleGivesSizeAndPixels) {
  TBitmap bitmap;
  // Both corners belong to the rectangle, so the size is 19 - 10 + 1 = 10 by 24 - 20 + 1 = 5.
  GrabScreen(&bitmap, Rect(10, 20, 19, 24));
  ASSERT_EQ(bitmap.Width(), 10);
  ASSERT_EQ(bitmap.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(bitmap.ScanLine(y)[3 * x + k], ScreenByte(10 + x, 20 + y, k));
}

TEST_F(GrabScreenTest, KeepsThePixelFormatAndCopiesOnlyWhatIsOnScreen) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  GrabScreen(&bitmap, Rect(60, -2, 67, 3));  // runs past the right and top edges
  ASSERT_EQ(bitmap.PixelFormat(), pf32bit);
  ASSERT_EQ(bitmap.Width(), 8);
  ASSERT_EQ(bitmap.Height(), 6);
  // Of the 8 x 6 rectangle only screen columns 60 to 63 and rows 0 to 3 exist. They land in bitmap
  // columns 0 to 3 and rows 2 to 5, and only those are compared, at four bytes a pixel.
  for (int y = 2; y < 6; ++y)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(bitmap.ScanLine(y)[4 * x + k], ScreenByte(60 + x, y - 2, k));
  GrabScreen(nullptr, Rect(0, 0, 3, 3));  // nothing to do, no crash
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST(BlurPass, DiagonalExamples) {
  // The pass works in place, so later pixels read already blurred ones. In the first grid pixel
  // (0, 0) is 255 >> 2 = 63. Its right neighbour then sees that 63 and becomes 15, and the third
  // sums 15 + 255 to 270 and becomes 67. This is why a symmetric input gives an asymmetric result.
  const struct {
    Grid input, expected;
  } cases[] = {
      {{{0, 0, 0}, {0, 255, 0}, {0, 0, 0}},  //
       {{63, 15, 67}, {19, 32, 20}, {12, 12, 16}}},
      {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
       {{0, 0, 0, 0, 0},
        {0, 63, 0, 63, 0},
        {15, 0, 31, 0, 15},
        {3, 11, 0, 11, 3},
        {3, 1, 5, 2, 4}}},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message()
                   << c.input.size() << "x" << c.input.size() << " channel " << k);
      auto bitmap = FromGrid(c.input, k);
      BlurPass(bitmap.get(), 1);
      EXPECT_EQ(Channel(*bitmap, k), c.expected);
      const Grid zeros(c.input.size(), std::vector<int>(c.input.size(), 0));
      // The other two channels started at zero and have to stay there, which shows that no channel
      // leaks into another. The grids are square, so one size serves for both sides.
      EXPECT_EQ(Channel(*bitmap, (k + 1) % 3), zeros);
      EXPECT_EQ(Channel(*bitmap, (k + 2) % 3), zeros);
    }
  }
}

TEST(BlurPass, OnePixelAndDistanceZeroAreUnchanged) {
  auto single = MakeBitmap(1, 1, [](int, int, int k) { return Byte(50 + 70 * k); });
  // All four diagonal neighbours lie outside and are replaced by the pixel itself, so 4 * 50 >> 2
  // is 50 again. Distance 0 has the same effect on every pixel.
  BlurPass(single.get(), 1);
  EXPECT_EQ(AllBytes(*single), (std::vector<Byte>{50, 120, 190}));

  auto bitmap = MakeBitmap(6, 5, [](int x, int y, int k) { return Byte(x * 40 + y * 9 + k); });
  const auto before = AllBytes(*bitmap);
  BlurPass(bitmap.get(), 0);
  EXPECT_EQ(AllBytes(*bitmap), before);
}

TEST(BlurBitmap, TimesCountsPasses) {
  auto pattern = [](int x, int y, int k) { return Byte((x * 97 + y * 61 + k * 13) % 256); };
  // For -1 the comparison loop runs no pass, so a negative count has to mean no blur at all.
  for (int times : {-1, 0, 1, 3}) {
    SCOPED_TRACE(times);
    auto blurred = MakeBitmap(9, 7, pattern);
    auto passes = MakeBitmap(9, 7, pattern);
    BlurBitmap(blurred.get(), times);
    for (int i = 0; i < times; ++i) BlurPass(passes.get(), 1);
    EXPECT_EQ(AllBytes(*blurred), AllBytes(*passes));
  }
  // Makes sure that a pass changes this pattern; otherwise equal results above would also come
  // from a blur that does nothing.
  auto once = MakeBitmap(9, 7, pattern);
  BlurBitmap(once.get(), 1);
  EXPECT_NE(AllBytes(*once), AllBytes(*MakeBitmap(9, 7, pattern)));
}

TEST(SmoothRect, FourNeighbourExampleWithCornersInEitherOrder) {
  // Only the inner pixels change, in place and row by row. (1, 1) becomes (0 + 40 + 0 + 200) >> 2
  // = 60, and (2, 1) already reads it: (0 + 80 + 60 + 0) >> 2 = 35. The last one, (2, 2), is (35 +
  // 0 + 35 + 0) >> 2 = 17.
  const Grid input = {{0, 0, 0, 0}, {0, 100, 200, 0}, {0, 40, 80, 0}, {0, 0, 0, 0}};
  const Grid expected = {{0, 0, 0, 0}, {0, 60, 35, 0}, {0, 35, 17, 0}, {0, 0, 0, 0}};
  // The corners come in different orders, and once far outside the bitmap. All of them reduce to
  // the same inner pixels, columns and rows 1 to 2.
  const struct {
    int x1, y1, x2, y2;
  } rects[] = {{3, 3, 0, 0}, {0, 0, 3, 3}, {3, 0, 0, 3}, {-10, -10, 10, 10}};
  for (const auto& r : rects) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message()
                   << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << " channel " << k);
      auto bitmap = FromGrid(input, k);
      SmoothRect(bitmap.get(), r.x1, r.y1, r.x2, r.y2);
      EXPECT_EQ(Channel(*bitmap, k), expected);
    }
  }
}

TEST(SmoothRect, PartOfTheBitmapOnly) {
  // The values wrap to a byte, so the mean is taken of wrapped bytes: for k = 0 the pixel below
  // (2, 3) is 260, stored as 4, and the result is (160 + 4 + 180 + 240) >> 2 = 146.
  auto pattern = [](int x, int y, int k) { return Byte(x * 30 + y * 50 + k * 7); };
  auto bitmap = MakeBitmap(6, 6, pattern);
  SmoothRect(bitmap.get(), 2, 3, 2, 3);  // one pixel
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      for (int k = 0; k < 3; ++k) {
        const int expected =
            (x == 2 && y == 3)
                ? (pattern(2, 2, k) + pattern(2, 4, k) + pattern(1, 3, k) + pattern(3, 3, k)) >> 2
                : pattern(x, y, k);
        ASSERT_EQ(bitmap->ScanLine(y)[3 * x + k], expected) << x << "," << y << "," << k;
      }
}

TEST(SmoothRect, TwoPixelBitmapsChangeNoPixelButBecome24Bit) {
  auto pattern = [](int x, int y, int k) { return Byte(x * 80 + y * 30 + k * 20 + 1); };
  // Smoothing needs a neighbour on each side, so it covers 1 to size - 2. With two pixels that is
  // 1 to 0, an empty range. The format is converted all the same.
  for (TSize size : {TSize{2, 5}, TSize{5, 2}, TSize{2, 2}, TSize{1, 1}}) {
    SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
    auto bitmap = MakeBitmap(size.cx, size.cy, pattern);
    const auto before = AllBytes(*bitmap);
    bitmap->SetPixelFormat(pf32bit);
    SmoothRect(bitmap.get(), 0, 0, 4, 4);
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(AllBytes(*bitmap), before);
  }
}

TEST(Filters, UniformMapsAreUnchanged) {
  // The sum of four equal bytes is divided without remainder, even 4 * 255 = 1020, so truncation
  // can't darken an even surface.
  for (Byte value : {Byte(0), Byte(1), Byte(128), Byte(255)}) {
    SCOPED_TRACE(int(value));
    auto blurred = Uniform(7, 5, value);
    BlurPass(blurred.get(), 1);
    EXPECT_EQ(AllBytes(*blurred), AllBytes(*Uniform(7, 5, value)));
    auto smoothed = Uniform(7, 5, value);
    SmoothRect(smoothed.get(), 0, 0, 6, 4);
    EXPECT_EQ(AllBytes(*smoothed), AllBytes(*Uniform(7, 5, value)));
    auto source = Uniform(7, 5, value);
    TBitmap halved;
    HalveBitmap(source.get(), &halved);
    // 7 x 5 halves to 3 x 2, since the odd column and row are dropped.
    EXPECT_EQ(AllBytes(halved), AllBytes(*Uniform(3, 2, value)));
  }
}

TEST(HalveBitmap, SizesAndMeans) {
  // Each result is the truncated mean of a 2 x 2 block: (10 + 20 + 60 + 70) >> 2 = 40, and (3 *
  // 255) >> 2 = 191. The fifth column and third row of the first grid have no partner and are left
  // out. One column or one row alone gives a size of zero.
  const struct {
    Grid input;
    Grid expected;  // empty rows for a zero width
    int width, height;
  } cases[] = {
      {{{10, 20, 30, 40, 50}, {60, 70, 80, 90, 100}, {1, 2, 3, 4, 5}}, {{40, 60}}, 2, 1},
      {{{255, 255}, {255, 0}}, {{191}}, 1, 1},
      {{{9}, {9}, {9}, {9}, {9}}, {{}, {}}, 0, 2},
      {{{7, 8, 9}}, {}, 1, 0},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(testing::Message()
                   << c.input[0].size() << "x" << c.input.size() << " channel " << k);
      auto source = FromGrid(c.input, k);
      // The target starts with another size and other bytes, so it has to be resized and fully
      // overwritten.
      auto dest = Uniform(11, 13, 77);
      TBitmap* const destObject = dest.get();
      HalveBitmap(source.get(), dest.get());
      ASSERT_EQ(dest.get(), destObject);
      EXPECT_EQ(dest->Width(), c.width);
      EXPECT_EQ(dest->Height(), c.height);
      EXPECT_EQ(Channel(*dest, k), c.expected);
    }
  }
}

TEST(HalveBitmap, ConvertsBothAndMayHalveInPlace) {
  auto pattern = [](int x, int y, int k) { return Byte(x * 20 + y * 45 + k * 3); };
  auto source = MakeBitmap(6, 4, pattern);
  TBitmap expected;
  // Halved while the source is still 24-bit, as the reference for both the converted and the
  // in-place run.
  HalveBitmap(source.get(), &expected);

  source->SetPixelFormat(pf32bit);
  TBitmap dest;
  dest.SetPixelFormat(pf32bit);
  HalveBitmap(source.get(), &dest);
  EXPECT_EQ(source->PixelFormat(), pf24bit);
  EXPECT_EQ(dest.PixelFormat(), pf24bit);
  EXPECT_EQ(AllBytes(dest), AllBytes(expected));

  // Source and target are the same bitmap, so the means have to be finished before the source's
  // size or pixels are lost.
  HalveBitmap(source.get(), source.get());
  EXPECT_EQ(source->Width(), 3);
  EXPECT_EQ(source->Height(), 2);
  EXPECT_EQ(AllBytes(*source), AllBytes(expected));
  // The earlier checks only compare results with each other; this one ties the second row to the
  // pattern's rows 2 and 3.
  for (int x = 0; x < 3; ++x)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(expected.ScanLine(1)[3 * x + k],
                (pattern(2 * x, 2, k) + pattern(2 * x + 1, 2, k) + pattern(2 * x, 3, k) +
                 pattern(2 * x + 1, 3, k)) >>
                    2);
}

// ---------------------------------------------------------------------------------------------
// The filters against literal implementations of their steps, on random pictures of many sizes

// Bytes of Pixel bytes a pixel, Width x Height, Stride apart.
struct TRawPicture {
  std::vector<Byte> Bytes;
  int Width, Height, Pixel;
  std::ptrdiff_t Stride;
  // Returns a reference, so the literal filters can write through it. It checks no bounds; callers
  // keep x, y and k within the picture.
  Byte& At(int x, int y, int k) { return Bytes[std::size_t(y * Stride + x * Pixel + k)]; }
};

// The padding is filled with random bytes too, so comparing the whole buffer also reveals a write
// between the rows.
TRawPicture RandomPicture(std::mt19937& random, int width, int height, int pixel, int padding) {
  TRawPicture p{{}, width, height, pixel, std::ptrdiff_t(width) * pixel + padding};
  p.Bytes.resize(std::size_t(p.Stride) * height);
  for (Byte& b : p.Bytes) b = Byte(random());
  return p;
}

void BlurPassLiteral(TRawPicture& p, int d) {
  for (int r = 0; r < p.Height; ++r) {
    // A neighbour outside the picture is replaced by the pixel's own row or column, not by the
    // nearest edge. In a row of 5 with distance 3, pixel 1 uses column 1 instead of -2, and column
    // 4 on the right.
    const int upper = r - d < 0 ? r : r - d, lower = r + d >= p.Height ? r : r + d;
    for (int c = 0; c < p.Width; ++c) {
      const int left = c - d < 0 ? c : c - d, right = c + d >= p.Width ? c : c + d;
      int sums[4] = {};
      for (int k = 0; k < p.Pixel; ++k)
        sums[k] = p.At(left, upper, k) + p.At(left, lower, k) + p.At(right, upper, k) +
                  p.At(right, lower, k);
      // Written at once, so the following pixels read the new value. The fast rows must give the
      // same result although each pixel depends on those before it.
      for (int k = 0; k < p.Pixel; ++k) p.At(c, r, k) = Byte(sums[k] >> 2);
    }
  }
}

TEST(BlurPass, FastRowsMatchTheLiteralPassOnRandomPictures) {
  std::mt19937 random(4242);
  for (int trial = 0; trial < 600; ++trial) {
    const int width = 1 + int(random() % 90), height = 1 + int(random() % 6);
    const int pixel = std::array<int, 3>{1, 3, 4}[random() % 3];
    // The distance is 1 in at least two thirds of the trials and otherwise 1 to 4. With heights of
    // 1 to 6 it often exceeds the picture, where the replacement of outside neighbours matters.
    const int d = 1 + int(random() % 3 == 0 ? random() % 4 : 0);
    TRawPicture ours = RandomPicture(random, width, height, pixel, int(random() % 5));
    TRawPicture expected = ours;
    // Called on raw bytes, which allows pixel sizes and paddings that bitmaps passed to BlurPass
    // wouldn't have.
    detail::BlurPassBlock(ours.Bytes.data(), width, height, ours.Stride, pixel, d);
    BlurPassLiteral(expected, d);
    ASSERT_EQ(ours.Bytes, expected.Bytes)
        << width << "x" << height << " pixel " << pixel << " distance " << d;
  }
}

TEST(SmoothRect, MatchesTheLiteralStepsOnRandomRectangles) {
  std::mt19937 random(99);
  for (int trial = 0; trial < 600; ++trial) {
    const int width = 1 + int(random() % 60), height = 1 + int(random() % 8);
    // Gives -2 to n + 1, so corners may lie outside the bitmap on either side and come in either
    // order.
    auto pick = [&](int n) { return int(random() % unsigned(n + 4)) - 2; };
    const int x1 = pick(width), y1 = pick(height), x2 = pick(width), y2 = pick(height);
    auto ours = MakeBitmap(width, height, [&](int, int, int) { return Byte(random()); });
    // AllBytes leaves out the padding, so the copy's stride is exactly three bytes a pixel.
    TRawPicture expected{AllBytes(*ours), width, height, 3, std::ptrdiff_t(width) * 3};
    SmoothRect(ours.get(), x1, y1, x2, y2);
    // The corners are put in order and limited to pixels with a neighbour on every side. In a
    // bitmap 2 wide the left limit is 1 and the right one 0, so the loops below don't run.
    const int l = std::max(1, std::min(x1, x2)), r = std::min(width - 2, std::max(x1, x2));
    const int t = std::max(1, std::min(y1, y2)), b = std::min(height - 2, std::max(y1, y2));
    // Top to bottom and left to right, in place: the upper and left neighbours are already
    // smoothed when they are read, the lower and right ones are not.
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x)
        for (int k = 0; k < 3; ++k)
          expected.At(x, y, k) = Byte((expected.At(x, y - 1, k) + expected.At(x, y + 1, k) +
                                       expected.At(x - 1, y, k) + expected.At(x + 1, y, k)) >>
                                      2);
    ASSERT_EQ(AllBytes(*ours), expected.Bytes)
        << width << "x" << height << " " << x1 << "," << y1 << "," << x2 << "," << y2;
  }
}

TEST(HalveBitmap, FastRowsMatchTheLiteralMeansForEveryWidth) {
  std::mt19937 random(5);
  for (int width = 1; width <= 120; ++width) {
    // Heights cycle through 1 to 5 as the width grows. A height of 1 gives a result without rows,
    // where only the size is checked.
    const int height = 1 + width % 5;
    auto source = MakeBitmap(width, height, [&](int, int, int) { return Byte(random()); });
    TBitmap dest;
    HalveBitmap(source.get(), &dest);
    ASSERT_EQ(dest.Width(), width / 2);
    ASSERT_EQ(dest.Height(), height / 2);
    for (int y = 0; y < height / 2; ++y)
      for (int x = 0; x < width / 2; ++x)
        for (int k = 0; k < 3; ++k) {
          const Byte* top = source->ScanLine(2 * y);
          const Byte* bottom = source->ScanLine(2 * y + 1);
          // One result pixel covers two source pixels, or six bytes, so i is the left one's byte
          // and i + 3 the same channel of its right neighbour.
          const int i = 6 * x + k;
          ASSERT_EQ(dest.ScanLine(y)[3 * x + k],
                    (top[i] + top[i + 3] + bottom[i] + bottom[i + 3]) >> 2)
              << "width " << width << " x " << x << " y " << y << " k " << k;
        }
  }
}

}  // namespace
}  // namespace lyth
