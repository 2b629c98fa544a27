// The text engine: font resolution, metrics, monochrome drawing, clipping and caching; and the
// canvas's text calls on top of it.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/text/FaceMatcher.h"
#include "lyth/platform/text/FontEngine.h"
#include "tests/support/InstalledFaces.h"

namespace lyth {
namespace {

TFontEngine& Engine() {
  return TFontEngine::Instance();
}

// A BGR(X) pixel buffer with guard bytes around the view, to catch writes outside it.
class TBuffer {
 public:
  static constexpr int kGuard = 64;
  static constexpr std::uint8_t kGuardByte = 0xA5;

  TBuffer(int width, int height, int pixelBytes = 3, TColor background = RGB(10, 20, 30))
      : width_(width), height_(height), pixelBytes_(pixelBytes) {
    stride_ = width * pixelBytes + 5;  // rows padded: the padding must stay untouched too
    data_.assign(std::size_t(kGuard * 2 + stride_ * height), kGuardByte);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, background);
  }

  TPixelView View() { return {data_.data() + kGuard, width_, height_, stride_, pixelBytes_}; }
  std::uint8_t* At(int x, int y) { return data_.data() + kGuard + y * stride_ + x * pixelBytes_; }
  void Set(int x, int y, TColor c) {
    std::uint8_t* p = At(x, y);
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
  }
  TColor Get(int x, int y) {
    std::uint8_t* p = At(x, y);
    return RGB(p[2], p[1], p[0]);
  }
  // Every byte outside the pixels (guards, row padding, the fourth byte) is still the guard.
  bool GuardsIntact() {
    for (std::size_t i = 0; i < data_.size(); ++i) {
      std::ptrdiff_t off = std::ptrdiff_t(i) - kGuard;
      bool pixel = false;
      if (off >= 0 && off < stride_ * height_) {
        std::ptrdiff_t inRow = off % stride_;
        pixel = inRow < width_ * pixelBytes_ && inRow % pixelBytes_ < 3;
      }
      if (!pixel && data_[i] != kGuardByte) return false;
    }
    return true;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Bytes() const { return data_; }

 private:
  int width_, height_, pixelBytes_;
  std::ptrdiff_t stride_;
  std::vector<std::uint8_t> data_;
};

// The set pixels of a text drawn in white on black, as (x, y) pairs.
std::set<std::pair<int, int>> Ink(const TFontRequest& font, const std::string& text, int width,
                                  int height, int x = 0, int y = 0) {
  TBuffer buf(width, height, 3, clBlack);
  Engine().Draw(font, text, buf.View(), {0, 0, width, height}, x, y, clWhite);
  std::set<std::pair<int, int>> ink;
  for (int yy = 0; yy < height; ++yy)
    for (int xx = 0; xx < width; ++xx)
      if (buf.Get(xx, yy) != clBlack) ink.insert({xx, yy});
  return ink;
}

bool FamilyInstalled(const std::string& family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

// --- resolution ----------------------------------------------------------------------------

struct TFaceCase {
  const char* name;
  TFontStyles style;
  const char* family;  // expected when installed
  const char* face;    // the whole expected face name
};

TEST(FontResolution, DemoFontsResolveToLatinFacesOfTheExpectedFamilies) {
  const TFaceCase cases[] = {
      {"Times New Roman",
       {fsBold, fsItalic, fsUnderline},
       "Liberation Serif",
       "Liberation Serif Bold Italic"},
      {"Times New Roman", {}, "Liberation Serif", "Liberation Serif Regular"},
      {"Arial", {}, "Liberation Sans", "Liberation Sans Regular"},
      {"Arial Narrow", {fsBold}, "Liberation Sans Narrow", "Liberation Sans Narrow Bold"},
      {"Bookman Old Style", {fsBold}, "URW Bookman", "URW Bookman Demi"},
      // The heavy faces of fonts-open-sans and fonts-roboto-unhinted (scripts/install-deps.sh).
      {"Arial Black", {}, "Open Sans", "Open Sans Extrabold"},
      {"Impact", {}, "Roboto Condensed", "Roboto Condensed Bold"},
      {"Impact", {fsItalic}, "Roboto Condensed", "Roboto Condensed Bold Italic"},
      {"MS Sans Serif", {}, "Liberation Sans", "Liberation Sans Regular"},
  };
  for (const TFaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFontRequest font{c.name, -16, c.style};
    EXPECT_TRUE(Engine().HasLatinLetters(font));
    std::string face = Engine().FaceName(font);
    EXPECT_NE(face.find(' '), std::string::npos) << face;  // "Family Style"
    EXPECT_EQ(face.find("D050000L"), std::string::npos) << face;
    EXPECT_EQ(face.find("Symbol"), std::string::npos) << face;
    if (FamilyInstalled(c.family)) {
      EXPECT_EQ(face, c.face);
    }
    EXPECT_GT(Ink(font, "Abc", 80, 30).size(), 20u);
  }
}

TEST(FontResolution, UnknownAndEmptyNamesFallBackToASansFace) {
  for (const char* name : {"No Such Family 4711", "", "Wingdings-ish ???"}) {
    SCOPED_TRACE(name);
    TFontRequest font{name, -16, {}};
    EXPECT_TRUE(Engine().HasLatinLetters(font));
    EXPECT_NE(Engine().FaceName(font).find("Sans"), std::string::npos) << Engine().FaceName(font);
    EXPECT_GT(Engine().Measure(font, "Fallback").cx, 0);
    EXPECT_GT(Ink(font, "Fallback", 100, 30).size(), 30u);
  }
}

TEST(FontResolution, NamesMatchRegardlessOfCase) {
  EXPECT_EQ(Engine().FaceName({"arial", -12, {}}), Engine().FaceName({"Arial", -12, {}}));
  EXPECT_EQ(Engine().FaceName({"IMPACT", -12, {}}), Engine().FaceName({"Impact", -12, {}}));
}

// Names matched on the matcher's own thread (Expect) resolve as those it matches when asked:
// taken ready, taken while the thread is at them, taken from the queue before it began them, and
// asked for in another order than expected; a matcher that goes with names still queued ends.
TEST(FontResolution, ExpectedNamesResolveAsNamesAskedForDirectly) {
  const std::vector<std::pair<std::string, TFontStyles>> expected = {
      {"Impact", {fsItalic}},
      {"Times New Roman", {}},
      {"Times New Roman", {fsBold, fsItalic}},
      {"Arial Black", {}},
      {"Bookman Old Style", {}},
      {"No Such Family 4711", {fsBold}},
      {"Impact", {fsItalic}},
      {"Arial", {}},
      {"", {fsBold}}};
  std::vector<TFontRequest> asked;
  for (auto it = expected.rbegin(); it != expected.rend(); ++it)
    asked.push_back({it->first, -17, it->second});
  asked.push_back({"MS Sans Serif", 13, {}});  // never expected
  for (int wait : {0, 1, 2}) {
    SCOPED_TRACE(wait);
    text::TFaceMatcher direct(""), ahead("");  // without a cache file: every name matched
    ahead.Expect(expected);
    if (wait == 1) ahead.Get({"Arial", -8, {}});  // the set-up done, the thread under way
    if (wait == 2)
      for (const auto& [name, style] : expected) ahead.Get({name, -9, style});
    for (const TFontRequest& r : asked) {
      SCOPED_TRACE(r.Name);
      const text::TInstance& a = ahead.Get(r);
      const text::TInstance& d = direct.Get(r);
      EXPECT_EQ(a.Face->Name, d.Face->Name);
      EXPECT_EQ(a.Face->File, d.Face->File);
      EXPECT_EQ(a.Synth, d.Synth);
      EXPECT_EQ(a.Ppem, d.Ppem);
      EXPECT_EQ(a.Ascent, d.Ascent);
      EXPECT_EQ(a.Descent, d.Descent);
    }
  }
  text::TFaceMatcher leaving("");
  leaving.Expect(expected);  // destroyed with its names queued

  // Names expected again and again and never asked for are not all kept.
  text::TFaceMatcher often("");
  for (int round = 0; round < 20; ++round) {
    std::vector<std::pair<std::string, TFontStyles>> names;
    for (int i = 0; i < 10; ++i)
      names.push_back({"No Such Family " + std::to_string(round * 10 + i), {}});
    often.Expect(names);
  }
  text::TFaceMatcher plain("");
  EXPECT_EQ(often.Get({"No Such Family 199", -12, {}}).Face->Name,
            plain.Get({"No Such Family 199", -12, {}}).Face->Name);
  EXPECT_EQ(often.Get({"No Such Family 3", -12, {}}).Face->Name,
            plain.Get({"No Such Family 3", -12, {}}).Face->Name);
}

// --- metrics -------------------------------------------------------------------------------

TEST(FontMetrics, HeightSignSelectsEmOrCell) {
  TFontMetrics em = Engine().Metrics({"Arial", -20, {}});
  EXPECT_EQ(em.EmPixels, 20);
  EXPECT_GT(em.CellHeight(), 20);  // the cell holds accents and descenders beyond the em

  for (int cell : {13, 25, 32, 50}) {
    TFontMetrics m = Engine().Metrics({"Impact", cell, {}});
    EXPECT_EQ(m.CellHeight(), cell);
    EXPECT_LT(m.EmPixels, cell);
    EXPECT_EQ(Engine().Measure({"Impact", cell, {}}, "Title").cy, cell);
  }

  TFontMetrics byDefault = Engine().Metrics({"Arial", 0, {}});
  EXPECT_EQ(byDefault.EmPixels, 13);
  EXPECT_EQ(Engine().Measure({"Arial", 0, {}}, "x").cy, byDefault.CellHeight());
}

TEST(FontMetrics, ExtremeHeightsAreBounded) {
  for (int h : {INT32_MIN, -1000000, 1000000, INT32_MAX, -1, 1}) {
    SCOPED_TRACE(h);
    TFontMetrics m = Engine().Metrics({"Arial", h, {}});
    EXPECT_GE(m.EmPixels, 1);
    EXPECT_LE(m.EmPixels, 2000);
    EXPECT_GE(m.CellHeight(), 1);
  }
}

// What the metrics are made of: the tables of an installed face, read through FreeType.
struct TFaceTables {
  long long UnitsPerEm = 0;
  long long WinAscent = 0, WinDescent = 0;  // OS/2
  long long UnderlinePosition = 0;          // FreeType's, from the post table: the stroke's centre
  long long UnderlineThickness = 0;
  long long StrikeoutPosition = 0, StrikeoutSize = 0;  // OS/2: the stroke's top above the baseline
};

// The tables of the installed face named FaceName ("Family Style"), as FreeType names the faces
// fontconfig lists; only faces with an OS/2 table count. Null when there is none.
const TFaceTables* FaceTables(const std::string& faceName) {
  static const std::map<std::string, TFaceTables> faces = [] {
    std::map<std::string, TFaceTables> all;
    lyth::test::ForEachInstalledFace(
        [&all](FT_Face face, const char*, int, const std::string& name) {
          const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
          if (!os2 || os2->version == 0xFFFF) return;
          TFaceTables t;
          t.UnitsPerEm = face->units_per_EM;
          t.WinAscent = os2->usWinAscent;
          t.WinDescent = os2->usWinDescent;
          t.UnderlinePosition = face->underline_position;
          t.UnderlineThickness = face->underline_thickness;
          t.StrikeoutPosition = os2->yStrikeoutPosition;
          t.StrikeoutSize = os2->yStrikeoutSize;
          all.emplace(name, t);
        });
    return all;
  }();
  auto it = faces.find(faceName);
  return it == faces.end() ? nullptr : &it->second;
}

// The pixel metrics of an em height, from the face's tables: the cell's ascent and descent are
// the Windows ascent and descent rounded up; the underline's thickness is the post table's
// rounded (at least a pixel), its top the stroke's centre less half that, kept between the row
// below the baseline and the last row of the cell that still holds the whole stroke; the
// strike-out's top and thickness are the OS/2 table's rounded, at least a pixel.
struct TExpectedMetrics {
  int Ascent, Descent;
  int UnderlineTop, UnderlineThickness;  // rows below the baseline
  int StrikeoutTop, StrikeoutThickness;  // rows below the baseline (negative: above)
  bool Clamped;                          // the underline was moved to stay inside the cell
};

TExpectedMetrics ExpectedMetrics(const TFaceTables& t, int em) {
  TExpectedMetrics m{};
  const auto ceilScaled = [&](long long units) {
    return int((units * em + t.UnitsPerEm - 1) / t.UnitsPerEm);
  };
  const auto scaled = [&](double units) {
    return int(std::lround(units * em / double(t.UnitsPerEm)));
  };
  m.Ascent = ceilScaled(t.WinAscent);
  m.Descent = ceilScaled(t.WinDescent);
  m.UnderlineThickness = std::max(1, scaled(double(t.UnderlineThickness)));
  const int top = int(std::lround(-double(t.UnderlinePosition) * em / double(t.UnitsPerEm) -
                                  m.UnderlineThickness / 2.0));
  m.UnderlineTop = std::clamp(top, 1, std::max(1, m.Descent - m.UnderlineThickness));
  m.Clamped = m.UnderlineTop != top;
  m.StrikeoutThickness = std::max(1, scaled(double(t.StrikeoutSize)));
  m.StrikeoutTop = -std::max(1, scaled(double(t.StrikeoutPosition)));
  return m;
}

// The fonts and em heights the exact metrics are checked at; the small ones put the underline
// against the cell's bounds.
const std::pair<const char*, TFontStyles> kMetricFonts[] = {
    {"Arial", {}},       {"Times New Roman", {fsBold, fsItalic}},
    {"Impact", {}},      {"Arial Black", {}},
    {"DejaVu Sans", {}},
};
const int kMetricEms[] = {1, 2, 4, 5, 7, 9, 11, 13, 16, 20, 35, 48, 97};

// A negative height is the em: the cell is the face's Windows ascent and descent at that em,
// each rounded up (ceil(winAscent * em / unitsPerEm) + ceil(winDescent * em / unitsPerEm)).
TEST(FontMetrics, EmHeightsTakeTheCellFromTheWindowsMetricsRoundedUp) {
  for (const auto& [name, style] : kMetricFonts) {
    const std::string face = Engine().FaceName({name, -13, style});
    const TFaceTables* tables = FaceTables(face);
    ASSERT_TRUE(tables) << face;
    for (int em : kMetricEms) {
      SCOPED_TRACE(face + " " + std::to_string(em));
      const TFontRequest font{name, -em, style};
      const TExpectedMetrics expected = ExpectedMetrics(*tables, em);
      const TFontMetrics m = Engine().Metrics(font);
      EXPECT_EQ(m.EmPixels, em);
      EXPECT_EQ(m.Ascent, expected.Ascent);
      EXPECT_EQ(m.Descent, expected.Descent);
      EXPECT_EQ(Engine().Measure(font, "Hg").cy, expected.Ascent + expected.Descent);
    }
  }
}

TEST(FontMeasure, IsStableAndGrowsWithText) {
  TFontRequest font{"Times New Roman", -16, {}};
  TSize a = Engine().Measure(font, "Set Anti-Aliased");
  EXPECT_EQ(Engine().Measure(font, "Set Anti-Aliased"), a);
  EXPECT_GT(a.cx, 0);
  EXPECT_EQ(a.cy, Engine().Metrics(font).CellHeight());
  TSize longer = Engine().Measure(font, "Set Anti-Aliased text");
  EXPECT_GT(longer.cx, a.cx);
  EXPECT_EQ(longer.cy, a.cy);
  // Widths add up: advances only, no kerning.
  EXPECT_EQ(Engine().Measure(font, "Set Anti-").cx + Engine().Measure(font, "Aliased").cx, a.cx);
}

TEST(FontMeasure, EmptyTextHasNoWidthButTheCellHeight) {
  for (TFontRequest font :
       {TFontRequest{"Arial", -13, {}}, TFontRequest{"Impact", 25, {fsItalic}}}) {
    TSize s = Engine().Measure(font, "");
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, Engine().Metrics(font).CellHeight());
    EXPECT_EQ(s.cy, Engine().Measure(font, "Xg").cy);
  }
}

TEST(FontMeasure, DoublingTheHeightDoublesTheText) {
  // The demo's fonts with their texts.
  const std::pair<TFontRequest, std::string> cases[] = {
      {{"Times New Roman", -35, {fsBold, fsItalic, fsUnderline}}, "Here is the Lyth Pack"},
      {{"Bookman Old Style", -19, {fsBold}}, "Not Anti-Aliased"},
      {{"Arial Black", -35, {}}, "Opacity"},
      {{"Arial Narrow", -21, {fsBold}}, "Shadow"},
      {{"Times New Roman", -16, {}}, "Set Anti-Aliased"},
      {{"Arial", -13, {}}, "100% Opacity"},
      {{"Impact", 25, {fsItalic}}, "Verane's Lyth Pack Demo"},
      // The hint text: anti-aliased, so rasterised at twice its -16 (the autohinter rounds the
      // unhinted Roboto Condensed Bold's advances up by as much as a pixel at 16 monochrome).
      {{"Impact", -32, {}}, "Default shadow"},
      {{"DejaVu Sans Light", -16, {fsBold, fsItalic}}, "Synthetic"},
  };
  for (const auto& [font, text] : cases) {
    SCOPED_TRACE(font.Name + " " + std::to_string(font.Height));
    TFontRequest doubled = font;
    doubled.Height *= 2;
    TSize s = Engine().Measure(font, text);
    TSize d = Engine().Measure(doubled, text);
    EXPECT_NEAR(d.cy, 2 * s.cy, 2);
    // Hinted advances are whole pixels at either size: each glyph may round differently.
    EXPECT_NEAR(d.cx, 2 * s.cx, 2 + double(text.size()) / 2);
    EXPECT_NEAR(Engine().Metrics(doubled).EmPixels, 2 * Engine().Metrics(font).EmPixels, 1);
  }
}

// --- drawing -------------------------------------------------------------------------------

TEST(FontDraw, MonochromeOnlyTextColourOrUntouched) {
  const TColor bg = RGB(10, 20, 30), fg = RGB(200, 100, 50);
  for (int pixelBytes : {3, 4}) {
    SCOPED_TRACE(pixelBytes);
    TBuffer buf(200, 60, pixelBytes, bg);
    Engine().Draw({"Times New Roman", -35, {fsBold, fsItalic}}, "Lyth Pack", buf.View(),
                  {0, 0, 200, 60}, 2, 2, fg);
    int text = 0;
    for (int y = 0; y < buf.Height(); ++y)
      for (int x = 0; x < buf.Width(); ++x) {
        TColor c = buf.Get(x, y);
        ASSERT_TRUE(c == bg || c == fg) << x << "," << y;
        text += c == fg;
      }
    EXPECT_GT(text, 200);
    EXPECT_TRUE(buf.GuardsIntact());
  }
}

TEST(FontDraw, GlyphsSitOnTheBaselineBelowTheCellTop) {
  TFontRequest font{"Arial", -30, {}};
  TFontMetrics m = Engine().Metrics(font);
  const int y = 7;
  auto ink = Ink(font, "HHH", 120, 60, 3, y);
  ASSERT_FALSE(ink.empty());
  int top = 1000, bottom = -1;
  for (auto [px, py] : ink) {
    top = std::min(top, py);
    bottom = std::max(bottom, py);
  }
  EXPECT_EQ(bottom, y + m.Ascent - 1);           // "H" stands on the baseline
  EXPECT_NEAR(bottom - top + 1, 0.716 * 30, 2);  // cap height of the face
  EXPECT_GE(top, y);
}

TEST(FontDraw, ItalicDiffersFromUpright) {
  const char* names[] = {"Times New Roman", "Arial", "Impact", "Bookman Old Style",
                         "DejaVu Sans Light"};  // the last has no italic face: synthesised
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto upright = Ink({name, -24, {}}, "Italic", 150, 40, 2, 2);
    auto italic = Ink({name, -24, {fsItalic}}, "Italic", 150, 40, 2, 2);
    EXPECT_FALSE(upright.empty());
    EXPECT_FALSE(italic.empty());
    EXPECT_NE(upright, italic);
    // Slanted: the ink leans right at the top relative to the bottom.
    auto meanX = [](const std::set<std::pair<int, int>>& ink, bool upper, int mid) {
      double sum = 0;
      int n = 0;
      for (auto [x, y] : ink)
        if ((y < mid) == upper) sum += x, ++n;
      return n ? sum / n : 0.0;
    };
    int mid = 2 + Engine().Metrics({name, -24, {fsItalic}}).Ascent - 8;
    double leanItalic = meanX(italic, true, mid) - meanX(italic, false, mid);
    double leanUpright = meanX(upright, true, mid) - meanX(upright, false, mid);
    EXPECT_GT(leanItalic, leanUpright + 0.5);
  }
}

TEST(FontDraw, SyntheticBoldIsHeavier) {
  // The light DejaVu face has no bold sibling under its own family name.
  TFontRequest light{"DejaVu Sans Light", -24, {}};
  TFontRequest bold{"DejaVu Sans Light", -24, {fsBold}};
  EXPECT_GT(Ink(bold, "Bold", 120, 40).size(), Ink(light, "Bold", 120, 40).size() * 11 / 10);
}

TEST(FontDraw, UnderlineBelowAndStrikeOutAboveTheBaseline) {
  for (const char* name : {"Times New Roman", "Arial", "Impact"}) {
    SCOPED_TRACE(name);
    TFontRequest plain{name, -20, {}};
    TFontMetrics m = Engine().Metrics(plain);
    const int y = 4, baseline = y + m.Ascent;
    const int width = Engine().Measure(plain, "a b").cx;
    auto base = Ink(plain, "a b", 100, 40, 5, y);
    for (TFontStyle line : {fsUnderline, fsStrikeOut}) {
      TFontRequest styled = plain;
      styled.Style.Include(line);
      auto ink = Ink(styled, "a b", 100, 40, 5, y);
      std::set<int> rows;
      int added = 0;
      for (auto p : ink) {
        if (base.count(p)) continue;
        ++added;
        rows.insert(p.second);
        EXPECT_GE(p.first, 5);
        EXPECT_LT(p.first, 5 + width);
      }
      EXPECT_GE(added, width / 2);  // the glyphs leave the gap between them free
      ASSERT_FALSE(rows.empty());
      if (line == fsUnderline) {
        EXPECT_GE(*rows.begin(), baseline);
        EXPECT_LT(*rows.rbegin(), y + m.CellHeight());
      } else {
        EXPECT_LT(*rows.rbegin(), baseline);
        EXPECT_GE(*rows.begin(), y);
      }
      EXPECT_TRUE(ink.count({5 + width / 2, *rows.begin()}));  // solid across the space
    }
  }
}

// Underline and strike-out are solid bands at the rows the face's tables give (see
// ExpectedMetrics), from the text's start to exactly the end of its advance width, on top of the
// glyphs as drawn without them.
TEST(FontDraw, UnderlineAndStrikeOutRowsFollowTheFaceTables) {
  bool clamped = false;
  for (const auto& [name, style] : kMetricFonts) {
    const std::string face = Engine().FaceName({name, -13, style});
    const TFaceTables* tables = FaceTables(face);
    ASSERT_TRUE(tables) << face;
    for (int em : kMetricEms) {
      SCOPED_TRACE(face + " " + std::to_string(em));
      const TExpectedMetrics expected = ExpectedMetrics(*tables, em);
      clamped = clamped || expected.Clamped;
      // The trailing space leaves the lines' last pixels free of glyph ink.
      const std::string text = "Lyth a ";
      const TFontRequest plain{name, -em, style};
      const int x = 3, y = 2, baseline = y + expected.Ascent;
      const int width = Engine().Measure(plain, text).cx;
      const int w = width + 2 * x + em, h = expected.Ascent + expected.Descent + 2 * y;
      const auto glyphs = Ink(plain, text, w, h, x, y);
      for (TFontStyle line : {fsUnderline, fsStrikeOut}) {
        SCOPED_TRACE(line == fsUnderline ? "underline" : "strike-out");
        TFontRequest styled = plain;
        styled.Style.Include(line);
        const int top =
            baseline + (line == fsUnderline ? expected.UnderlineTop : expected.StrikeoutTop);
        const int rows =
            line == fsUnderline ? expected.UnderlineThickness : expected.StrikeoutThickness;
        auto want = glyphs;
        for (int yy = top; yy < top + rows; ++yy)
          for (int xx = x; xx < x + width; ++xx) want.insert({xx, yy});
        EXPECT_EQ(Ink(styled, text, w, h, x, y), want);
      }
    }
  }
  EXPECT_TRUE(clamped);  // some case puts the underline against the cell's bounds
}

TEST(FontDraw, WritesOnlyInsideClipAndView) {
  TFontRequest font{"Arial Black", -35, {fsItalic, fsUnderline, fsStrikeOut}};
  struct TClipCase {
    TRect clip;
    int x, y;
  };
  const TClipCase cases[] = {
      {{10, 5, 40, 25}, -7, -3},       // text starts outside the clip and the view
      {{-50, -50, 500, 500}, 30, 10},  // clip larger than the view
      {{0, 0, 60, 30}, 50, 20},        // text runs out of the view on the right and bottom
      {{20, 10, 20, 30}, 0, 0},        // empty clip
      {{0, 0, 60, 30}, -100000, 0},    // far outside
      {{0, 0, 60, 30}, INT32_MAX - 5, INT32_MIN + 5},
  };
  for (const TClipCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.clip.Left) + "," + std::to_string(c.x));
    TBuffer buf(60, 30, 3, clBlack);
    Engine().Draw(font, "WWWWWWW", buf.View(), c.clip, c.x, c.y, clWhite);
    EXPECT_TRUE(buf.GuardsIntact());
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
        if (!c.clip.Contains({x, y})) {
          ASSERT_EQ(buf.Get(x, y), clBlack) << x << "," << y;
        }
  }
  TBuffer buf(60, 30, 3, clBlack);
  Engine().Draw(font, "WWWWWWW", buf.View(), {10, 5, 40, 25}, -7, -3, clWhite);
  int inside = 0;
  for (int y = 5; y < 25; ++y)
    for (int x = 10; x < 40; ++x) inside += buf.Get(x, y) == clWhite;
  EXPECT_GT(inside, 50);

  TPixelView none;  // an invalid view is ignored
  Engine().Draw(font, "W", none, {0, 0, 10, 10}, 0, 0, clWhite);
}

