// The textured bevel panel: tiling, bevel rings, corner smoothing, the cached face and painting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lyth/controls/LythPanel.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

using lyth::testing::Blend;
using lyth::testing::FormData;
using lyth::testing::Pixels;
using lyth::testing::Solid;

const Byte* Px(const TBitmap* b, int x, int y) {
  return b->ScanLine(y) + 3 * x;
}

// A tile whose every pixel tells where in the tile it lies: blue x, green y, red x + y.
std::unique_ptr<TBitmap> Patterned(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Byte* p = b->ScanLine(y) + 3 * x;
      p[0] = Byte(x);
      p[1] = Byte(y);
      p[2] = Byte(x + y);
    }
  return b;
}

class PanelTest : public lyth::testing::HeadlessTest {
 protected:
  // A shown borderless form with a client area of W x H.
  TForm* MakeForm(int W, int H) { return lyth::testing::ShowBorderlessForm(50, 40, W, H); }
  // A panel of W x H that belongs to no window.
  std::unique_ptr<TLythPanel> Loose(int W, int H) {
    auto panel = std::make_unique<TLythPanel>(nullptr);
    panel->SetBounds(0, 0, W, H);
    return panel;
  }
};

TEST_F(PanelTest, StartsAt100By75WithAButtonFaceTileAndThreeRings) {
  TLythPanel panel(nullptr);
  EXPECT_EQ(panel.Width(), 100);
  EXPECT_EQ(panel.Height(), 75);
  EXPECT_EQ(panel.BevelWidth(), 3);
  EXPECT_EQ(panel.Texture()->Width(), 10);
  EXPECT_EQ(panel.Texture()->Height(), 10);
  EXPECT_EQ(panel.Texture()->PixelFormat(), pf24bit);
  EXPECT_EQ(panel.Texture()->Canvas()->Pixel(5, 5), ColorToRGB(clBtnFace));
  ASSERT_EQ(panel.Buffer()->Width(), 100);
  ASSERT_EQ(panel.Buffer()->Height(), 75);
  // The face is built already: the inside is the tile blended at alpha 0.
  const Byte* inside = Px(panel.Buffer(), 50, 40);
  EXPECT_EQ(inside[0], Blend(0, 0, GetBValue(ColorToRGB(clBtnFace))));
  // The platform panel's own bevel still insets the client area by 1 pixel.
  EXPECT_EQ(panel.TCustomPanel::BevelWidth(), 1);
}

