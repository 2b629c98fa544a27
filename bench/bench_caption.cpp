// Rebuilding a caption's maps (the demo's title label: Times New Roman, -35, bold italic
// underline, anti-aliased, blur 3) against FreeType rendering the same string uncached in its own
// grey anti-aliased mode at the final size into a buffer, which is what a plain text stack does.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/text/FontEngine.h"
#include "tests/support/CaptionReference.h"

namespace lyth {
namespace {

const std::string kText = "Here is the Lyth Pack";

std::unique_ptr<TLythCaption> TitleCaption() {
  auto c = std::make_unique<TLythCaption>();
  c->Font()->SetColor(clNavy);
  c->Font()->SetHeight(-35);
  c->Font()->SetName("Times New Roman");
  c->Font()->SetStyle({fsBold, fsItalic, fsUnderline});
  c->SetAntiAlias(true);
  c->SetOpacity(100);
  c->Shadow()->SetBlur(3);
  c->Shadow()->SetOffsetX(5);
  c->Shadow()->SetOffsetY(5);
  c->Shadow()->SetOpacity(75);
  c->SetText(kText);
  return c;
}

// Warm: the faces and glyphs of the font are cached, as during form loading.
void BM_UpdateMapsWarm(benchmark::State& state) {
  auto c = TitleCaption();
  for (auto _ : state) {
    c->UpdateMaps();
    benchmark::DoNotOptimize(c->TextMap()->ScanLine(0));
  }
}
BENCHMARK(BM_UpdateMapsWarm)->Unit(benchmark::kMicrosecond);

// Cold: every glyph is rendered again (the glyph cache is emptied before each rebuild; the font
// files stay open and the name stays matched).
void BM_UpdateMapsCold(benchmark::State& state) {
  auto c = TitleCaption();
  TFontEngine& engine = TFontEngine::Instance();
  for (auto _ : state) {
    state.PauseTiming();
    engine.SetGlyphCacheLimit(0);
    engine.SetGlyphCacheLimit(std::size_t(8) << 20);
    state.ResumeTiming();
    c->UpdateMaps();
    benchmark::DoNotOptimize(c->TextMap()->ScanLine(0));
  }
}
BENCHMARK(BM_UpdateMapsCold)->Unit(benchmark::kMicrosecond);

// The plain way, for comparison: the text drawn into 24-bit pictures at double size, halved and
// blurred there (glyphs cached as in the warm case).
void BM_UpdateMapsPlainRendering(benchmark::State& state) {
  auto c = TitleCaption();
  TBitmap text, shadow;
  for (auto _ : state) {
    lyth::testing::UpdateCaptionMapsReference(*c, &text, &shadow);
    benchmark::DoNotOptimize(text.ScanLine(0));
  }
}
BENCHMARK(BM_UpdateMapsPlainRendering)->Unit(benchmark::kMicrosecond);

// The face the caption's font resolves to, found by fontconfig as a plain text stack would.
std::string FaceFile() {
  FcPattern* pattern =
      FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Serif:weight=bold:slant=italic"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) throw std::runtime_error("no font for the FreeType reference");
  FcChar8* file = nullptr;
  FcPatternGetString(match, FC_FILE, 0, &file);
  std::string path = reinterpret_cast<const char*>(file);
  FcPatternDestroy(match);
  return path;
}

// FreeType's grey rendering of the string at the final size into a coverage buffer, no cache.
void BM_FreeTypeGreyUncached(benchmark::State& state) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  if (FT_New_Face(library, FaceFile().c_str(), 0, &face)) {
    state.SkipWithError("cannot open the face");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 35);
  const int width = 480, height = 64, baseline = 48;
  std::vector<std::uint8_t> buffer(std::size_t(width) * height);
  for (auto _ : state) {
    std::fill(buffer.begin(), buffer.end(), 0);
    int penX = 0;
    for (unsigned char ch : kText) {
      if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
      const FT_Bitmap& bm = face->glyph->bitmap;
      const int x0 = penX + face->glyph->bitmap_left, y0 = baseline - face->glyph->bitmap_top;
      for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = y0 + int(r);
        if (y < 0 || y >= height) continue;
        for (unsigned c = 0; c < bm.width; ++c) {
          const int x = x0 + int(c);
          if (x < 0 || x >= width) continue;
          std::uint8_t& d = buffer[std::size_t(y) * width + x];
          d = std::max(d, bm.buffer[r * bm.pitch + c]);
        }
      }
      penX += int(face->glyph->advance.x >> 6);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeGreyUncached)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lyth

BENCHMARK_MAIN();
