// Bitmaps, canvas drawing and block copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/graphics/Gdi.h"
#include "lyth/platform/graphics/Graphics.h"

using namespace lyth;

namespace {

std::unique_ptr<TBitmap> MakeBitmap(int w, int h, TColor fill, TPixelFormat format = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  if (format != pf8bit) {
    b->Canvas()->Brush()->SetColor(fill);
    b->Canvas()->FillRect({0, 0, w, h});
  }
  return b;
}

TColor At(TBitmap& b, int x, int y) {
  return b.Canvas()->Pixel(x, y);
}

// The rows of a bitmap as a picture of characters: '#' for `ink`, '.' for anything else.
std::vector<std::string> Picture(TBitmap& b, TColor ink) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) row += At(b, x, y) == ink ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The rows of a bitmap with three inks: '#' for `pen`, '+' for `brush`, '.' for anything else.
std::vector<std::string> Inks(TBitmap& b, TColor pen, TColor brush) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = At(b, x, y);
      row += c == pen ? '#' : c == brush ? '+' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

// Reference figures, walked whole without any clipping: the pixels (device coordinates) that fall
// into `clip` of a w x h picture, drawn as Inks shows them.
struct Reference {
  int w, h;
  TPoint origin;
  TRect clip;
  std::vector<std::string> rows = std::vector<std::string>(std::size_t(h), std::string(w, '.'));

  void Plot(long long x, long long y, char ink) {
    x += origin.X;
    y += origin.Y;
    if (x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom) rows[y][x] = ink;
  }
  // Bresenham from `from` to `to`, the end point excluded, each point a pen x pen dot.
  void Line(TPoint from, TPoint to, int pen) {
    long long x0 = from.X, y0 = from.Y;
    const long long dx = std::llabs(to.X - x0), dy = -std::llabs(to.Y - y0);
    const int sx = x0 < to.X ? 1 : -1, sy = y0 < to.Y ? 1 : -1;
    long long err = dx + dy;
    while (!(x0 == to.X && y0 == to.Y)) {
      for (int i = 0; i < pen; ++i)
        for (int j = 0; j < pen; ++j) Plot(x0 - (pen - 1) / 2 + i, y0 - (pen - 1) / 2 + j, '#');
      const long long e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  // Every row's span from the corner ellipse; outline where a 4-neighbour lies outside.
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3, bool fill, bool outline) {
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    const int rows = Y2 - Y1;
    const double rx = std::clamp(X3, 0, X2 - X1) / 2.0, ry = std::clamp(Y3, 0, Y2 - Y1) / 2.0;
    std::vector<long long> left(rows), right(rows);
    for (int i = 0; i < rows; ++i) {
      const double py = Y1 + i + 0.5;
      double dy = 0;
      if (py < Y1 + ry)
        dy = Y1 + ry - py;
      else if (py > Y2 - ry)
        dy = py - (Y2 - ry);
      const double dx = ry > 0 ? rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry))) : rx;
      left[i] = (long long)std::ceil(X1 + rx - dx - 0.5);
      right[i] = (long long)std::floor(X2 - rx + dx - 0.5);
    }
    auto inside = [&](long long x, int i) {
      return i >= 0 && i < rows && x >= left[i] && x <= right[i];
    };
    for (int i = 0; i < rows; ++i) {
      // Only the columns that can be seen; the class of a pixel depends on its neighbours alone.
      const long long from = std::max(left[i], (long long)clip.Left - origin.X - 1);
      const long long to = std::min(right[i], (long long)clip.Right - origin.X);
      for (long long x = from; x <= to; ++x) {
        const bool edge =
            !inside(x - 1, i) || !inside(x + 1, i) || !inside(x, i - 1) || !inside(x, i + 1);
        if (edge && outline)
          Plot(x, Y1 + i, '#');
        else if (fill)
          Plot(x, Y1 + i, '+');
      }
    }
  }
};

// A canvas on a bitmap's pixels with its own origin and clip rectangle.
struct ClippedCanvas {
  std::unique_ptr<TBitmap> bitmap;
  std::unique_ptr<TMemoryDC> dc;
  std::unique_ptr<TCanvas> canvas;
  ClippedCanvas(int w, int h, TPoint origin, TRect clip) : bitmap(MakeBitmap(w, h, clWhite)) {
    dc = std::make_unique<TMemoryDC>(
        TPixelView{bitmap->ScanLine(0), w, h, bitmap->RowStride(), bitmap->BytesPerPixel()});
    dc->Origin = origin;
    dc->SetClipRect(clip);
    canvas = std::make_unique<TCanvas>(dc.get());
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clBlue);
  }
};

}  // namespace

