// Bitmaps, canvas drawing and block copies.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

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

}  // namespace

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