TEST_F(PanelTest, RingsFadeFromOpaqueAtTheEdgeInward) {
  struct TCase {
    int Width;
    std::vector<int> Levels;
  };
  const TCase cases[] = {
      {5, {255, 204, 153, 102, 51}},
      {3, {255, 170, 85}},
      {1, {255}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("BevelWidth " + std::to_string(c.Width));
    auto panel = Loose(40, 30);
    panel->SetTexture(Solid(4, 4, RGB(100, 100, 100)).get());
    panel->SetBevelWidth(c.Width);
    const TBitmap* face = panel->Buffer();
    for (int e = 0; e < c.Width; ++e) {
      const int g = c.Levels[e];
      // Light on the left and top, dark on the right and bottom, away from the corners.
      EXPECT_EQ(Px(face, e, 15)[0], Blend(255, g, 100)) << "left, ring " << e;
      EXPECT_EQ(Px(face, 20, e)[1], Blend(255, g, 100)) << "top, ring " << e;
      EXPECT_EQ(Px(face, 39 - e, 15)[2], Blend(0, g, 100)) << "right, ring " << e;
      EXPECT_EQ(Px(face, 20, 29 - e)[0], Blend(0, g, 100)) << "bottom, ring " << e;
    }
    // Inside the last ring the alpha map is 0.
    EXPECT_EQ(Px(face, c.Width, 15)[0], 99);
    EXPECT_EQ(Px(face, 20, 15)[0], 99);
    // The outermost corners: top-left and bottom-left white, top-right and bottom-right black
    // (the outermost rows and columns are never smoothed).
    EXPECT_EQ(Px(face, 0, 0)[0], 254);
    EXPECT_EQ(Px(face, 0, 29)[0], 254);
    EXPECT_EQ(Px(face, 39, 0)[0], 0);
    EXPECT_EQ(Px(face, 39, 29)[0], 0);
  }
}

// The face is the tiling, then the colour bevel (rings, BevelWidth div 2 smoothing passes on the
// top-right and bottom-left squares) blended through the unsmoothed alpha rings.
TEST_F(PanelTest, FaceIsTheTilingUnderTheSmoothedBevel) {
  // Also bevels wider than the panel's shorter side, as wide as its longer one, and wider; just
  // under and at half the shorter side (where rings begin to meet); panels taller than the rows
  // the bevel is worked out in at a time, and one pixel thin.
  struct TCase {
    int W, H;
    std::vector<int> Bevels;
  };
  const TCase cases[] = {{41, 29, {1, 2, 3, 5, 8, 14, 15, 20, 35, 41, 60}},
                         {70, 150, {1, 5, 34, 35, 36, 70, 75}},
                         {131, 66, {3, 32, 33, 64, 65}},
                         {1, 90, {1, 2}},
                         {90, 1, {1, 2}},
                         {2, 2, {1, 2}},
                         {3, 3, {1, 2}}};
  for (const TCase& c : cases)
    for (int bw : c.Bevels) {
      SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + ", BevelWidth " +
                   std::to_string(bw));
      const int W = c.W, H = c.H;
      auto tile = Patterned(16, 12);
      auto panel = Loose(W, H);
      panel->SetTexture(tile.get());
      panel->SetBevelWidth(bw);

      TBitmap expected, colour, alpha;
      expected.SetSize(W, H);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          std::copy_n(Px(tile.get(), x % 16, y % 12), 3, expected.ScanLine(y) + 3 * x);
      colour.SetSize(W, H);
      alpha.SetSize(W, H);
      for (int e = 0; e < bw; ++e) {
        const Byte g = Byte(255 - e * 256 / bw);
        panel->DrawFrame(&colour, e, e, W - e - 1, H - e - 1, clWhite, clBlack);
        panel->DrawFrame(&alpha, e, e, W - e - 1, H - e - 1, RGB(g, g, g), RGB(g, g, g));
      }
      for (int i = 0; i < bw / 2; ++i) {
        SmoothRect(&colour, W - bw, 0, W - 1, bw - 1);
        SmoothRect(&colour, 0, H - bw, bw - 1, H - 1);
      }
      BlendMaps(&colour, 0, 0, W, H, &alpha, 0, 0, expected.Canvas(), 0, 0);
      EXPECT_EQ(Pixels(*panel->Buffer()), Pixels(expected));
    }
  // Smoothing happened on the top-right square only, not on the top-left one: ring 1's corner
  // there is no longer the plain black of the ring.
  auto panel = Loose(41, 29);
  panel->SetTexture(Solid(1, 1, clBlack).get());
  panel->SetBevelWidth(5);
  EXPECT_EQ(Px(panel->Buffer(), 1, 1)[0], Blend(255, 204, 0));
  EXPECT_NE(Px(panel->Buffer(), 39, 1)[0], Blend(0, 204, 0));
}

TEST_F(PanelTest, DrawFrameFollowsTheLineRules) {
  TBitmap b;
  b.SetSize(6, 5);
  FillBitmap(&b, clGray);
  TLythPanel panel(nullptr);
  panel.DrawFrame(&b, 0, 0, 5, 4, clRed, clBlue);
  const char* expected[] = {
      "RRRRRB", "R....B", "R....B", "R....B", "RBBBBB",
  };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const TColor c = b.Canvas()->Pixel(x, y);
      const char got = c == clRed ? 'R' : c == clBlue ? 'B' : c == clGray ? '.' : '?';
      EXPECT_EQ(got, expected[y][x]) << "at " << x << "," << y;
    }

  // Rings as the bevel draws them: each ring's top-left and bottom-left corners white, its
  // top-right and bottom-right ones black (before any smoothing).
  TBitmap rings;
  rings.SetSize(12, 10);
  FillBitmap(&rings, clGray);
  for (int e = 0; e < 3; ++e) panel.DrawFrame(&rings, e, e, 11 - e, 9 - e, clWhite, clBlack);
  TCanvas& c = *rings.Canvas();
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(c.Pixel(e, e), clWhite) << e;
    EXPECT_EQ(c.Pixel(e, 9 - e), clWhite) << e;
    EXPECT_EQ(c.Pixel(11 - e, e), clBlack) << e;
    EXPECT_EQ(c.Pixel(11 - e, 9 - e), clBlack) << e;
  }
  EXPECT_EQ(c.Pixel(3, 3), clGray);
}