TEST(FontDraw, UnicodeCharactersHaveTheirGlyphs) {
  TFontRequest font{"Arial", -20, {}};
  // Euro sign, curly quote, Y with diaeresis and e acute (UTF-8) against the control U+0081.
  auto notdef = Ink(font, "\xC2\x81", 40, 30, 2, 2);
  for (const char* s : {"\u20AC", "\u201C", "\u0178", "\u00E9"}) {
    SCOPED_TRACE(s);
    auto ink = Ink(font, s, 40, 30, 2, 2);
    EXPECT_FALSE(ink.empty());
    EXPECT_NE(ink, notdef);
  }
  EXPECT_NE(Ink(font, "\u20AC", 40, 30, 2, 2), Ink(font, "\u201C", 40, 30, 2, 2));
}

// --- caching -------------------------------------------------------------------------------

// Extent (a measure whose glyphs may stay unloaded when their advances are known) gives Measure's
// sizes, and the text drawn after it is the text drawn after Measure.
TEST(FontCache, ExtentIsMeasureAndDrawingFollowsEither) {
  const struct {
    TFontRequest Font;
    const char* Text;
  } cases[] = {
      {{"Times New Roman", -70, {fsBold, fsItalic, fsUnderline}}, "Here is the Lyth Pack"},
      {{"Impact", 50, {fsItalic}}, "Verane's Lyth Pack Demo"},
      {{"Bookman Old Style", -19, {fsBold}}, "Not Anti-Aliased"},
      {{"Arial", -26, {}}, "100% Opacity"},
      {{"Arial Narrow", -42, {fsBold}}, "LythLabel7"},
      {{"MS Sans Serif", -11, {}}, "Größe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Engine().SetGlyphCacheLimit(0);
    const TSize extent = Engine().Extent(c.Font, c.Text);
    TBuffer afterExtent(extent.cx + extent.cy, extent.cy);
    Engine().Draw(c.Font, c.Text, afterExtent.View(), {0, 0, afterExtent.Width(), extent.cy}, 0, 0,
                  clNavy);
    Engine().SetGlyphCacheLimit(0);
    EXPECT_EQ(Engine().Measure(c.Font, c.Text), extent);
    TBuffer afterMeasure(extent.cx + extent.cy, extent.cy);
    Engine().Draw(c.Font, c.Text, afterMeasure.View(), {0, 0, afterMeasure.Width(), extent.cy}, 0,
                  0, clNavy);
    EXPECT_EQ(afterExtent.Bytes(), afterMeasure.Bytes());
  }
  Engine().SetGlyphCacheLimit(std::size_t(8) << 20);
}

TEST(FontCache, WarmMeasureAndDrawRenderNothing) {
  TFontRequest font{"Times New Roman", -70, {fsBold, fsItalic, fsUnderline}};
  const std::string text = "Here is the Lyth Pk!";  // 20 characters
  TBuffer buf(700, 100);
  Engine().Measure(font, text);
  Engine().Draw(font, text, buf.View(), {0, 0, 700, 100}, 0, 0, clNavy);
  TFontEngineStats before = Engine().Stats();
  for (int i = 0; i < 3; ++i) {
    Engine().Measure(font, text);
    Engine().Draw(font, text, buf.View(), {0, 0, 700, 100}, 0, 0, clNavy);
  }
  TFontEngineStats after = Engine().Stats();
  EXPECT_EQ(after.GlyphRenders, before.GlyphRenders);
  EXPECT_EQ(after.FaceLoads, before.FaceLoads);
  EXPECT_EQ(after.Resolutions, before.Resolutions);

  // Another size of the same name and style reuses the resolution and the face.
  Engine().Measure({font.Name, -35, font.Style}, text);
  EXPECT_EQ(Engine().Stats().Resolutions, before.Resolutions);
  EXPECT_EQ(Engine().Stats().FaceLoads, before.FaceLoads);
}

TEST(FontCache, GlyphCacheStaysWithinItsLimit) {
  const std::size_t limit = 64 * 1024;
  Engine().SetGlyphCacheLimit(limit);
  for (int h = -10; h >= -120; h -= 5)
    Engine().Measure({"Arial", h, {}}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  TFontEngineStats s = Engine().Stats();
  EXPECT_LE(s.GlyphCacheBytes, limit);
  EXPECT_GT(s.CachedGlyphs, 0u);
  // Dropped glyphs come back identical when rendered again.
  auto before = Ink({"Arial", -40, {}}, "Q", 60, 60);
  for (int h = -41; h >= -90; --h) Engine().Measure({"Arial", h, {}}, "Q");
  EXPECT_EQ(Ink({"Arial", -40, {}}, "Q", 60, 60), before);
  Engine().SetGlyphCacheLimit(std::size_t(8) << 20);
}

// --- the canvas ----------------------------------------------------------------------------

TEST(CanvasText, MeasuresAndDrawsThroughTheEngine) {
  TBitmap bmp;
  bmp.SetSize(160, 40);
  TCanvas* canvas = bmp.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect({0, 0, 160, 40});
  canvas->Font()->SetName("Times New Roman");
  canvas->Font()->SetHeight(-16);
  canvas->Font()->SetColor(clRed);
  TFontRequest font{"Times New Roman", -16, {}};
  EXPECT_EQ(canvas->TextWidth("Set Anti-Aliased"), Engine().Measure(font, "Set Anti-Aliased").cx);
  EXPECT_EQ(canvas->TextHeight("Set Anti-Aliased"), Engine().Metrics(font).CellHeight());

  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(3, 4, "Set Anti-Aliased");
  auto ink = Ink(font, "Set Anti-Aliased", 160, 40, 3, 4);
  ASSERT_FALSE(ink.empty());
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x) {
      TColor c = canvas->Pixel(x, y);
      ASSERT_EQ(c, ink.count({x, y}) ? clRed : clWhite) << x << "," << y;
    }
}

// Text placed at the ends of the int range, on its own or through a device origin, is past every
// surface: nothing drawn, nothing filled, the pen held at the int range.
TEST(CanvasText, TextAtTheIntLimitsDrawsNothingAndThePenSaturates) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  TBitmap bmp;
  bmp.SetSize(60, 30);
  const struct {
    int x, y, originX, originY;
  } cases[] = {
      {kMax - 2, 0, 0, 0},    {kMax, kMax, 0, 0},    {kMin, kMin, 0, 0},
      {kMin + 5, 0, -100, 0}, {kMax - 10, 0, 50, 0}, {0, kMax - 3, 0, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.x << ", " << c.y << " through " << c.originX << ", " << c.originY);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect({0, 0, 60, 30});
    TMemoryDC dc({bmp.ScanLine(0), 60, 30, bmp.RowStride(), bmp.BytesPerPixel()});
    dc.Origin = {c.originX, c.originY};
    TCanvas canvas(&dc);
    canvas.Font()->SetName("Arial");
    canvas.Font()->SetHeight(-20);
    canvas.Font()->SetColor(clBlack);
    canvas.Brush()->SetColor(clYellow);
    canvas.TextOut(c.x, c.y, "Far out");
    EXPECT_EQ(canvas.PenPos().Y, c.y);
    const std::int64_t pen = std::int64_t(c.x) + canvas.TextWidth("Far out");
    EXPECT_EQ(canvas.PenPos().X, std::min<std::int64_t>(pen, kMax));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(bmp.Canvas()->Pixel(x, y), clWhite) << x << "," << y;
  }
}