// The row stride of every format: the row's bits rounded up to whole 32-bit words, as a bitmap
// of that width and format has it.
TEST(PixelFormat, RowStrideOfPadsRowsToFourBytes) {
  static_assert(RowStrideOf(5, pf24bit) == 16, "usable in constant expressions");
  struct Case {
    int width;
    TPixelFormat format;
    std::ptrdiff_t stride;
  } cases[] = {{0, pf24bit, 0},  {1, pf24bit, 4},     {2, pf24bit, 8},    {3, pf24bit, 12},
               {5, pf24bit, 16}, {1, pf8bit, 4},      {4, pf8bit, 4},     {5, pf8bit, 8},
               {1, pf32bit, 4},  {7, pf32bit, 28},    {56, pf24bit, 168}, {25, pf24bit, 76},
               {-1, pf24bit, 0}, {INT_MIN, pf8bit, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RowStrideOf(c.width, c.format), c.stride) << c.width << " format " << c.format;
    if (c.width < 0) continue;
    TBitmap b;
    b.SetPixelFormat(c.format);
    b.SetSize(c.width, 2);
    EXPECT_EQ(b.RowStride(), c.stride) << c.width << " format " << c.format;
  }
  // Past the bitmaps' byte limit the rule still holds (no overflow at the int limit).
  EXPECT_EQ(RowStrideOf(INT_MAX, pf32bit), std::ptrdiff_t(INT_MAX) * 4);
  EXPECT_EQ(RowStrideOf(INT_MAX, pf24bit), (std::ptrdiff_t(INT_MAX) * 24 + 31) / 32 * 4);
  EXPECT_EQ(RowStrideOf(INT_MAX, pf8bit), std::ptrdiff_t(INT_MAX) + 1);
}

TEST(Bitmap, RowsArePaddedToFourBytesBlueGreenRed) {
  auto bOwner = MakeBitmap(5, 3, RGB(10, 20, 30));
  TBitmap& b = *bOwner;
  EXPECT_EQ(b.RowStride(), 16);
  const Byte* row = b.ScanLine(2);
  EXPECT_EQ(row[0], 30);
  EXPECT_EQ(row[1], 20);
  EXPECT_EQ(row[2], 10);
  EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), 16);
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphic);
}

TEST(Bitmap, FormatConversionKeepsSizeAndPicture) {
  auto bOwner = MakeBitmap(7, 4, clBlack);
  TBitmap& b = *bOwner;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) b.Canvas()->SetPixel(x, y, RGB(x * 30, y * 60, 200));
  for (TPixelFormat f : {pf32bit, pf8bit, pf24bit}) {
    b.SetPixelFormat(f);
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Height(), 4);
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(At(b, x, y), RGB(x * 30, y * 60, 200)) << x << "," << y;
}

TEST(Bitmap, OnChangeAfterResizeAssignAndFormatChangeOnly) {
  TBitmap b;
  int changes = 0;
  TObject* sender = nullptr;
  b.OnChange = [&](TObject* s) {
    ++changes;
    sender = s;
  };
  b.SetSize(3, 3);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sender, &b);
  b.SetSize(3, 3);
  EXPECT_EQ(changes, 1);
  b.Canvas()->FillRect({0, 0, 3, 3});
  EXPECT_EQ(changes, 1);
  auto otherOwner = MakeBitmap(2, 2, clRed);
  TBitmap& other = *otherOwner;
  b.Assign(&other);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(At(b, 1, 1), clRed);
  b.SetPixelFormat(pf32bit);
  EXPECT_EQ(changes, 3);
  b.SetPixelFormat(pf32bit);
  EXPECT_EQ(changes, 3);
}

TEST(Bitmap, ImpossibleSizesRaise) {
  TBitmap b;
  EXPECT_THROW(b.SetSize(-1, 4), EInvalidGraphic);
  EXPECT_THROW(b.SetSize(1 << 20, 1 << 20), EInvalidGraphic);
  EXPECT_EQ(b.Width(), 0);
}

