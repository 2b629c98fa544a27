// Icons (lyth/platform/graphics/Icon.h) and the application's icon: this program carries the demo's
// icon resources, MAINICON and MAINICON_ALPHA (see the lyth_add_resources call in
// tests/CMakeLists.txt), so its forms show that icon. test_platform is a program without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/Icon.h"
#include "lyth/platform/graphics/Resources.h"
#include "lyth/platform/headless/HeadlessBackend.h"

namespace lyth {
namespace {

const std::string kPictures = std::string(LYTH_SOURCE_DIR) + "/demo/pictures/";

void Load(TBitmap& Bitmap, const std::string& File) {
  Bitmap.LoadFromFile(kPictures + File);
}

// 0xAARRGGBB of (x, y) as the two BMP files say: the colour picture's pixel and the grey map's
// level.
std::uint32_t FromFiles(const TBitmap& Colours, const TBitmap& Alpha, int x, int y) {
  const Byte* c = Colours.ScanLine(y) + x * 3;
  const Byte* a = Alpha.ScanLine(y) + x * 3;
  return std::uint32_t(a[1]) << 24 | std::uint32_t(c[2]) << 16 | std::uint32_t(c[1]) << 8 | c[0];
}

void ExpectTheDemoIcon(const TIcon& Icon) {
  TBitmap colours, alpha;
  Load(colours, "MainIcon.bmp");
  Load(alpha, "MainIconAlpha.bmp");
  ASSERT_EQ(Icon.Width(), 32);
  ASSERT_EQ(Icon.Height(), 32);
  const std::vector<std::uint32_t> argb = Icon.Argb();
  ASSERT_EQ(argb.size(), 32u * 32u);
  int opaque = 0, clear = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t want = FromFiles(colours, alpha, x, y);
      ASSERT_EQ(argb[std::size_t(y * 32 + x)], want) << "at (" << x << ", " << y << ")";
      opaque += (want >> 24) == 255;
      clear += (want >> 24) == 0;
    }
  // The picture has both, so a mixed-up map would show.
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
  const Byte* c = colours.ScanLine(16) + 16 * 3;
  EXPECT_EQ(Icon.Pixel(16, 16), RGB(c[2], c[1], c[0]));
  EXPECT_EQ(Icon.Alpha(16, 16), alpha.ScanLine(16)[16 * 3 + 1]);
  EXPECT_EQ(Icon.Alpha(32, 0), 0);
  EXPECT_EQ(Icon.Pixel(-1, 0), 0);
}

TEST(Icon, ReadsTheColoursAndTheAlphaMapFromIconResources) {
  TIcon icon;
  EXPECT_TRUE(icon.Empty());
  icon.LoadFromResourceName(HInstance, "mainicon");  // names regardless of case
  ExpectTheDemoIcon(icon);
  TIcon copy;
  copy.Assign(&icon);
  ExpectTheDemoIcon(copy);
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_TRUE(copy.Argb().empty());
}

// Resources registered by the test under names of their own.
TEST(Icon, WithoutAnAlphaMapIsOpaqueAndBadResourcesLeaveItAsItWas) {
  TBitmap colours;
  colours.SetSize(3, 2);
  colours.ScanLine(1)[6] = 30;  // blue, green, red of (2, 1)
  colours.ScanLine(1)[7] = 20;
  colours.ScanLine(1)[8] = 10;
  TBitmap smallMap;
  smallMap.SetSize(2, 2);
  static const std::vector<Byte> picture = colours.SaveToBytes();
  static const std::vector<Byte> map = smallMap.SaveToBytes();
  static const Byte garbage[] = {'n', 'o', 't', ' ', 'B', 'M', 'P'};
  RegisterResource({"PLAIN", "ICON", picture.data(), picture.size()});
  RegisterResource({"MISMATCHED", "ICON", picture.data(), picture.size()});
  RegisterResource({"MISMATCHED_ALPHA", "ICON", map.data(), map.size()});
  RegisterResource({"BROKEN", "ICON", garbage, sizeof garbage});
  RegisterResource({"ABITMAP", "BITMAP", picture.data(), picture.size()});

  TIcon icon;
  icon.LoadFromResourceName(HInstance, "PLAIN");
  ASSERT_EQ(icon.Width(), 3);
  ASSERT_EQ(icon.Height(), 2);
  EXPECT_EQ(icon.Argb(), (std::vector<std::uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                                     0xFF000000, 0xFF0A141E}));
  const std::vector<std::uint32_t> before = icon.Argb();
  EXPECT_THROW(icon.LoadFromResourceName(HInstance, "MISMATCHED"), EInvalidGraphic);
  EXPECT_THROW(icon.LoadFromResourceName(HInstance, "BROKEN"), EInvalidGraphic);
  EXPECT_THROW(icon.LoadFromResourceName(HInstance, "ABITMAP"), EResNotFound);  // not an ICON
  EXPECT_THROW(icon.LoadFromResourceName(HInstance, "NOSUCHICON"), EResNotFound);
  EXPECT_EQ(icon.Argb(), before);
  EXPECT_THROW(icon.SetPictures(colours, &smallMap), EInvalidGraphic);
  EXPECT_EQ(icon.Argb(), before);
}

