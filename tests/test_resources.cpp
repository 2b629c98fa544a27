// Resources embedded by the build (see the lyth_add_resources call in tests/CMakeLists.txt) and
// the resource table's lookup rules.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/graphics/Resources.h"

namespace lyth {
namespace {

std::vector<unsigned char> ReadFile(const std::string& relative) {
  std::ifstream f(std::string(LYTH_SOURCE_DIR) + "/tests/data/" + relative, std::ios::binary);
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
    EXPECT_STREQ(r->Name, c.name);
    EXPECT_STREQ(r->Type, c.type);
    const std::vector<unsigned char> bytes = ReadFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    ASSERT_EQ(r->Size, bytes.size()) << c.name;
    EXPECT_EQ(0, std::memcmp(r->Data, bytes.data(), bytes.size())) << c.name;
    EXPECT_EQ(r->Data[r->Size], 0) << "text resources end with a zero byte";
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FindResource("FORM", "TESTFORM")->Data))
                .rfind("object Form1", 0),
            0u);
}

TEST(EmbeddedResources, LookupIgnoresCaseOfTypeAndName) {
  const TResource* stored = FindResource("BITMAP", "TESTRGB24");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(FindResource("bitmap", "TestRgb24"), stored);
  EXPECT_EQ(FindResource("Bitmap", "testrgb24"), stored);
  EXPECT_NE(FindResource("BITMAP", "TESTPAL8"), nullptr);  // registered as "TestPal8"
  EXPECT_EQ(&RequireResource("bitmap", "testpal8"), FindResource("BITMAP", "TestPal8"));
}

TEST(EmbeddedResources, TypeIsPartOfTheKey) {
  EXPECT_EQ(FindResource("FORM", "TESTRGB24"), nullptr);
  EXPECT_EQ(FindResource("BITMAP", "TESTFORM"), nullptr);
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
  EXPECT_THROW(RequireResource("FORM", "TestRgb24"), EResNotFound);
}

TEST(ResourceTable, RegistersAtRunTimeAndLaterEntriesReplace) {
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
  bmp.SetPixelFormat(pf24bit);
  // Pixel (x, y) from the top: blue 10x + y, green 100 + y, red 200 + x.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Byte* p = bmp.ScanLine(y) + 3 * x;
      EXPECT_EQ(p[0], 10 * x + y);
      EXPECT_EQ(p[1], 100 + y);
      EXPECT_EQ(p[2], 200 + x);
    }

  TBitmap top;
  top.LoadFromResourceName(HInstance, "TestTopDown32");
  top.SetPixelFormat(pf24bit);
  ASSERT_EQ(top.Height(), 2);
  EXPECT_EQ(top.ScanLine(1)[3 * 1], 11);  // (1, 1): blue 10 + 1

  TBitmap pal;
  pal.LoadFromResourceName(HInstance, "TESTPAL8");
  pal.SetPixelFormat(pf24bit);
  ASSERT_EQ(pal.Width(), 5);
  // Index (x + y) % 4 into black, red, green, blue.
  const Byte* row2 = pal.ScanLine(2);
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
    EXPECT_NE(std::string(e.what()).find("\"NoSuchPicture\""), std::string::npos) << e.what();
  }
  // A form resource is not a bitmap.
  EXPECT_THROW(bmp.LoadFromResourceName(HInstance, "TESTFORM"), EResNotFound);
}

}  // namespace
}  // namespace lyth