// A bitmap of one row or one column whose padded pixels would pass kMaxBitmapBytes raises,
// naming its size, and keeps the size it had (bitmaps have no limit of their own on a side).
TEST(Bitmap, OneRowOrColumnPastTheByteLimitRaises) {
  struct Case {
    TPixelFormat format;
    int width, height;
  };
  const int rowOf24 = int(kMaxBitmapBytes / 3) + 1;  // 268435458 bytes, 268435460 padded
  const Case cases[] = {
      {pf24bit, rowOf24, 1},
      {pf32bit, int(kMaxBitmapBytes / 4) + 1, 1},
      {pf8bit, int(kMaxBitmapBytes) + 1, 1},
      {pf24bit, 1, int(kMaxBitmapBytes / 4) + 1},  // rows of 4 bytes, padding included
      {pf8bit, 1, int(kMaxBitmapBytes / 4) + 1},
  };
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    TBitmap b;
    b.SetPixelFormat(c.format);
    b.SetSize(2, 2);
    try {
      b.SetSize(c.width, c.height);
      ADD_FAILURE() << "no error for " << size;
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()), "bitmap too large (" + size + ")");
    }
    EXPECT_EQ(b.Width(), 2) << size;
    EXPECT_EQ(b.Height(), 2) << size;
  }
}

// To pf8bit: a picture of at most 256 colours gets exactly its colours as the palette, one of
// more the fixed cube of 6 x 6 x 6 colours followed by 40 even greys from black to white, each
// pixel taking the nearest entry and, among equally near ones, the first.
TEST(Bitmap, To8BitGivesAnExactPaletteUpTo256ColoursElseTheCube) {
  // Distinct colours away from the cube (no channel a multiple of 51).
  auto colour = [](int i) { return RGB(1 + i % 16 * 3, 2 + i / 16 * 3, 100); };
  for (int colours : {255, 256, 257}) {
    SCOPED_TRACE(testing::Message() << colours << " colours");
    auto b = MakeBitmap(16, 17, colour(0));
    for (int i = 0; i < colours; ++i) b->Canvas()->SetPixel(i % 16, i / 16, colour(i));
    b->SetPixelFormat(pf8bit);
    b->SetPixelFormat(pf24bit);
    if (colours > 256) {
      EXPECT_EQ(At(*b, 0, 0), RGB(0, 0, 102));  // the cube's nearest
      continue;
    }
    for (int i = 0; i < 16 * 17; ++i)
      ASSERT_EQ(At(*b, i % 16, i / 16), colour(i < colours ? i : 0)) << "pixel " << i;
  }

  // More colours: the cube. Near black lies as near black (entry 0) as the first grey (entry
  // 216), near white as near the cube's white (215) as the last grey (255).
  auto b = MakeBitmap(16, 17, colour(0));
  for (int i = 0; i < 16 * 17 - 16; ++i) b->Canvas()->SetPixel(i % 16, i / 16, colour(i));
  struct Probe {
    TColor colour;
    int index;
  };
  const Probe probes[] = {
      {clBlack, 0},          {RGB(0, 1, 0), 0},         {RGB(0, 9, 0), 0},
      {clWhite, 215},        {RGB(254, 255, 255), 215}, {RGB(255, 0, 51), 5 * 36 + 1},
      {RGB(6, 6, 6), 217},   {RGB(130, 130, 130), 236}, {RGB(248, 248, 248), 254},
      {RGB(60, 1, 200), 40}, {RGB(26, 26, 26), 220},
  };
  for (std::size_t i = 0; i < std::size(probes); ++i)
    b->Canvas()->SetPixel(int(i), 16, probes[i].colour);
  b->SetPixelFormat(pf8bit);
  const auto& palette = b->Palette();
  int i = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int bl = 0; bl < 6; ++bl, ++i)
        ASSERT_EQ(RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue),
                  RGB(r * 51, g * 51, bl * 51))
            << "entry " << i;
  const int greys[40] = {0,   6,   13,  19,  26,  32,  39,  45,  52,  58,  65,  71,  78,  85,
                         91,  98,  104, 111, 117, 124, 130, 137, 143, 150, 156, 163, 170, 176,
                         183, 189, 196, 202, 209, 215, 222, 228, 235, 241, 248, 255};
  for (int k = 0; k < 40; ++k, ++i)
    EXPECT_EQ(RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue),
              RGB(greys[k], greys[k], greys[k]))
        << "entry " << i;
  for (std::size_t p = 0; p < std::size(probes); ++p)
    EXPECT_EQ(b->ScanLine(16)[p], probes[p].index) << "probe " << p;
}

TEST(Canvas, FillRectClipsAndClearBrushDrawsNothing) {
  auto bOwner = MakeBitmap(4, 3, clWhite);
  TBitmap& b = *bOwner;
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FillRect({-5, 1, 2, 100});
  EXPECT_EQ(Picture(b, clBlue), (std::vector<std::string>{"....", "##..", "##.."}));
  b.Canvas()->Brush()->SetStyle(bsClear);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect({0, 0, 4, 3});
  EXPECT_EQ(Picture(b, clRed), (std::vector<std::string>(3, "....")));
}

