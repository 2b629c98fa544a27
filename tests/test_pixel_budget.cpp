// The pixel budget of the process: every bitmap, surface, backend buffer, size-bound cache of a
// control and picture file a form holds takes its bytes from it, so that forms of any number of
// large controls end in an error at their place instead of the machine running out of memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lyth/controls/LythCheckBox.h"
#include "lyth/controls/LythPanel.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/PixelBudget.h"
#include "lyth/platform/components/FormPictures.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "tests/support/Headless.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

// The budget lowered (or raised) for one test: Limit bytes more than what is in use now.
class TBudgetScope {
 public:
  explicit TBudgetScope(std::uint64_t Spare) : old_(TPixelBudget::Instance().Limit()) {
    TPixelBudget::Instance().SetLimit(TPixelBudget::Instance().Used() + Spare);
  }
  ~TBudgetScope() { TPixelBudget::Instance().SetLimit(old_); }

 private:
  std::uint64_t old_;
};

class PixelBudget : public lyth::testing::HeadlessTest {};

TEST_F(PixelBudget, AChargeGrowsOnlyWithinTheLimitAndGivesBackWhatItHeld) {
  TPixelBudget& budget = TPixelBudget::Instance();
  EXPECT_EQ(budget.Limit(), kDefaultPixelBudget);
  const std::uint64_t used = budget.Used();
  const TBudgetScope scope(1000);
  {
    TPixelCharge a, b;
    a.Set(600, "a");
    EXPECT_EQ(budget.Used(), used + 600);
    try {
      b.Set(401, "the second");
      ADD_FAILURE() << "taken";
    } catch (const EPlatformError& e) {
      EXPECT_NE(std::string(e.what()).find("pixel budget exceeded: the second needs 401 bytes"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(b.Bytes(), 0u);
    // TrySet: the same test, without a message.
    EXPECT_FALSE(b.TrySet(401));
    EXPECT_EQ(b.Bytes(), 0u);
    EXPECT_EQ(budget.Used(), used + 600);
    EXPECT_TRUE(b.TrySet(300));
    EXPECT_EQ(budget.Used(), used + 900);
    b.Set(400, "b");
    a.Set(100, "a");  // a shrink is always given back
    EXPECT_EQ(budget.Used(), used + 500);
    // A lower limit refuses new growth only.
    budget.SetLimit(used + 200);
    EXPECT_THROW(a.Set(101, "a"), EPlatformError);
    EXPECT_EQ(budget.Used(), used + 500);
  }
  EXPECT_EQ(budget.Used(), used);
}

TEST_F(PixelBudget, ABitmapPastTheBudgetIsRefusedAndStaysAsItWas) {
  TBitmap b;
  b.SetSize(20, 20);
  b.ScanLine(0)[0] = 7;
  TBitmap big;
  big.SetSize(100, 100);
  const TBudgetScope scope(100);
  const auto unchanged = [&] {
    EXPECT_EQ(b.Width(), 20);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_EQ(b.ScanLine(0)[0], 7);
  };
  EXPECT_THROW(b.SetSize(40, 40), EPlatformError);
  unchanged();
  EXPECT_THROW(b.SetPixelFormat(pf32bit), EPlatformError);
  unchanged();
  EXPECT_THROW(b.Assign(&big), EPlatformError);
  unchanged();
  const std::vector<Byte> bmp = big.SaveToBytes();
  EXPECT_THROW(b.LoadFromBytes(bmp.data(), bmp.size(), "big.bmp"), EPlatformError);
  unchanged();
  b.SetSize(5, 5);  // smaller is always possible
  EXPECT_EQ(b.Width(), 5);
}

// Many large controls: the first that does not fit ends the form at its own line, and what the
// form made is freed again.
TEST_F(PixelBudget, AFormOfManyLargeControlsEndsAtTheFirstThatDoesNotFit) {
  RegisterLythPanel();
  // Each 400 x 400 panel holds its surface and its face, 960 000 bytes, and reserves the two
  // bands of 64 rows and the corner squares its bevel is worked out on, 153 900 bytes; a
  // textured 100 x 100 one 30 000 bytes each for the surface, the face and the texture and
  // 38 700 for the bevel. The budget holds a few.
  struct TCase {
    const char* Name;
    std::string Object;
    int Count;
    bool Nested;
  } const cases[] = {
      {"side by side", "    Width = 400\n    Height = 400\n", 50, false},
      {"nested", "    Width = 400\n    Height = 400\n", 50, true},
      {"textured", "    Width = 100\n    Height = 100\n    Texture.Data = {@tex.bmp}\n", 400,
       false},
  };
  const std::string dir = ::testing::TempDir() + "lyth_pixel_budget";
  std::filesystem::create_directories(dir);
  TBitmap tex;
  tex.SetSize(100, 100);
  tex.SaveToFile(dir + "/tex.bmp");
  const std::uint64_t used = TPixelBudget::Instance().Used();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = "object F: TForm\n";
    for (int i = 0; i < c.Count; ++i)
      text += "  object P" + std::to_string(i) + ": TLythPanel\n" + c.Object +
              (c.Nested ? "" : "  end\n");
    if (c.Nested)
      for (int i = 0; i < c.Count; ++i) text += "  end\n";
    text += "end\n";
    TForm* form = nullptr;
    Application->CreateForm(form);
    {
      const TBudgetScope scope(3'500'000);
      const TFormPictureRules rules{dir + "/f.lfm", false, nullptr};
      TFormReadOptions options;
      options.Pictures = &rules;
      try {
        ReadForm(form, text, "many.lfm", options);
        ADD_FAILURE() << "read";
      } catch (const EFormError& e) {
        EXPECT_NE(e.Reason().find("pixel budget exceeded"), std::string::npos) << e.what();
        // At a line of a panel past the first few that fit.
        std::size_t at = 0;
        for (int line = 1; line < e.Line(); ++line) at = text.find('\n', at) + 1;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_GE(e.Column(), 1);
        EXPECT_LE(std::size_t(e.Column()), line.size());
        EXPECT_TRUE(line.find("Width") != line.npos || line.find("Height") != line.npos ||
                    line.find("Texture") != line.npos || line.find("object") != line.npos)
            << line;
        EXPECT_GT(e.Line(), 10);
      }
      EXPECT_EQ(form->ComponentCount(), 0);
    }
    Application->Reset();
    EXPECT_EQ(TPixelBudget::Instance().Used(), used);
  }
  std::filesystem::remove_all(dir);
}

// The data of one picture file is decoded once for the whole form, and the bitmaps that read it
// share its pixels until they write; each bitmap still takes its share of the budget as when it
// decoded the data itself. A reader that gives every reference a copy of its own (nothing to
// share) and one that gives every reference to a file the same data make forms that hold the same
// budget, end at the same place under every limit, and give all of it back.
TEST_F(PixelBudget, PicturesSharedAmongTheBitmapsOfAFormAreChargedToEach) {
  RegisterLythCheckBox();
  TBitmap picture;
  picture.SetSize(18, 18);
  picture.ScanLine(3)[5] = 200;
  std::map<std::string, std::shared_ptr<const std::vector<Byte>>> files;
  for (const char* name : {"rgb", "alpha"}) {
    std::vector<Byte> bmp = picture.SaveToBytes();
    const std::size_t n = bmp.size();
    bmp.insert(bmp.begin(), {Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)});
    files[name] = std::make_shared<const std::vector<Byte>>(bmp);
    picture.SetSize(16, 18);
  }
  const TFormPictureReader same = [&](const TFormPictureRef& Ref) { return files.at(Ref.Path); };
  const TFormPictureReader copies = [&](const TFormPictureRef& Ref) {
    return std::make_shared<const std::vector<Byte>>(*files.at(Ref.Path));
  };
  std::string text = "object F: TForm\n";
  for (int i = 0; i < 6; ++i)
    text += "  object C" + std::to_string(i) +
            ": TLythCheckBox\n"
            "    CheckedMap.RGBMap.Data = {@rgb}\n"
            "    CheckedMap.AlphaMap.Data = {@alpha}\n"
            "    UncheckedMap.RGBMap.Data = {@rgb}\n"
            "    UncheckedMap.AlphaMap.Data = {@alpha}\n"
            "  end\n";
  text += "end\n";
  const auto read = [&](TForm* Form, const TFormPictureReader& Reader, const std::string& Text) {
    TFormReadOptions options;
    options.PictureReader = &Reader;
    ReadForm(Form, Text, "f.lfm", options);
  };
  const std::uint64_t used = TPixelBudget::Instance().Used();
  const auto map = [](TForm* Form, int I) {
    return static_cast<TLythCheckBox*>(Form->Components(I))->CheckedMap()->RGBMap();
  };
  const auto first = [](const TBitmap* B) { return B->ScanLine(0); };
  TForm* shared = nullptr;
  TForm* own = nullptr;
  Application->CreateForm(shared);
  Application->CreateForm(own);
  const std::uint64_t forms = TPixelBudget::Instance().Used();
  read(shared, same, text);
  const std::uint64_t held = TPixelBudget::Instance().Used() - forms;
  read(own, copies, "object G" + text.substr(8));  // another name, the same lines
  EXPECT_EQ(TPixelBudget::Instance().Used() - forms, 2 * held);
  EXPECT_EQ(first(map(shared, 0)), first(map(shared, 5)));
  EXPECT_NE(first(map(own, 0)), first(map(own, 5)));
  EXPECT_EQ(map(shared, 5)->SaveToBytes(), map(own, 5)->SaveToBytes());
  // A write goes to a copy of the writer's own.
  map(shared, 0)->ScanLine(3)[5] = 7;
  EXPECT_EQ(map(shared, 5)->ScanLine(3)[5], 200);
  EXPECT_EQ(map(shared, 0)->ScanLine(3)[5], 7);
  EXPECT_EQ(TPixelBudget::Instance().Used() - forms, 2 * held);
  Application->Reset();
  EXPECT_EQ(TPixelBudget::Instance().Used(), used);
  // Under every limit both end alike: the same message at the same place, or both read.
  int failed = 0;
  for (std::uint64_t spare = 0; spare <= held + 1000; spare += 257) {
    SCOPED_TRACE(spare);
    std::string outcome[2];
    for (int k = 0; k < 2; ++k) {
      TForm* form = nullptr;
      Application->CreateForm(form);
      const TBudgetScope scope(spare);
      try {
        read(form, k ? copies : same, text);
        outcome[k] = "read, holding " + std::to_string(TPixelBudget::Instance().Used());
      } catch (const EFormError& e) {
        outcome[k] = e.what();
        failed += k;
        EXPECT_EQ(form->ComponentCount(), 0);
      }
      Application->Reset();
      EXPECT_EQ(TPixelBudget::Instance().Used(), used);
    }
    EXPECT_EQ(outcome[0], outcome[1]);
  }
  EXPECT_GT(failed, 10);
}

// A panel holds its surface and its face, and while it rebuilds the face a few rows of the
// bevel and its two corner squares: about twice its pixels, however large.
TEST_F(PixelBudget, APanelCostsAboutTwiceItsPixels) {
  TForm* form = lyth::testing::ShowBorderlessForm(0, 0, 100, 100);
  Application->RunUntilIdle();
  const int side = 2000, bevel = 5;
  const std::uint64_t pixels = PictureBytes24(side, side);
  const TBudgetScope scope(2 * pixels + (std::uint64_t(1) << 20));
  auto* panel = new TLythPanel(form);
  panel->SetParent(form);
  panel->SetBevelWidth(bevel);
  panel->SetBounds(0, 0, side, side);
  Application->RunUntilIdle();  // paints, and so rebuilds the face at the new size
  EXPECT_EQ(panel->Buffer()->Width(), side);
  // The face is the panel's size, the bevel blended over it.
  const Byte* row = panel->Buffer()->ScanLine(side / 2);
  EXPECT_EQ(row[0], 254);                             // the light ring, opaque
  EXPECT_NE(row[std::size_t(side / 2) * 3], row[0]);  // the face inside
}

// The pictures a bevel is worked out on are reserved with the size and the bevel width: a wide
// bevel (half the panel or more) works on two more maps of the panel's size, so that a panel the
// budget holds with a thin bevel is refused with a wide one where the size or the width is set,
// never at the paint.
TEST_F(PixelBudget, ABevelsWorkingPicturesAreReservedWithTheSizeAndTheWidth) {
  TForm* form = lyth::testing::ShowBorderlessForm(0, 0, 100, 100);
  Application->RunUntilIdle();
  const int side = 1000;
  const std::uint64_t pixels = PictureBytes24(side, side);
  const TBudgetScope scope(3 * pixels);
  struct TCase {
    int Bevel;
    bool Refused;
  } const cases[] = {{0, false}, {3, false}, {499, false}, {500, true}, {5000, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("BevelWidth " + std::to_string(c.Bevel));
    auto panel = std::make_unique<TLythPanel>(form);
    panel->SetParent(form);
    panel->SetBevelWidth(c.Bevel);
    try {
      panel->SetBounds(0, 0, side, side);
      EXPECT_FALSE(c.Refused) << "the size was taken";
    } catch (const EPlatformError& e) {
      EXPECT_TRUE(c.Refused) << e.what();
      EXPECT_NE(std::string(e.what()).find("pixel budget exceeded"), std::string::npos);
      EXPECT_EQ(panel->Width(), 100);
    }
    Application->RunUntilIdle();  // paints within what was reserved
    EXPECT_EQ(panel->Buffer()->Width(), c.Refused ? 100 : side);
    // At the size, a wide bevel is refused where the width is set, and the width stays.
    if (!c.Refused) {
      EXPECT_THROW(panel->SetBevelWidth(side / 2), EPlatformError);
      EXPECT_EQ(panel->BevelWidth(), c.Bevel);
    }
  }
}

}  // namespace
}  // namespace lyth
