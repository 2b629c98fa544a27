// PNG snapshots: written pixels read back unchanged, failures name the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/Errors.h"
#include "platform/base/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Png.h"

namespace lyth {
namespace {

std::string TempName(const std::string& stem) {
  return ::testing::TempDir() + "lyth_" + stem + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
}

TEST(Png, RoundTripsThreeAndFourBytePixels) {
  for (int pixelBytes : {3, 4}) {
    const int w = 5, h = 3;
    const std::ptrdiff_t stride = w * pixelBytes + 3;  // with slack at the end of each row
    std::vector<std::uint8_t> bits(std::size_t(stride * h), 0xEE);
    TPixelView v{bits.data(), w, h, stride, pixelBytes};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = v.At(x, y);
        p[0] = std::uint8_t(x * 40);       // blue
        p[1] = std::uint8_t(y * 70);       // green
        p[2] = std::uint8_t(200 + x + y);  // red
      }
    const std::string file = TempName(std::to_string(pixelBytes));
    SavePng(v, file);
    int rw = 0, rh = 0;
    const std::vector<std::uint8_t> rgb = LoadPngRgb(file, rw, rh);
    std::remove(file.c_str());
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    ASSERT_EQ(rgb.size(), std::size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = &rgb[std::size_t((y * w + x) * 3)];
        EXPECT_EQ(p[0], 200 + x + y);
        EXPECT_EQ(p[1], y * 70);
        EXPECT_EQ(p[2], x * 40);
      }
  }
}

TEST(Png, FailuresNameTheFile) {
  std::uint8_t pixel[3] = {};
  const TPixelView one{pixel, 1, 1, 3, 3};
  const std::string missingDir = ::testing::TempDir() + "no_such_dir_lyth/x.png";
  try {
    SavePng(one, missingDir);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(missingDir), std::string::npos) << e.what();
  }
  EXPECT_THROW(SavePng(TPixelView{pixel, 0, 1, 3, 3}, TempName("empty")), EPlatformError);

  int w = 0, h = 0;
  try {
    LoadPngRgb(missingDir, w, h);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(missingDir), std::string::npos) << e.what();
  }
  // Not a PNG file.
  const std::string junk = TempName("junk");
  if (std::FILE* f = std::fopen(junk.c_str(), "wb")) {
    std::fputs("not a png", f);
    std::fclose(f);
  }
  EXPECT_THROW(LoadPngRgb(junk, w, h), EPlatformError);
  std::remove(junk.c_str());
}

TEST(Png, SavesPaletteBitmapsThroughThePalette) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf8bit);
  bmp.SetSize(2, 1);
  bmp.Palette()[0] = {10, 20, 30, 0};
  bmp.Palette()[7] = {1, 2, 3, 0};
  bmp.ScanLine(0)[0] = 0;
  bmp.ScanLine(0)[1] = 7;
  const std::string file = TempName("pal");
  SaveBitmapPng(bmp, file);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> rgb = LoadPngRgb(file, w, h);
  std::remove(file.c_str());
  ASSERT_EQ(rgb.size(), 6u);
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{30, 20, 10, 3, 2, 1}));
}

}  // namespace
}  // namespace lyth