// A pixel's opacity is the mean of the alpha map's red, green and blue, so that a map whose
// channels differ (or a colour picture used as one) gives neither channel alone; the map may have
// any pixel format.
TEST(Icon, OpacityIsTheMeanOfTheAlphaMapsThreeChannels) {
  struct Case {
    Byte blue, green, red, opacity;
  };
  const Case cases[] = {{0, 0, 255, 85},   {0, 255, 0, 85},      {255, 0, 0, 85},
                        {30, 60, 120, 70}, {200, 10, 90, 100},   {255, 255, 0, 170},
                        {90, 90, 90, 90},  {255, 255, 255, 255}, {0, 0, 0, 0}};
  const int n = int(std::size(cases));
  TBitmap colours;
  colours.SetSize(n, 1);
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    SCOPED_TRACE(format == pf24bit ? "24-bit map" : "32-bit map");
    TBitmap alpha;
    alpha.SetPixelFormat(format);
    alpha.SetSize(n, 1);
    for (int i = 0; i < n; ++i)
      alpha.Canvas()->SetPixel(i, 0, RGB(cases[i].red, cases[i].green, cases[i].blue));
    TIcon icon;
    icon.SetPictures(colours, &alpha);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(int(icon.Alpha(i, 0)), int(cases[i].opacity))
          << "blue " << int(cases[i].blue) << ", green " << int(cases[i].green) << ", red "
          << int(cases[i].red);
  }
}

class AppIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Reset();
    auto owned = std::make_unique<THeadlessBackend>();
    headless_ = owned.get();
    SetBackend(std::move(owned));
  }
  void TearDown() override {
    Application->Reset();
    SetBackend(nullptr);
  }
  THeadlessBackend* headless_ = nullptr;
};

TEST_F(AppIcon, EveryFormOfAProgramWithAMainIconShowsIt) {
  EXPECT_TRUE(Application->Icon()->Empty());
  Application->Initialize();
  ExpectTheDemoIcon(*Application->Icon());
  TForm* main = nullptr;
  Application->CreateForm(main);
  auto* other = new TForm(Application);
  other->Show();
  Application->ProcessMessages();
  for (TForm* form : {main, other}) {
    const TIcon* shown = headless_->WindowIcon(form->NativeWindow());
    ASSERT_NE(shown, nullptr);
    ExpectTheDemoIcon(*shown);
  }
  // Pop-ups are no forms: the hint window has none.
  ASSERT_NE(Application->HintWindow(), nullptr);
  Application->HintWindow()->HandleNeeded();
  EXPECT_EQ(headless_->WindowIcon(Application->HintWindow()->NativeWindow()), nullptr);

  // A new icon shows on the windows that exist; an empty one takes it away.
  TBitmap red;
  red.SetSize(2, 2);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect({0, 0, 2, 2});
  Application->Icon()->SetPictures(red, nullptr);
  ASSERT_NE(headless_->WindowIcon(other->NativeWindow()), nullptr);
  EXPECT_EQ(headless_->WindowIcon(other->NativeWindow())->Argb(),
            std::vector<std::uint32_t>(4, 0xFFFF0000));
  Application->Icon()->Clear();
  EXPECT_EQ(headless_->WindowIcon(main->NativeWindow()), nullptr);
  // A window made again (a new handle) gets the icon of the time.
  Application->Icon()->LoadFromResourceName(HInstance, "MAINICON");
  other->DestroyHandle();
  other->HandleNeeded();
  ASSERT_NE(headless_->WindowIcon(other->NativeWindow()), nullptr);
  ExpectTheDemoIcon(*headless_->WindowIcon(other->NativeWindow()));
}

}  // namespace
}  // namespace lyth
