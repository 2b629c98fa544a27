// Glyphs measured before they are drawn keep their outline and are rasterised when first drawn:
// the pixels are FreeType's rendering of the glyph slot, and a text measured first draws exactly
// what it draws from nothing, without loading its glyphs again.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cstdint>
#include <string>
#include <vector>

#include "lyth/platform/text/FontEngine.h"
#include "lyth/platform/text/GlyphOutline.h"

namespace lyth {
namespace {

// The file fontconfig gives for a pattern such as "Liberation Serif:bold:italic".
std::string FontFile(FcConfig* Config, const char* Pattern) {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Pattern));
  FcConfigSubstitute(Config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(Config, pattern, &result)) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
      file = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// The faces the demo's fonts come to, at the sizes it draws them (anti-aliased ones doubled) and
// small ones, plain, emboldened and slanted: the outline's pixels against the slot's rendering.
TEST(GlyphOutline, RastersAsFreeTypeRendersTheSlot) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FcConfig* config = FcInitLoadConfigAndFonts();
  int compared = 0;
  for (const char* pattern : {"Liberation Serif:bold:italic", "Liberation Sans",
                              "Roboto Condensed:bold:italic", "URW Bookman:demi"}) {
    const std::string file = FontFile(config, pattern);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) continue;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    for (int ppem : {6, 9, 13, 16, 19, 21, 26, 32, 35, 42, 50, 70})
      for (int synth = 0; synth < 4; ++synth)
        for (char32_t c = 0x21; c < 0x100; c = c == 0x7E ? 0xC0 : c + 1) {
          SCOPED_TRACE(file + ", " + std::to_string(ppem) + " pixels, synthesis " +
                       std::to_string(synth) + ", U+" + std::to_string(unsigned(c)));
          ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)), 0);
          const FT_UInt glyph = FT_Get_Char_Index(face, c);
          if (!glyph || FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0)
            continue;
          FT_GlyphSlot slot = face->glyph;
          if (synth & 1) FT_GlyphSlot_Embolden(slot);
          if (synth & 2) FT_GlyphSlot_Oblique(slot);
          text::TGlyphOutline outline;
          ASSERT_TRUE(outline.Take(slot));
          EXPECT_GT(outline.Bytes(), 0u);
          ASSERT_EQ(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO), 0);
          const text::TMonoPixels pixels = outline.Raster();
          EXPECT_TRUE(outline.Empty());
          const FT_Bitmap& bm = slot->bitmap;
          ASSERT_EQ(pixels.Width, int(bm.width));
          ASSERT_EQ(pixels.Rows, int(bm.rows));
          if (bm.width == 0 || bm.rows == 0) continue;
          EXPECT_EQ(pixels.Left, slot->bitmap_left);
          EXPECT_EQ(pixels.Top, slot->bitmap_top);
          int wrong = 0;
          for (int r = 0; r < pixels.Rows; ++r)
            for (int x = 0; x < pixels.Width; ++x) {
              const int bit = (bm.buffer[r * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
              wrong += pixels.Bits[std::size_t(r * pixels.Width + x)] != bit;
            }
          ASSERT_EQ(wrong, 0);
          ++compared;
        }
    FT_Done_Face(face);
  }
  FcConfigDestroy(config);
  FT_Done_FreeType(library);
  EXPECT_GT(compared, 0) << "none of the faces is installed";
}

std::vector<std::uint8_t> Mask(const TFontRequest& Font, const std::string& Text, int W, int H) {
  std::vector<std::uint8_t> plane(std::size_t(W) * std::size_t(H), 0);
  TFontEngine::Instance().DrawMask(Font, Text, plane.data(), W, {0, 0, W, H}, 4, 4, 1);
  return plane;
}

// The demo's fonts with their texts, drawn from an empty glyph cache; then measured first (glyphs
// loaded for their advances, outlines kept) and drawn with a cache limit that holds the outlines
// but not the pixels: the glyphs being drawn stay until the text is drawn, the same pixels come
// out, nothing is loaded again, and the cache is within its limit afterwards.
TEST(GlyphOutline, MeasuredTextDrawsAsDrawnTextAndLoadsNothingMore) {
  TFontEngine& engine = TFontEngine::Instance();
  constexpr std::size_t kLimit = std::size_t(8) << 20;
  struct TCase {
    TFontRequest Font;
    const char* Text;
  };
  const TCase cases[] = {
      {{"Impact", 50, {fsItalic}}, "Verane's Lyth Pack Demo"},
      {{"Times New Roman", -70, {fsBold, fsItalic, fsUnderline}}, "Here is the Lyth Pack"},
      {{"Bookman Old Style", -19, {fsBold}}, "Not Anti-Aliased"},
      {{"Times New Roman", -32, {}}, "Set Anti-Aliased"},
      {{"Arial", -26, {}}, "100% Opacity"},
      {{"Arial Black", -70, {}}, "Opacity"},
      {{"Arial Narrow", -42, {fsBold}}, "Shadow"},
      {{"MS Sans Serif", -11, {}}, "LythRadioButton1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Font.Name + " " + std::to_string(c.Font.Height) + ": " + c.Text);
    const TSize size = engine.Measure(c.Font, c.Text);
    const int w = size.cx + 8 + size.cy, h = size.cy + 8;
    engine.SetGlyphCacheLimit(0);  // everything dropped but the newest glyph
    engine.SetGlyphCacheLimit(kLimit);
    const std::vector<std::uint8_t> drawn = Mask(c.Font, c.Text, w, h);
    int ink = 0;
    for (std::uint8_t b : drawn) ink += b;
    EXPECT_GT(ink, size.cx);

    engine.SetGlyphCacheLimit(0);
    engine.SetGlyphCacheLimit(kLimit);
    EXPECT_EQ(engine.Measure(c.Font, c.Text).cx, size.cx);
    const TFontEngineStats measured = engine.Stats();
    const std::size_t limit = measured.GlyphCacheBytes + 16;
    engine.SetGlyphCacheLimit(limit);
    EXPECT_EQ(Mask(c.Font, c.Text, w, h), drawn);
    EXPECT_EQ(engine.Stats().GlyphRenders, measured.GlyphRenders);
    EXPECT_LE(engine.Stats().GlyphCacheBytes, limit);
    engine.SetGlyphCacheLimit(kLimit);
  }
}

}  // namespace
}  // namespace lyth