TEST_F(PanelTest, TilesFromTheTopLeftOneMoreThanFits) {
  // The demo panel: 375 x 344 with a 128 x 128 tile gives tiles at 0, 128 and 256 both ways.
  auto tile = Patterned(128, 128);
  auto panel = Loose(375, 344);
  panel->SetTexture(tile.get());
  panel->SetBevelWidth(0);
  const TBitmap* face = panel->Buffer();
  ASSERT_EQ(face->Width(), 375);
  ASSERT_EQ(face->Height(), 344);
  bool same = true;
  for (int y = 0; y < 344 && same; ++y)
    for (int x = 0; x < 375 && same; ++x)
      same = std::equal(Px(face, x, y), Px(face, x, y) + 3, Px(tile.get(), x % 128, y % 128));
  EXPECT_TRUE(same) << "without a bevel the face is the plain tiling";
  EXPECT_EQ(Px(face, 256, 128)[0], 0);
  EXPECT_EQ(Px(face, 256, 128)[1], 0);
  EXPECT_EQ(Px(face, 374, 343)[0], 374 - 256);
  EXPECT_EQ(Px(face, 374, 343)[1], 343 - 256);

  // With the bevel every pixel inside the rings is blended at alpha 0.
  panel->SetBevelWidth(5);
  const Byte* t = Px(tile.get(), 200 % 128, 300 % 128);
  const Byte* p = Px(panel->Buffer(), 200, 300);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], (255 * t[k]) >> 8);

  // A tile larger than the panel: one tile at (0, 0).
  auto big = Patterned(200, 150);
  auto small = Loose(100, 75);
  small->SetTexture(big.get());
  small->SetBevelWidth(0);
  EXPECT_EQ(Px(small->Buffer(), 99, 74)[0], 99);
  EXPECT_EQ(Px(small->Buffer(), 99, 74)[1], 74);
}

TEST_F(PanelTest, UnderABevelFullBytesLoseOneAndZerosStay) {
  struct TCase {
    int Bevel;
    Byte Expected[3];  // blue, green, red of a tile pixel (128, 0, 255)
  };
  const TCase cases[] = {{3, {127, 0, 254}}, {0, {128, 0, 255}}, {-2, {128, 0, 255}}};
  for (const TCase& c : cases) {
    auto panel = Loose(30, 20);
    panel->SetTexture(Solid(3, 3, RGB(255, 0, 128)).get());
    panel->SetBevelWidth(c.Bevel);
    EXPECT_EQ(panel->BevelWidth(), c.Bevel < 0 ? 0 : c.Bevel);
    const Byte* p = Px(panel->Buffer(), 15, 10);
    EXPECT_EQ(p[0], c.Expected[0]) << c.Bevel;
    EXPECT_EQ(p[1], c.Expected[1]) << c.Bevel;
    EXPECT_EQ(p[2], c.Expected[2]) << c.Bevel;
  }
}

TEST_F(PanelTest, AnEmptyTextureShowsThePlainBevelOverButtonFace) {
  auto panel = Loose(30, 20);
  TBitmap empty;
  panel->SetTexture(&empty);
  EXPECT_EQ(panel->Texture()->Width(), 0);
  const TColor face = ColorToRGB(clBtnFace);
  ASSERT_EQ(panel->Buffer()->Width(), 30);
  EXPECT_EQ(Px(panel->Buffer(), 15, 10)[2], Blend(0, 0, GetRValue(face)));
  EXPECT_EQ(Px(panel->Buffer(), 0, 10)[2], Blend(255, 255, GetRValue(face)));
  panel->SetBevelWidth(0);
  EXPECT_EQ(panel->Buffer()->Canvas()->Pixel(15, 10), face);
  // A texture 0 pixels high, too.
  TBitmap flat;
  flat.SetSize(8, 0);
  panel->SetTexture(&flat);
  EXPECT_EQ(panel->Buffer()->Canvas()->Pixel(29, 19), face);
}

TEST_F(PanelTest, WritersAlwaysRebuildButChangesInPlaceWaitForTheNextRebuild) {
  auto panel = Loose(30, 20);
  auto tile = Solid(4, 4, clBlack);
  panel->SetTexture(tile.get());
  panel->SetBevelWidth(0);
  EXPECT_EQ(panel->Buffer()->Canvas()->Pixel(10, 10), clBlack);

  FillBitmap(panel->Texture(), clWhite);  // in place: no rebuild
  EXPECT_EQ(panel->Buffer()->Canvas()->Pixel(10, 10), clBlack);
  panel->SetBevelWidth(0);  // the same value still rebuilds
  EXPECT_EQ(panel->Buffer()->Canvas()->Pixel(10, 10), clWhite);

  FillBitmap(tile.get(), clRed);
  panel->SetTexture(tile.get());
  EXPECT_EQ(panel->Buffer()->Canvas()->Pixel(10, 10), clRed);
  FillBitmap(tile.get(), clBlue);  // the panel copied the picture
  EXPECT_EQ(panel->Texture()->Canvas()->Pixel(0, 0), clRed);
  panel->SetTexture(tile.get());  // the same bitmap again rebuilds
  EXPECT_EQ(panel->Buffer()->Canvas()->Pixel(10, 10), clBlue);
}

