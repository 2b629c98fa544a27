// Resources embedded by the build (see the lyth_add_resources call in tests/CMakeLists.txt) and
// the resource table's lookup rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/PixelBudget.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/graphics/Resources.h"

namespace lyth {
namespace {

// Reads a whole file under tests/data. A file that can't be opened gives an empty vector rather
// than an error, so callers must check for emptiness.
std::vector<unsigned char> ReadFile(const std::string& relative) {
  std::ifstream f(std::string(LYTH_SOURCE_DIR) + "/tests/data/" + relative, std::ios::binary);
  // Stream buffer iterators take the bytes raw; formatted extraction would skip those that look
  // like white space.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedResources, HoldTheFilesBytes) {
  const struct {
    const char* type;
    const char* name;
    const char* file;
  } cases[] = {{"BITMAP", "TESTRGB24", "res_rgb24.bmp"},
               {"BITMAP", "TestPal8", "res_pal8.bmp"},
               {"BITMAP", "TESTTOPDOWN32", "res_topdown32.bmp"},
               {"FORM", "TESTFORM", "res_form.txt"}};
  for (const auto& c : cases) {
    const TResource* r = FindResource(c.type, c.name);
    ASSERT_NE(r, nullptr) << c.name;
    // This comparison is case-sensitive: "TestPal8" must come back in its registered spelling
    // although lookups ignore case.
    EXPECT_STREQ(r->Name, c.name);
    EXPECT_STREQ(r->Type, c.type);
    const std::vector<unsigned char> bytes = ReadFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    // Sizes must agree before memcmp, which would otherwise read past the shorter block.
    ASSERT_EQ(r->Size, bytes.size()) << c.name;
    EXPECT_EQ(0, std::memcmp(r->Data, bytes.data(), bytes.size())) << c.name;
    // The zero byte lies just past the content and is not counted in Size. The string built from
    // TESTFORM's Data below has no length to go by and depends on it.
    EXPECT_EQ(r->Data[r->Size], 0) << "text resources end with a zero byte";
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FindResource("FORM", "TESTFORM")->Data))
                .rfind("object Form1", 0),
            0u);
}

TEST(EmbeddedResources, LookupIgnoresCaseOfTypeAndName) {
  const TResource* stored = FindResource("BITMAP", "TESTRGB24");
  ASSERT_NE(stored, nullptr);
  // Comparing pointers shows that both spellings reach the same entry, not merely equal ones.
  EXPECT_EQ(FindResource("bitmap", "TestRgb24"), stored);
  EXPECT_EQ(FindResource("Bitmap", "testrgb24"), stored);
  EXPECT_NE(FindResource("BITMAP", "TESTPAL8"), nullptr);  // registered as "TestPal8"
  EXPECT_EQ(&RequireResource("bitmap", "testpal8"), FindResource("BITMAP", "TestPal8"));
}

TEST(EmbeddedResources, TypeIsPartOfTheKey) {
  EXPECT_EQ(FindResource("FORM", "TESTRGB24"), nullptr);
  EXPECT_EQ(FindResource("BITMAP", "TESTFORM"), nullptr);
  // One character too few, then one too many: the whole name must match, not a prefix.
  EXPECT_EQ(FindResource("BITMAP", "TESTRGB2"), nullptr);
  EXPECT_EQ(FindResource("BITMAP", "TESTRGB245"), nullptr);
  EXPECT_EQ(FindResource("BITMAP", ""), nullptr);
}

TEST(EmbeddedResources, RequireNamesTheMissingResource) {
  try {
    RequireResource("BITMAP", "FOO");
    FAIL() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "resource \"FOO\" (BITMAP) not found");
  }
  // The name exists, but as a BITMAP, so asking for it as a FORM must still throw.
  EXPECT_THROW(RequireResource("FORM", "TestRgb24"), EResNotFound);
}

TEST(ResourceTable, RegistersAtRunTimeAndLaterEntriesReplace) {
  // The table keeps the pointer to the data and does not copy the bytes, as the check against
  // second shows, so they are static to outlive the test.
  static const unsigned char first[] = {1, 2, 3};
  static const unsigned char second[] = {4, 5};
  std::string name = "RunTimeEntry";  // the table keeps its own copy of the strings
  RegisterResource({name.c_str(), "RCDATA", first, sizeof first});
  name = "overwritten";
  const TResource* r = FindResource("rcdata", "RUNTIMEENTRY");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Name, "RunTimeEntry");
  EXPECT_EQ(r->Size, 3u);

  RegisterResource({"RUNTIMEENTRY", "RCDATA", second, sizeof second});
  EXPECT_EQ(FindResource("RCDATA", "RunTimeEntry"), r);  // same entry, new content
  EXPECT_EQ(r->Data, second);
  EXPECT_EQ(r->Size, 2u);
}