TEST(Font, SizeAndHeightConvertWithoutOverflowAtTheIntLimits) {
  TFont f;
  f.SetSize(12);
  EXPECT_EQ(f.Height(), -16);
  EXPECT_EQ(f.Size(), 12);
  f.SetHeight(std::numeric_limits<int>::min());
  EXPECT_EQ(f.Size(), 1610612736);
  f.SetHeight(std::numeric_limits<int>::max());
  EXPECT_EQ(f.Size(), -1610612735);
  f.SetSize(std::numeric_limits<int>::max());
  EXPECT_EQ(f.Height(), std::numeric_limits<int>::min());
  f.SetSize(std::numeric_limits<int>::min());
  EXPECT_EQ(f.Height(), std::numeric_limits<int>::max());
}

TEST(CanvasText, SolidBrushFillsTheCell) {
  TBitmap bmp;
  bmp.SetSize(100, 40);
  TCanvas* canvas = bmp.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect({0, 0, 100, 40});
  canvas->Font()->SetName("Arial");
  canvas->Font()->SetHeight(-13);
  canvas->Font()->SetColor(clBlack);
  canvas->Brush()->SetColor(clYellow);
  canvas->Brush()->SetStyle(bsSolid);
  TSize ext = canvas->TextExtent("Fill");
  canvas->TextOut(5, 6, "Fill");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      bool inCell = x >= 5 && x < 5 + ext.cx && y >= 6 && y < 6 + ext.cy;
      TColor c = canvas->Pixel(x, y);
      if (inCell) {
        ASSERT_TRUE(c == clYellow || c == clBlack) << x << "," << y;
      } else {
        ASSERT_EQ(c, clWhite) << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace lyth