TEST(Canvas, LineToLeavesTheEndPointAndMovesThePen) {
  auto bOwner = MakeBitmap(6, 4, clWhite);
  TBitmap& b = *bOwner;
  TCanvas* c = b.Canvas();
  c->Pen()->SetColor(clBlack);
  c->MoveTo(0, 0);
  c->LineTo(5, 0);
  c->LineTo(5, 3);
  EXPECT_EQ(c->PenPos(), Point(5, 3));
  // The second line starts where the first ended: its first point is drawn, its last is not.
  EXPECT_EQ(Picture(b, clBlack),
            (std::vector<std::string>{"######", ".....#", ".....#", "......"}));
  c->Pen()->SetStyle(psClear);
  c->LineTo(0, 3);
  EXPECT_EQ(Picture(b, clBlack)[3], "......");
  EXPECT_EQ(c->Pen()->Color(), clBlack);
}

TEST(Canvas, RoundRectExcludesRightAndBottomAndRoundsCorners) {
  auto bOwner = MakeBitmap(14, 12, clWhite);
  TBitmap& b = *bOwner;
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clBlue);
  c->Pen()->SetColor(clRed);
  c->RoundRect(1, 1, 13, 11, 10, 10);
  auto outline = Picture(b, clRed);
  auto body = Picture(b, clBlue);
  // Nothing on column 13 or row 11; the corners stay background; the outline closes around.
  for (int y = 0; y < 12; ++y) EXPECT_EQ(outline[y][13], '.');
  EXPECT_EQ(outline[11], std::string(14, '.'));
  EXPECT_EQ(At(b, 1, 1), clWhite);
  EXPECT_EQ(At(b, 12, 10), clWhite);
  EXPECT_EQ(outline[5][1], '#');
  EXPECT_EQ(outline[5][12], '#');
  EXPECT_EQ(outline[1][7], '#');
  EXPECT_EQ(outline[10][7], '#');
  EXPECT_EQ(body[5][7], '#');
  // With a clear pen the whole figure takes the brush.
  auto nOwner = MakeBitmap(14, 12, clWhite);
  TBitmap& n = *nOwner;
  n.Canvas()->Brush()->SetColor(clBlue);
  n.Canvas()->Pen()->SetStyle(psClear);
  n.Canvas()->RoundRect(1, 1, 13, 11, 10, 10);
  EXPECT_EQ(At(n, 1, 5), clBlue);
  EXPECT_EQ(At(n, 12, 5), clBlue);
  EXPECT_EQ(At(n, 13, 5), clWhite);
  EXPECT_EQ(Picture(n, clRed), (std::vector<std::string>(12, std::string(14, '.'))));
}

// Far-out figures are clipped before they are walked: each call below would otherwise take
// seconds (or billions of steps), and the pixels must be exactly those of the whole walk.
constexpr int kFar = 1 << 30;

