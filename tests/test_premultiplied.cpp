// A translucent window on a composing window system: the two renderings (over black, over white)
// made into one premultiplied picture, which the compositor's "over" lays on any background close
// to the pack's own blend over that background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lyth/controls/LythHint.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/wayland/Premultiplied.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/DemoBalloon.h"

namespace lyth {
namespace {

using wayland::OverChannel;
using wayland::PackOpaque;
using wayland::PackPremultiplied;

TEST(PremultipliedTest, PixelsOfKnownRenderings) {
  // Blue, green, red bytes over black and over white; the premultiplied blue, green, red, alpha.
  const struct {
    std::uint8_t Black[3], White[3], Packed[4];
  } cases[] = {
      {{0, 0, 0}, {255, 255, 255}, {0, 0, 0, 0}},          // nothing drawn: transparent
      {{10, 20, 30}, {10, 20, 30}, {10, 20, 30, 255}},     // opaque
      {{0, 0, 63}, {191, 191, 255}, {0, 0, 63, 64}},       // red at a quarter
      {{50, 50, 50}, {176, 177, 178}, {50, 50, 50, 128}},  // alpha 129, 128, 127: the middle
  };
  for (const auto& c : cases) {
    std::uint8_t black[4] = {c.Black[0], c.Black[1], c.Black[2], 0};
    std::uint8_t white[4] = {c.White[0], c.White[1], c.White[2], 0};
    std::uint8_t out[4] = {};
    PackPremultiplied({black, 1, 1, 4, 3}, {white, 1, 1, 4, 3}, {0, 0, 1, 1}, {out, 1, 1, 4, 4});
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(c.Packed, c.Packed + 4));
  }
  std::uint8_t opaque[3] = {1, 2, 3}, out[4] = {};
  PackOpaque({opaque, 1, 1, 3, 3}, {0, 0, 1, 1}, {out, 1, 1, 4, 4});
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 2, 3, 255}));
  // The compositor's over: colour + background * (255 - alpha) / 255, rounded.
  EXPECT_EQ(OverChannel(0, 0, 200), 200);
  EXPECT_EQ(OverChannel(100, 255, 200), 100);
  EXPECT_EQ(OverChannel(32, 64, 100), 32 + 75);  // 100 * 191 / 255 = 74.9
}

// The demo's balloon (its hint component's settings) over every grey level and a few colours:
// composed from the two renderings, it is the balloon blended over that background within 3 a
// channel, and within 1 for most of its pixels. No premultiplied pixel can do better for every
// background: the pack's blends shift right by 8 (divide by 256) and truncate, four of them on
// the body's pixels (shadow, body, caption shadow, text), so the pack's own result is not an
// affine function of the background, and strays from every straight line by up to 3 levels.
TEST(PremultipliedTest, BalloonComposedOverAnyBackgroundIsItsOwnBlendWithin3) {
  TLythHintFrame frame;
  TLythHintCaption caption;
  lyth::testing::SetUpDemoBalloon("You can set Caption.Opacity", caption, frame);
  const int w = frame.GetOuterWidth(), h = frame.GetOuterHeight();
  auto render = [&](TColor background, TBitmap& b) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    FillBitmap(&b, background);
    frame.Paint(b.Canvas());
    caption.Draw(b.Canvas(), frame.CaptionLeft, frame.CaptionTop);
  };
  TBitmap black, white;
  render(clBlack, black);
  render(clWhite, white);
  std::vector<std::uint8_t> packed(std::size_t(w) * h * 4);
  PackPremultiplied(black.Pixels(), white.Pixels(), {0, 0, w, h}, {packed.data(), w, h, w * 4, 4});

  std::vector<TColor> backgrounds;
  for (int g = 0; g < 256; ++g) backgrounds.push_back(RGB(g, g, g));
  for (TColor c : {RGB(10, 200, 90), RGB(255, 0, 128), RGB(0x20, 0x40, 0x60)})
    backgrounds.push_back(c);
  int worst = 0, translucent = 0;
  long long within1 = 0, all = 0;
  for (TColor background : backgrounds) {
    TBitmap own;
    render(background, own);
    const std::uint8_t under[3] = {std::uint8_t(background >> 16), std::uint8_t(background >> 8),
                                   std::uint8_t(background)};  // blue, green, red
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* o = own.ScanLine(y);
      const std::uint8_t* p = &packed[std::size_t(y) * w * 4];
      for (int x = 0; x < w; ++x, o += 3, p += 4) {
        if (background == clBlack && p[3] != 0 && p[3] != 255) ++translucent;
        for (int c = 0; c < 3; ++c) {
          const int d = std::abs(int(OverChannel(p[c], p[3], under[c])) - int(o[c]));
          worst = std::max(worst, d);
          within1 += d <= 1;
          ++all;
        }
      }
    }
  }
  EXPECT_LE(worst, 3);
  EXPECT_GE(double(within1) / double(all), 0.85) << "within 1";
  EXPECT_GT(translucent, w * h / 2) << "most of the balloon lets its background through";
}

}  // namespace
}  // namespace lyth