// Each writer repaints the shown panel with its new face.
TEST_F(PanelTest, WritersRepaintTheShownPanel) {
  TForm* form = MakeForm(120, 80);
  auto* panel = new TLythPanel(form);
  panel->SetParent(form);
  panel->SetAlign(alClient);
  Application->RunUntilIdle();
  const auto shown = [&] {
    return Pixels(headless->PresentedPixels(form->NativeWindow()), {0, 0, 120, 80});
  };
  panel->SetBevelWidth(9);
  Application->RunUntilIdle();
  EXPECT_EQ(shown(), Pixels(*panel->Buffer())) << "after SetBevelWidth";
  panel->SetTexture(Patterned(16, 16).get());
  Application->RunUntilIdle();
  EXPECT_EQ(shown(), Pixels(*panel->Buffer())) << "after SetTexture";
}

TEST_F(PanelTest, PaintCopiesTheFaceAndRebuildsOnlyWhenTheSizeChanged) {
  TForm* form = MakeForm(200, 120);
  auto* panel = new TLythPanel(form);
  panel->SetParent(form);
  panel->SetAlign(alClient);
  panel->SetTexture(Patterned(32, 32).get());
  panel->SetBevelWidth(4);
  Application->RunUntilIdle();
  TPixelView shown = headless->PresentedPixels(form->NativeWindow());
  ASSERT_EQ(panel->Buffer()->Width(), 200);
  EXPECT_EQ(Pixels(shown, {0, 0, 200, 120}), Pixels(*panel->Buffer()));

  // Repainting the unchanged window gives the same pixels.
  const std::vector<Byte> before = Pixels(shown, {0, 0, 200, 120});
  panel->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(Pixels(headless->PresentedPixels(form->NativeWindow()), {0, 0, 200, 120}), before);

  // Resized, the writer rebuilds at the new size, but the size is recorded only by a paint: the
  // first paint rebuilds again and so takes up a tile changed in place meanwhile.
  form->SetClientWidth(150);
  ASSERT_EQ(panel->Width(), 150);
  panel->SetBevelWidth(4);
  ASSERT_EQ(panel->Buffer()->Width(), 150);
  FillBitmap(panel->Texture(), clWhite);
  Application->RunUntilIdle();
  shown = headless->PresentedPixels(form->NativeWindow());
  EXPECT_EQ(shown.At(75, 60)[0], 254);
  EXPECT_EQ(Pixels(shown, {0, 0, 150, 120}), Pixels(*panel->Buffer()));

  // Without a size change a paint does not rebuild.
  FillBitmap(panel->Texture(), clBlack);
  panel->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(headless->PresentedPixels(form->NativeWindow()).At(75, 60)[0], 254);
}

TEST_F(PanelTest, AlignedChildrenSitInsideTheOnePixelInset) {
  TForm* form = MakeForm(375, 344);
  auto* panel = new TLythPanel(form);
  panel->SetParent(form);
  panel->SetAlign(alClient);
  auto* child = new TGraphicControl(form);
  child->SetAlign(alTop);
  child->SetHeight(35);
  child->SetParent(panel);
  EXPECT_EQ(child->BoundsRect(), Rect(1, 1, 374, 36));
}

// Loading runs BevelWidth's writer with the tile of that moment; the stored picture is read into
// the existing tile without the writer, and the first paint (the size differs from the 100 x 75
// recorded at construction) takes it up.
TEST_F(PanelTest, AFormResourcesTextureIsTakenUpAtTheFirstPaint) {
  auto tile = Solid(8, 8, RGB(230, 229, 152));
  const std::string text =
      "object F: TForm\n"
      "  object LythPanel1: TLythPanel\n"
      "    Left = 0\n    Top = 0\n    Width = 160\n    Height = 90\n"
      "    BevelWidth = 5\n    FullRepaint = True\n"
      "    Texture.Data = {" +
      FormData(*tile) +
      "}\n"
      "  end\n"
      "end\n";
  TForm* form = MakeForm(160, 90);
  RegisterLythPanel();  // a program reading forms registers the classes they name first
  ReadForm(form, text, "panel.lfm");
  auto* panel = dynamic_cast<TLythPanel*>(form->FindComponent("LythPanel1"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->BevelWidth(), 5);
  EXPECT_EQ(panel->Texture()->Width(), 8);
  const TColor btnFace = ColorToRGB(clBtnFace);
  EXPECT_EQ(Px(panel->Buffer(), 80, 45)[2], Blend(0, 0, GetRValue(btnFace)));
  Application->RunUntilIdle();
  EXPECT_EQ(Px(panel->Buffer(), 80, 45)[2], Blend(0, 0, 230));
  EXPECT_EQ(headless->PresentedPixels(form->NativeWindow()).At(80, 45)[2], Blend(0, 0, 230));

  const TClassInfo* info = FindClass("TLythPanel");
  ASSERT_NE(info, nullptr);
  for (const char* name : {"BevelWidth", "Texture", "FullRepaint", "Align", "UseDockManager"})
    EXPECT_NE(info->FindProperty(name), nullptr) << name;
}

}  // namespace
}  // namespace lyth