// Through TBitmap: a bitmap resource loaded by name in any case.
TEST(BitmapResources, LoadFromResourceNameDecodesThePicture) {
  TBitmap bmp;
  bmp.LoadFromResourceName(HInstance, "testrgb24");
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 2);
  // Three bytes per pixel from here on, which the 3 * x offsets rely on.
  bmp.SetPixelFormat(pf24bit);
  // Pixel (x, y) from the top: blue 10x + y, green 100 + y, red 200 + x.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Byte* p = bmp.ScanLine(y) + 3 * x;
      // For example, pixel (2, 1) holds blue 21, green 101, red 202.
      EXPECT_EQ(p[0], 10 * x + y);
      EXPECT_EQ(p[1], 100 + y);
      EXPECT_EQ(p[2], 200 + x);
    }

  TBitmap top;
  top.LoadFromResourceName(HInstance, "TestTopDown32");
  top.SetPixelFormat(pf24bit);
  ASSERT_EQ(top.Height(), 2);
  // Rows in the wrong order would give 10 here, the blue of (1, 0).
  EXPECT_EQ(top.ScanLine(1)[3 * 1], 11);  // (1, 1): blue 10 + 1

  TBitmap pal;
  pal.LoadFromResourceName(HInstance, "TESTPAL8");
  pal.SetPixelFormat(pf24bit);
  ASSERT_EQ(pal.Width(), 5);
  // Index (x + y) % 4 into black, red, green, blue.
  const Byte* row2 = pal.ScanLine(2);
  // Offsets within a pixel are 0 blue, 1 green, 2 red; index 2 is (0 + 2) % 4.
  EXPECT_EQ(row2[0 * 3 + 2], 0);  // (0, 2): index 2, green
  EXPECT_EQ(row2[0 * 3 + 1], 255);
  EXPECT_EQ(row2[1 * 3 + 0], 255);  // (1, 2): index 3, blue
  EXPECT_EQ(row2[2 * 3 + 1], 0);    // (2, 2): index 0, black
}

TEST(BitmapResources, MissingBitmapRaisesNamingIt) {
  TBitmap bmp;
  try {
    bmp.LoadFromResourceName(HInstance, "NoSuchPicture");
    FAIL() << "no error";
  } catch (const EResNotFound& e) {
    // Searching with the quotes included requires the complete name in the caller's spelling.
    EXPECT_NE(std::string(e.what()).find("\"NoSuchPicture\""), std::string::npos) << e.what();
  }
  // A form resource is not a bitmap.
  EXPECT_THROW(bmp.LoadFromResourceName(HInstance, "TESTFORM"), EResNotFound);
}

// Bitmaps loaded from one resource read the same pixels, decoded once, until one of them writes,
// whichever way it writes: then it writes to a copy of its own. A bitmap assigned from one of
// them reads them too. Each takes its share of the budget as when it decoded the bytes itself.
TEST(EmbeddedResources, BitmapsOfOneResourceSharePixelsUntilTheyWrite) {
  const TResource& r = RequireResource("BITMAP", "TESTRGB24");
  TBitmap other;
  other.SetSize(2, 3);
  const std::vector<Byte> otherBytes = other.SaveToBytes();
  TPixelBudget& budget = TPixelBudget::Instance();
  const std::uint64_t used = budget.Used();
  TBitmap direct;
  direct.LoadFromBytes(r.Data, r.Size, "the resource's bytes");
  const std::uint64_t each = budget.Used() - used;
  ASSERT_GT(each, 0u);
  const std::vector<Byte> picture = direct.SaveToBytes();
  const auto pixels = [](const TBitmap& b) { return b.ScanLine(0); };
  const struct {
    const char* Name;
    std::function<void(TBitmap&)> Write;
  } writes[] = {
      {"ScanLine", [](TBitmap& b) { b.ScanLine(1)[2] ^= 0xFF; }},
      {"Pixels", [](TBitmap& b) { b.Pixels().Bits[0] ^= 0xFF; }},
      {"Canvas",
       [](TBitmap& b) {
         b.Canvas()->Brush()->SetColor(RGB(1, 2, 3));
         b.Canvas()->FillRect({0, 0, 1, 1});
       }},
      {"SetSize", [](TBitmap& b) { b.SetSize(b.Width() + 1, b.Height()); }},
      {"SetPixelFormat", [](TBitmap& b) { b.SetPixelFormat(pf32bit); }},
      {"Assign", [&](TBitmap& b) { b.Assign(&other); }},
      {"LoadFromBytes",
       [&](TBitmap& b) { b.LoadFromBytes(otherBytes.data(), otherBytes.size(), "other"); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.Name);
    {
      TBitmap a, b, c;
      a.LoadFromResourceName(HInstance, "TESTRGB24");
      b.LoadFromResourceName(HInstance, "testrgb24");
      c.Assign(&a);
      EXPECT_EQ(budget.Used(), used + 4 * each);
      EXPECT_EQ(pixels(a), pixels(b));
      EXPECT_EQ(pixels(a), pixels(c));
      EXPECT_EQ(b.SaveToBytes(), picture);
      w.Write(b);
      EXPECT_NE(b.SaveToBytes(), picture);
      EXPECT_EQ(a.SaveToBytes(), picture);
      EXPECT_EQ(c.SaveToBytes(), picture);
      EXPECT_NE(pixels(a), pixels(b));
      w.Write(c);
      EXPECT_EQ(a.SaveToBytes(), picture);
      EXPECT_EQ(c.SaveToBytes(), b.SaveToBytes());
    }
    EXPECT_EQ(budget.Used(), used + each);
  }
  // Pixels of a bitmap's own are copied: a pointer taken from it before writes to it alone.
  TBitmap own, copy;
  own.SetSize(2, 2);
  Byte* row = own.ScanLine(0);
  copy.Assign(&own);
  row[0] = 9;
  EXPECT_EQ(pixels(copy)[0], 0);
  // A palette picture shares its pixels and copies its palette; a missing one changes nothing.
  TBitmap p1, p2;
  p1.LoadFromResourceName(HInstance, "TESTPAL8");
  p2.LoadFromResourceName(HInstance, "TestPal8");
  EXPECT_EQ(p2.PixelFormat(), pf8bit);
  EXPECT_EQ(pixels(p1), pixels(p2));
  EXPECT_EQ(p1.Palette()[1].rgbRed, p2.Palette()[1].rgbRed);
  EXPECT_EQ(p1.SaveToBytes(), p2.SaveToBytes());
  EXPECT_THROW(p2.LoadFromResourceName(HInstance, "TESTNONE"), EResNotFound);
  EXPECT_EQ(pixels(p1), pixels(p2));
}

}  // namespace
}  // namespace lyth