TEST(Canvas, FarOutLinesDrawExactlyTheVisiblePixels) {
  struct Case {
    TPoint from, to;
    std::vector<std::string> expected;  // on a 6 x 4 bitmap
  };
  const Case cases[] = {
      {{-kFar, 2}, {kFar, 2}, {"......", "......", "######", "......"}},
      {{-kFar, -kFar}, {kFar, kFar}, {"#.....", ".#....", "..#...", "...#.."}},
      {{kFar, kFar}, {-kFar, -kFar}, {"#.....", ".#....", "..#...", "...#.."}},
      // The minor step falls exactly half-way, at row 0: halves round away from the start.
      {{0, -kFar}, {1, kFar}, {".#....", ".#....", ".#....", ".#...."}},
      {{1, kFar}, {0, -kFar}, {"#.....", ".#....", ".#....", ".#...."}},
      // Ending inside: the end point stays undrawn.
      {{-kFar, 1}, {4, 1}, {"......", "####..", "......", "......"}},
      {{3, kFar}, {3, 2}, {"......", "......", "......", "...#.."}},
      {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {"#.....", ".#....", "..#...", "...#.."}},
      {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {"......", "......", "......", "......"}},
      {{kFar, 0}, {kFar + 1, kFar}, {"......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    auto b = MakeBitmap(6, 4, clWhite);
    TCanvas* canvas = b->Canvas();
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(c.from.X, c.from.Y);
    canvas->LineTo(c.to.X, c.to.Y);
    EXPECT_EQ(canvas->PenPos(), c.to);
    EXPECT_EQ(Picture(*b, clBlack), c.expected)
        << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y;
  }
}

TEST(Canvas, FarOutRoundRectsDrawExactlyTheVisiblePixels) {
  struct Case {
    int x1, y1, x2, y2, x3, y3;
    std::vector<std::string> expected;  // on a 6 x 5 bitmap
  };
  const Case cases[] = {
      {-kFar, -kFar, kFar, kFar, 10, 10, {"++++++", "++++++", "++++++", "++++++", "++++++"}},
      {-kFar,
       -kFar,
       kFar,
       kFar,
       INT_MAX,
       INT_MAX,
       {"++++++", "++++++", "++++++", "++++++", "++++++"}},
      // Top and right edges; the right edge X2 = 5 is excluded.
      {-kFar, 1, 5, kFar, 0, 0, {"......", "#####.", "++++#.", "++++#.", "++++#."}},
      {kFar, kFar, -kFar, 3, 0, 0, {"......", "......", "......", "######", "++++++"}},
      // A 4 x 4 corner ellipse at the top left, the rest of the figure far away.
      {1, 0, kFar, kFar, 4, 4, {"..####", ".#++++", ".#++++", ".#++++", ".#++++"}},
      {INT_MIN,
       INT_MIN,
       INT_MAX,
       INT_MAX,
       10,
       10,
       {"++++++", "++++++", "++++++", "++++++", "++++++"}},
      {kFar, 0, INT_MAX, 5, 10, 10, {"......", "......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    auto b = MakeBitmap(6, 5, clWhite);
    TCanvas* canvas = b->Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clBlue);
    canvas->RoundRect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    EXPECT_EQ(Inks(*b, clRed, clBlue), c.expected)
        << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " " << c.x3 << "x" << c.y3;
  }
}

// Figures a few thousand pixels across, seen through a clip rectangle and an origin, give the
// pixels of the whole unclipped walk.
TEST(Canvas, ClippedFiguresMatchTheWholeWalk) {
  const TPoint origin{-7, 5};
  const TRect clip{3, 2, 45, 29};
  struct LineCase {
    TPoint from, to;
    int pen;
  };
  const LineCase lines[] = {
      {{-3000, -1000}, {5000, 2000}, 1}, {{5000, 2000}, {-3000, -1000}, 1},
      {{20, -4000}, {31, 4000}, 1},      {{31, 4000}, {20, -4000}, 1},
      {{-100000, 10}, {100000, 13}, 1},  {{40, -2}, {-900, 1500}, 1},
      {{-3000, 37}, {3000, -20}, 3},     {{30, 3000}, {12, -3000}, 4},
      {{20, 10}, {2000, 20}, 2},         {{-500, -500}, {500, 500}, 1},
  };
  for (const LineCase& l : lines) {
    ClippedCanvas c(48, 32, origin, clip);
    c.canvas->Pen()->SetWidth(l.pen);
    c.canvas->MoveTo(l.from.X, l.from.Y);
    c.canvas->LineTo(l.to.X, l.to.Y);
    Reference ref{48, 32, origin, clip};
    ref.Line(l.from, l.to, l.pen);
    EXPECT_EQ(Inks(*c.bitmap, clRed, clBlue), ref.rows)
        << l.from.X << "," << l.from.Y << " -> " << l.to.X << "," << l.to.Y << " pen " << l.pen;
  }
  struct RoundRectCase {
    int x1, y1, x2, y2, x3, y3;
    bool fill, outline;
  };
  const RoundRectCase figures[] = {
      {-3000, 10, 43, 3000, 10, 10, true, true},
      {-1000, -800, 40, 25, 2000, 1600, true, true},
      {40, 25, -1000, -800, 2000, 1600, true, true},
      {-1000, -800, 40, 25, 2000, 1600, false, true},
      {-1000, -800, 40, 25, 2000, 1600, true, false},
      {5, -3, 20, 3000, 30, 7, true, true},
      {-2000, -2000, 2000, 2000, 4000, 4000, true, true},
      {0, 0, 30, 2, 10, 10, true, true},
      {-3000, 0, 3000, 30, 0, 0, true, true},
      {10, 7, 11, 2000, 5, 5, true, true},
  };
  for (const RoundRectCase& f : figures) {
    ClippedCanvas c(48, 32, origin, clip);
    if (!f.fill) c.canvas->Brush()->SetStyle(bsClear);
    if (!f.outline) c.canvas->Pen()->SetStyle(psClear);
    c.canvas->RoundRect(f.x1, f.y1, f.x2, f.y2, f.x3, f.y3);
    Reference ref{48, 32, origin, clip};
    ref.RoundRect(f.x1, f.y1, f.x2, f.y2, f.x3, f.y3, f.fill, f.outline);
    EXPECT_EQ(Inks(*c.bitmap, clRed, clBlue), ref.rows)
        << f.x1 << "," << f.y1 << "," << f.x2 << "," << f.y2 << " " << f.x3 << "x" << f.y3;
  }
}

TEST(Canvas, DrawCopiesOpaquelyAndClips) {
  auto dstOwner = MakeBitmap(4, 4, clWhite);
  TBitmap& dst = *dstOwner;
  auto srcOwner = MakeBitmap(3, 3, clGreen);
  TBitmap& src = *srcOwner;
  dst.Canvas()->Draw(2, -1, &src);
  EXPECT_EQ(Picture(dst, clGreen), (std::vector<std::string>{"..##", "..##", "....", "...."}));
}

struct BlitCase {
  const char* name;
  int x, y, w, h, sx, sy;
  std::vector<std::string> expected;  // '#' where the source landed in a 4 x 3 destination
  friend void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }
};

class BitBltClipping : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BitBltClipping, CopiesOnlyWhatLiesInsideBothSurfaces) {
  const BlitCase& c = GetParam();
  auto dstOwner = MakeBitmap(4, 3, clWhite);
  TBitmap& dst = *dstOwner;
  auto srcOwner = MakeBitmap(3, 2, clRed);
  TBitmap& src = *srcOwner;
  EXPECT_TRUE(BitBlt(dst.Canvas()->Handle(), c.x, c.y, c.w, c.h, src.Canvas()->Handle(), c.sx, c.sy,
                     SRCCOPY));
  EXPECT_EQ(Picture(dst, clRed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitBltClipping,
    ::testing::Values(BlitCase{"inside", 1, 1, 3, 2, 0, 0, {"....", ".###", ".###"}},
                      BlitCase{"negative", -2, -1, 3, 2, 0, 0, {"#...", "....", "...."}},
                      BlitCase{"farOut", 1 << 30, -(1 << 30), 3, 2, 0, 0, {"....", "....", "...."}},
                      BlitCase{"pastRight", 3, 2, 3, 2, 0, 0, {"....", "....", "...#"}},
                      BlitCase{"sourceOutside", 0, 0, 4, 3, -1, 0, {".###", ".###", "...."}},
                      BlitCase{"zeroSize", 0, 0, 0, 3, 0, 0, {"....", "....", "...."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitBlt, MissingContextOrOtherRopFails) {
  auto bOwner = MakeBitmap(2, 2, clWhite);
  TBitmap& b = *bOwner;
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, b.Canvas()->Handle(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(b.Canvas()->Handle(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(b.Canvas()->Handle(), 0, 0, 1, 1, b.Canvas()->Handle(), 0, 0, 0x42));
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
  auto bOwner = MakeBitmap(5, 1, clBlack);
  TBitmap& b = *bOwner;
  for (int x = 0; x < 5; ++x) b.Canvas()->SetPixel(x, 0, RGB(x, 0, 0));
  BitBlt(b.Canvas()->Handle(), 1, 0, 4, 1, b.Canvas()->Handle(), 0, 0, SRCCOPY);
  for (int x = 1; x < 5; ++x) EXPECT_EQ(GetRValue(At(b, x, 0)), x - 1);
}

// Copies within one bitmap in every direction, rows overlapping or not, give the picture as it
// was before the copy: shifting down walks the rows from the bottom, shifting up from the top; a
// block copied onto itself stays as it was.
TEST(BitBlt, OverlappingCopiesWithinOneBitmapInEveryDirection) {
  constexpr int kW = 4, kH = 5;
  auto value = [](int x, int y) { return RGB(10 * x + 1, 10 * y + 1, 77); };
  const TPoint shifts[] = {{0, 1}, {0, -1}, {0, 2},  {0, -3},  {1, 0}, {-1, 0},
                           {1, 1}, {-1, 1}, {1, -1}, {-2, -2}, {0, 0}};
  for (const TPoint shift : shifts) {
    SCOPED_TRACE(testing::Message() << "shift " << shift.X << "," << shift.Y);
    auto b = MakeBitmap(kW, kH, clWhite);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) b->Canvas()->SetPixel(x, y, value(x, y));
    HDC dc = b->Canvas()->Handle();
    EXPECT_TRUE(BitBlt(dc, shift.X, shift.Y, kW, kH, dc, 0, 0, SRCCOPY));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int sx = x - shift.X, sy = y - shift.Y;
        const bool copied = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
        EXPECT_EQ(At(*b, x, y), copied ? value(sx, sy) : value(x, y)) << x << "," << y;
      }
  }
}

// Each destination pixel inside the clip rectangle takes the source pixel at the same offset when
// that lies inside the source; all others keep their colour. The source is 4 x 3 with no row
// padding, so a read past a row's end shows as the next row's first pixel (or, on the last row,
// past the pixels, under AddressSanitizer).
TEST(BitBlt, CopiesThePixelAtTheSameOffsetWithinClipAndSource) {
  struct Case {
    const char* name;
    int x, y, w, h, sx, sy;
    TRect clip;     // device coordinates on the 6 x 5 destination
    TPoint origin;  // of the destination
  };
  const TRect all{0, 0, 6, 5};
  const Case cases[] = {
      {"inside", 1, 1, 4, 3, 0, 0, all, {0, 0}},
      {"sourcePastRight", 0, 0, 5, 3, 1, 0, all, {0, 0}},
      {"sourcePastBottom", 0, 0, 4, 3, 0, 1, all, {0, 0}},
      {"sourcePastRightAndBottom", 2, 2, 6, 6, 2, 1, all, {0, 0}},
      {"sourceLeftAndAbove", 0, 0, 4, 3, -1, -2, all, {0, 0}},
      {"negativeY", 0, -1, 4, 3, 0, 0, all, {0, 0}},
      {"negativeX", -2, 0, 4, 3, 0, 0, all, {0, 0}},
      {"negativeYThroughTheOrigin", 1, 1, 4, 3, 0, 0, all, {0, -3}},
      {"clipped", 0, 0, 4, 3, 0, 0, {1, 1, 3, 3}, {0, 0}},
      {"clippedAbove", 1, 0, 4, 3, 0, 0, {0, 2, 6, 5}, {0, 0}},
      {"clippedLeftWithNegativeY", 0, -1, 4, 3, 0, 0, {2, 0, 6, 5}, {0, 0}},
      {"clippedOutside", 0, 0, 4, 3, 0, 0, {4, 3, 6, 5}, {0, 0}},
  };
  auto value = [](int x, int y) { return RGB(40 * x + 1, 60 * y + 1, 77); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = MakeBitmap(4, 3, clBlack);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) src->Canvas()->SetPixel(x, y, value(x, y));
    auto dst = MakeBitmap(6, 5, clWhite);
    TMemoryDC dc({dst->ScanLine(0), 6, 5, dst->RowStride(), 3});
    dc.Origin = c.origin;
    dc.SetClipRect(c.clip);
    EXPECT_TRUE(BitBlt(&dc, c.x, c.y, c.w, c.h, src->Canvas()->Handle(), c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // The region's pixel at device (x, y), and the source pixel it comes from.
        const int rx = x - c.origin.X - c.x, ry = y - c.origin.Y - c.y;
        const int sx = c.sx + rx, sy = c.sy + ry;
        const bool copied = rx >= 0 && rx < c.w && ry >= 0 && ry < c.h && sx >= 0 && sx < 4 &&
                            sy >= 0 && sy < 3 && x >= c.clip.Left && x < c.clip.Right &&
                            y >= c.clip.Top && y < c.clip.Bottom;
        EXPECT_EQ(At(*dst, x, y), copied ? value(sx, sy) : clWhite) << x << "," << y;
      }
  }
}

// The fourth byte of a 32-bit pixel carries nothing: filling and copying from 24 bits write it as
// 0 whatever it held.
TEST(Bitmap, FillAndCopyFrom24BitsClearTheFourthByteOf32BitPixels) {
  auto mark = [](TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) b.ScanLine(y)[4 * x + 3] = 0x5A;
  };
  auto fourth = [](TBitmap& b) {
    std::vector<int> bytes;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) bytes.push_back(b.ScanLine(y)[4 * x + 3]);
    return bytes;
  };
  const std::vector<int> cleared(3 * 2, 0);
  for (TColor fill : {RGB(1, 2, 3), RGB(128, 128, 128)}) {
    auto b = MakeBitmap(3, 2, clBlack, pf32bit);
    mark(*b);
    b->Canvas()->Brush()->SetColor(fill);
    b->Canvas()->FillRect({0, 0, 3, 2});
    EXPECT_EQ(fourth(*b), cleared) << "fill " << std::hex << fill;
    EXPECT_EQ(At(*b, 2, 1), fill);
  }
  auto b32 = MakeBitmap(3, 2, clBlack, pf32bit);
  mark(*b32);
  auto b24 = MakeBitmap(3, 2, RGB(9, 8, 7));
  EXPECT_TRUE(BitBlt(b32->Canvas()->Handle(), 0, 0, 3, 2, b24->Canvas()->Handle(), 0, 0, SRCCOPY));
  EXPECT_EQ(fourth(*b32), cleared);
  EXPECT_EQ(At(*b32, 2, 1), RGB(9, 8, 7));
}

TEST(BitBlt, ConvertsBetween24And32BitAndReadsTheScreen) {
  auto b32Owner = MakeBitmap(2, 2, RGB(1, 2, 3), pf32bit);
  TBitmap& b32 = *b32Owner;
  auto b24Owner = MakeBitmap(2, 2, clWhite);
  TBitmap& b24 = *b24Owner;
  BitBlt(b24.Canvas()->Handle(), 0, 0, 2, 2, b32.Canvas()->Handle(), 0, 0, SRCCOPY);
  EXPECT_EQ(At(b24, 1, 1), RGB(1, 2, 3));

  HDC screen = GetDC(nullptr);
  BitBlt(screen, 10, 20, 2, 2, b24.Canvas()->Handle(), 0, 0, SRCCOPY);
  auto grabOwner = MakeBitmap(2, 2, clWhite);
  TBitmap& grab = *grabOwner;
  BitBlt(grab.Canvas()->Handle(), 0, 0, 2, 2, screen, 10, 20, SRCCOPY);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(At(grab, 0, 0), RGB(1, 2, 3));
}

TEST(Screen, OwnVirtualScreenIsBlackAndKeepsItsPixelsWhileADeviceIsInstalled) {
  TScreenDevice& own = ScreenDevice();
  EXPECT_EQ(own.Size().cx, 1024);
  EXPECT_EQ(own.Size().cy, 768);
  std::uint8_t pixel[3] = {9, 9, 9};
  own.Read({1023, 767, 1024, 768}, {pixel, 1, 1, 3, 3});
  EXPECT_EQ(pixel[0] | pixel[1] | pixel[2], 0);
  std::uint8_t mark[3] = {1, 2, 3};
  own.Write({5, 6, 6, 7}, {mark, 1, 1, 3, 3});

  TVirtualScreen device(4, 4);
  SetScreenDevice(&device);
  EXPECT_EQ(&ScreenDevice(), &device);
  SetScreenDevice(nullptr);
  ASSERT_EQ(&ScreenDevice(), &own);
  own.Read({5, 6, 6, 7}, {pixel, 1, 1, 3, 3});
  EXPECT_EQ(std::vector<int>(pixel, pixel + 3), (std::vector<int>{1, 2, 3}));
}

TEST(Colors, SystemColorsResolveAndPlainColorsPass) {
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(192, 192, 192));
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clNavy), clNavy);
  auto bOwner = MakeBitmap(1, 1, clBtnFace);
  TBitmap& b = *bOwner;
  EXPECT_EQ(At(b, 0, 0), RGB(192, 192, 192));
}

TEST(Font, AttributesNotifyOnChangeAndAssignCopiesAll) {
  TFont f;
  int changes = 0;
  f.OnChange = [&](TObject* s) {
    EXPECT_EQ(s, &f);
    ++changes;
  };
  f.SetHeight(-35);
  f.SetHeight(-35);
  f.SetStyle({fsBold, fsItalic});
  EXPECT_EQ(changes, 2);
  TFont g;
  g.SetName("Arial");
  g.SetColor(clNavy);
  g.SetCharset(ANSI_CHARSET);
  f.Assign(&g);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(f.Name(), "Arial");
  EXPECT_EQ(f.Height(), g.Height());
  EXPECT_TRUE(f.Style().Empty());
  EXPECT_EQ(f.Charset(), ANSI_CHARSET);
  f.Assign(&g);
  EXPECT_EQ(changes, 3);
}

TEST(Bitmap, EmptyBitmapWithOneHugeDimensionConvertsAtOnce) {
  TBitmap b;
  b.SetSize(0, 1 << 30);
  for (TPixelFormat f : {pf8bit, pf32bit, pf24bit}) b.SetPixelFormat(f);
  EXPECT_EQ(b.Height(), 1 << 30);
  EXPECT_TRUE(b.Empty());
}
