// Text in every script: font fallback, shaping, right-to-left ordering, U+FFFD for ill-formed
// UTF-8; in the engine, in captions and in an auto-sized label.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lyth/controls/LythLabel.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/platform/text/FontEngine.h"
#include "lyth/platform/text/Utf8.h"
#include "tests/support/InstalledFaces.h"

namespace lyth {
namespace {

// "Größe → 日本語 العربية हिन्दी": characters 0..7 Latin and the arrow, 8..10 Japanese,
// 12..18 Arabic, 20..25 Devanagari.
const std::string kSample =
    "Gr\u00F6\u00DFe \u2192 \u65E5\u672C\u8A9E \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
    "\u0939\u093F\u0928\u094D\u0926\u0940";
const std::string kArabic = "\u0627\u0644\u0639\u0631\u0628\u064A\u0629";
const std::string kHindi = "\u0939\u093F\u0928\u094D\u0926\u0940";

TFontEngine& Engine() {
  return TFontEngine::Instance();
}

std::string Primary(const TFontRequest& font) {
  return Engine().FaceName(font);
}

// The pixels a text sets, drawn in white on black from a buffer of exactly its size.
std::vector<std::uint8_t> Ink(const TFontRequest& font, const std::string& text, int w = 120,
                              int h = 40) {
  std::unique_ptr<char[]> exact(new char[text.size() + 1]);
  std::copy(text.begin(), text.end(), exact.get());
  std::vector<std::uint8_t> plane(std::size_t(w * h), 0);
  Engine().DrawMask(font, std::string_view(exact.get(), text.size()), plane.data(), w, {0, 0, w, h},
                    2, 2, 1);
  return plane;
}

bool Empty(const std::vector<std::uint8_t>& plane) {
  for (std::uint8_t b : plane)
    if (b) return false;
  return true;
}

TEST(Multilingual, EveryCharacterOfTheSampleComesFromARealFace) {
  for (const char* name : {"Arial", "Times New Roman", "Arial Narrow", "Bookman Old Style",
                           "Arial Black", "Impact", "MS Sans Serif"}) {
    for (const TFontStyles& style : {TFontStyles{}, TFontStyles{fsBold, fsItalic}}) {
      const TFontRequest font{name, -20, style};
      SCOPED_TRACE(std::string(name) + " " + Primary(font));
      const auto glyphs = Engine().Layout(font, kSample);
      ASSERT_FALSE(glyphs.empty());
      std::set<std::size_t> shown;
      for (const TLaidGlyph& g : glyphs) {
        SCOPED_TRACE(g.Character);
        EXPECT_NE(g.Glyph, 0u) << g.Face;  // no missing-glyph box
        shown.insert(g.Character);
        // The Japanese, Arabic and Devanagari letters come from faces that have them.
        if (g.Character >= 8 && g.Character != 11 && g.Character != 19) {
          EXPECT_NE(g.Face, Primary(font));
        }
      }
      // Every character is shown by a glyph, or is inside a cluster (Devanagari 21, 23, 25).
      for (std::size_t c : {0, 5, 6, 8, 9, 10, 12, 15, 18, 20, 22, 24})
        EXPECT_TRUE(shown.count(c)) << c;
      // The text's glyphs run left to right.
      for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_GE(glyphs[i].X, glyphs[i - 1].X);
    }
  }
}

TEST(Multilingual, ArabicLettersJoinAndRunRightToLeft) {
  const TFontRequest font{"Arial", -24, {}};
  const auto word = Engine().Layout(font, kArabic);
  ASSERT_EQ(word.size(), 7u);
  // Right to left: the first letter is drawn rightmost, each next one to its left.
  for (std::size_t i = 0; i < word.size(); ++i) EXPECT_EQ(word[i].Character, 6 - i);
  // Joined: the letters take their initial, medial and final forms, not the lone ones. The alef
  // (first) does not join to the next letter, so it and lam's start keep or change their forms by
  // that rule; at least the five joined letters differ from their lone glyphs.
  int joined = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::size_t c = word[i].Character;
    const auto alone = Engine().Layout(font, kArabic.substr(2 * c, 2));
    ASSERT_EQ(alone.size(), 1u);
    joined += alone[0].Glyph != word[i].Glyph;
  }
  EXPECT_GE(joined, 5);
  // Narrower than its letters set apart.
  int apart = 0;
  for (std::size_t c = 0; c < 7; ++c) apart += Engine().Measure(font, kArabic.substr(2 * c, 2)).cx;
  EXPECT_NE(Engine().Measure(font, kArabic).cx, apart);

  // In the left-to-right sample the Arabic word is one right-to-left run between its neighbours.
  const auto sample = Engine().Layout(font, kSample);
  std::vector<std::size_t> order;
  for (const TLaidGlyph& g : sample) order.push_back(g.Character);
  const std::vector<std::size_t> arabic(order.begin() + 12, order.begin() + 19);
  EXPECT_EQ(arabic, (std::vector<std::size_t>{18, 17, 16, 15, 14, 13, 12}));
  EXPECT_EQ(order[11], 11u);
  EXPECT_EQ(order[19], 19u);
}

TEST(Multilingual, TheDevanagariClusterIsShaped) {
  const TFontRequest font{"Times New Roman", -24, {}};
  const auto word = Engine().Layout(font, kHindi);  // ह ि न ् द ी
  const auto ha = Engine().Layout(font, kHindi.substr(0, 3));
  const auto na = Engine().Layout(font, kHindi.substr(6, 3));
  ASSERT_EQ(ha.size(), 1u);
  ASSERT_EQ(na.size(), 1u);
  // Fewer glyphs than characters: the virama joins na to da.
  EXPECT_LT(word.size(), 6u);
  ASSERT_GE(word.size(), 3u);
  // The vowel sign i stands before the consonant it follows in the text.
  EXPECT_NE(word[0].Glyph, ha[0].Glyph);
  EXPECT_EQ(word[0].Character, 0u);
  EXPECT_EQ(word[1].Glyph, ha[0].Glyph);
  // Na before the virama is its half form, not the full letter.
  for (const TLaidGlyph& g : word) {
    if (g.Character == 2) {
      EXPECT_NE(g.Glyph, na[0].Glyph);
    }
  }
}

TEST(Multilingual, IllFormedUtf8IsDrawnAsTheReplacementCharacter) {
  const TFontRequest font{"Arial", -20, {}};
  const auto replacement = Ink(font, "ab\uFFFD");
  EXPECT_FALSE(Empty(Ink(font, "\uFFFD")));
  // Each ill-formed sequence is one U+FFFD; a sequence cut at the end reads nothing past it.
  for (const char* bad : {"ab\xFF", "ab\x80", "ab\xE2\x82", "ab\xF0\x9F\x98", "ab\xC0"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Ink(font, bad), replacement);
    EXPECT_EQ(Engine().Measure(font, bad), Engine().Measure(font, "ab\uFFFD"));
  }
  EXPECT_EQ(Ink(font,
                "a\xFF\xFE"
                "b"),
            Ink(font,
                "a\uFFFD\uFFFD"
                "b"));
}

TEST(Multilingual, OnlyACharacterNoFaceHasIsTheMissingGlyphBox) {
  const TFontRequest font{"Arial", -20, {}};
  const std::string unassigned = "\U0010FFFD";  // private use: no installed face has it
  const auto glyphs = Engine().Layout(font, "a" + unassigned);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[1].Glyph, 0u);
  EXPECT_EQ(glyphs[1].Face, Primary(font));
  EXPECT_FALSE(Empty(Ink(font, unassigned)));  // the box is drawn
}

TEST(Multilingual, FallbackFacesAreSortedOncePerFontAndRange) {
  const TFontRequest font{"Bookman Old Style", -17, {fsItalic}};
  Engine().Measure(font, "\u65E5");  // 日: U+65xx
  const auto first = Engine().Stats().FallbackSorts;
  Engine().Measure(font, "\u65E6\u65E5\u65FF");  // the same range
  EXPECT_EQ(Engine().Stats().FallbackSorts, first);
  Engine().Measure(font, "\u672C");  // another range
  EXPECT_EQ(Engine().Stats().FallbackSorts, first + 1);
  Engine().Measure({"Bookman Old Style", -30, {fsItalic}}, "\u65E6");  // another size only
  EXPECT_EQ(Engine().Stats().FallbackSorts, first + 1);
}

// Latin, Greek and Cyrillic keep the layout of a character at a time: no shaping, no kerning.
TEST(Multilingual, SimpleScriptsAreNotShaped) {
  const TFontRequest font{"Times New Roman", -35, {fsBold, fsItalic}};
  const auto shaped = Engine().Stats().ShapedTexts;
  for (const char* text : {"AVAWAY To", "\u0393\u03B9\u03B1 \u03C4\u03BF",
                           "\u0413\u0414\u0416 \u044F", "\u2192 \u20AC\u2122 \u00E9\u00DF"}) {
    SCOPED_TRACE(text);
    const std::string s = text;
    int sum = 0;
    for (std::size_t i = 0; i < s.size();) {
      std::size_t n = 1;
      while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
      sum += Engine().Measure(font, s.substr(i, n)).cx;
      i += n;
    }
    EXPECT_EQ(Engine().Measure(font, s).cx, sum);
  }
  EXPECT_EQ(Engine().Stats().ShapedTexts, shaped);
}

// Text is measured, then drawn: a shaped text is shaped once for both.
TEST(Multilingual, MeasuringThenDrawingShapesOnce) {
  const TFontRequest font{"Arial", -18, {fsUnderline}};
  const auto before = Engine().Stats().ShapedTexts;
  const TSize size = Engine().Measure(font, kSample);
  const auto ink = Ink(font, kSample, 300, 40);
  EXPECT_EQ(Engine().Stats().ShapedTexts, before + 1);
  EXPECT_EQ(Engine().Measure(font, kSample), size);
  Engine().Measure(font, kArabic);
  EXPECT_EQ(Engine().Stats().ShapedTexts, before + 2);
  EXPECT_EQ(Ink(font, kSample, 300, 40), ink);
  EXPECT_EQ(Engine().Stats().ShapedTexts, before + 3);
}

// --- order, runs and faces of mixed text ---------------------------------------------------

// Two Arabic words (letters from a fallback face for the Latin fonts) for the mixed texts below.
const std::string kArabicA = "\u0627\u0644\u0639";  // characters 0..2 of its text
const std::string kArabicB = "\u0631\u0628\u064A";

// The characters of a text's glyphs from left to right.
std::vector<std::size_t> VisualOrder(const TFontRequest& font, const std::string& text) {
  std::vector<std::size_t> order;
  for (const TLaidGlyph& g : Engine().Layout(font, text)) order.push_back(g.Character);
  return order;
}

// Runs of both directions are laid out in their visual order: runs at the lowest odd level (an
// Arabic paragraph, or Arabic words in a Latin one) are reversed as well as those above it (Latin
// or digits inside Arabic), and separators and the white space before them take the paragraph's
// level.
TEST(Multilingual, MixedDirectionsAreLaidOutInVisualOrder) {
  const struct {
    std::string text;
    std::vector<std::size_t> visual;
  } cases[] = {
      // Arabic paragraphs: the last word leftmost, the Latin or digits inside left to right.
      {kArabicA + " abc " + kArabicB, {10, 9, 8, 7, 4, 5, 6, 3, 2, 1, 0}},
      {kArabicA + " 123 " + kArabicB, {10, 9, 8, 7, 4, 5, 6, 3, 2, 1, 0}},
      {kArabicA + " abc def " + kArabicB, {14, 13, 12, 11, 4, 5, 6, 7, 8, 9, 10, 3, 2, 1, 0}},
      {kArabicA + " " + kArabicB, {6, 5, 4, 3, 2, 1, 0}},
      // Latin paragraphs: two Arabic words (and the space between them, from another face) are
      // one right-to-left sequence.
      {"abc " + kArabicA + " " + kArabicB + " def",
       {0, 1, 2, 3, 10, 9, 8, 7, 6, 5, 4, 11, 12, 13, 14}},
      // A tab separates: it and the space before it stay at the paragraph's level.
      {"abc " + kArabicA + " \t" + kArabicB, {0, 1, 2, 3, 6, 5, 4, 7, 8, 11, 10, 9}},
  };
  for (const TFontRequest& font :
       {TFontRequest{"Arial", -20, {}}, TFontRequest{"Times New Roman", -17, {fsBold}}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(font.Name + ": " + c.text);
      EXPECT_EQ(VisualOrder(font, c.text), c.visual);
    }
  }
}

// A bracket in a right-to-left run is drawn with the glyph of its mirror image: the opening one
// of an Arabic parenthesis looks like the closing one, from the same face.
TEST(Multilingual, BracketsAreMirroredInRightToLeftRuns) {
  const TFontRequest font{"Arial", -20, {}};
  for (const auto& [open, close] :
       {std::pair{"(", ")"}, std::pair{"[", "]"}, std::pair{"<", ">"}, std::pair{"{", "}"}}) {
    SCOPED_TRACE(open);
    const auto opening = Engine().Layout(font, open);
    const auto closing = Engine().Layout(font, close);
    ASSERT_EQ(opening.size(), 1u);
    ASSERT_EQ(closing.size(), 1u);
    ASSERT_NE(opening[0].Glyph, closing[0].Glyph);
    // Characters 4 and 8 are the brackets.
    const auto glyphs = Engine().Layout(font, kArabicA + " " + open + kArabicB + close);
    ASSERT_EQ(glyphs.size(), 9u);
    EXPECT_EQ(glyphs[0].Character, 8u);
    EXPECT_EQ(glyphs[0].Glyph, opening[0].Glyph);
    EXPECT_EQ(glyphs[0].Face, opening[0].Face);
    EXPECT_EQ(glyphs[4].Character, 4u);
    EXPECT_EQ(glyphs[4].Glyph, closing[0].Glyph);
    EXPECT_EQ(glyphs[4].Face, closing[0].Face);
  }
}

// Where the script changes, a run ends even in one face: the Devanagari after Latin letters of
// the same face is shaped as Devanagari, its glyphs those of the word on its own.
TEST(Multilingual, AScriptChangeEndsARunInOneFace) {
  const TFontRequest font{"Lohit Devanagari", -24, {}};  // Latin and Devanagari in one face
  const auto word = Engine().Layout(font, kHindi);
  for (const auto& [before, after] :
       {std::pair{"ab ", ""}, std::pair{"x", ""}, std::pair{"Hi, ", " ok"}}) {
    SCOPED_TRACE(before);
    const std::size_t first = std::string(before).size();  // ASCII: a character a byte
    const int offset = Engine().Measure(font, before).cx;
    std::vector<TLaidGlyph> hindi;
    for (const TLaidGlyph& g : Engine().Layout(font, before + kHindi + after)) {
      EXPECT_EQ(g.Face, word[0].Face);
      if (g.Character >= first && g.Character < first + 6) hindi.push_back(g);
    }
    ASSERT_EQ(hindi.size(), word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(hindi[i].Glyph, word[i].Glyph);
      EXPECT_EQ(hindi[i].Character, word[i].Character + first);
      EXPECT_EQ(hindi[i].X, word[i].X + offset);
      EXPECT_EQ(hindi[i].Y, word[i].Y);
    }
  }
}

// A combining mark stays with the face of its base character when that face has it, even if the
// font's own face has the mark too: the base from a fallback face brings its mark along.
TEST(Multilingual, AMarkComesFromTheFaceOfItsBase) {
  const struct {
    const char* fontName;
    std::string_view text;  // a base the font's face lacks, a mark it has
  } cases[] = {
      {"DejaVu Sans", "\u65E5\u0301"},       // CJK letter, combining acute
      {"Lohit Devanagari", "\u0434\u0307"},  // Cyrillic letter, combining dot above
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fontName);
    const TFontRequest font{c.fontName, -20, {}};
    const std::string base = Engine().Layout(font, c.text.substr(0, c.text.size() - 2))[0].Face;
    ASSERT_NE(base, Primary(font));
    const auto glyphs = Engine().Layout(font, c.text);
    ASSERT_EQ(glyphs.size(), 2u);
    for (const TLaidGlyph& g : glyphs) {
      EXPECT_EQ(g.Face, base);
      EXPECT_NE(g.Glyph, 0u);
    }
  }
}

// A letter and a combining mark the font's face lacks, but whose composed character it has, are
// drawn as that character from the font's own face, exactly as the character typed itself; a
// further mark nothing composes with still comes from a face that has it.
TEST(Multilingual, ALetterAndAMarkTheFaceComposesAreDrawnAsTheComposedCharacter) {
  const TFontRequest font{"Arial", -20, {}};
  ASSERT_NE(Engine().Layout(font, "\u0301")[0].Face, Primary(font));  // no combining acute
  const struct {
    const char* decomposed;
    const char* composed;
  } cases[] = {
      {"e\u0301", "\u00E9"},
      {"cafe\u0301", "caf\u00E9"},
      {"A\u030A", "\u00C5"},
      {"a\u030A\u0301", "\u01FB"},  // a, ring, acute: one character in two steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decomposed);
    const auto got = Engine().Layout(font, c.decomposed);
    const auto want = Engine().Layout(font, c.composed);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Face, Primary(font)) << i;
      EXPECT_EQ(got[i].Glyph, want[i].Glyph) << i;
      EXPECT_EQ(got[i].X, want[i].X) << i;
    }
    EXPECT_EQ(Engine().Measure(font, c.decomposed).cx, Engine().Measure(font, c.composed).cx);
  }
  // "é" and a circumflex: nothing composes them, so the circumflex is drawn from another face.
  const auto glyphs = Engine().Layout(font, "e\u0301\u0302");
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].Face, Primary(font));
  EXPECT_EQ(glyphs[0].Glyph, Engine().Layout(font, "\u00E9")[0].Glyph);
  EXPECT_NE(glyphs[1].Face, Primary(font));
  EXPECT_NE(glyphs[1].Glyph, 0u);
}

// The Cyrillic combining marks (U+0483..U+0489) are shaped with their base, from its face; the
// Cyrillic characters around them are laid out a character at a time.
TEST(Multilingual, CyrillicCombiningMarksAreShaped) {
  const TFontRequest font{"DejaVu Sans", -20, {}};
  const int letter = Engine().Measure(font, "\u0434").cx;
  for (char32_t mark = 0x0482; mark <= 0x048A; ++mark) {
    SCOPED_TRACE(testing::Message() << std::hex << unsigned(mark));
    const bool combining = mark >= 0x0483 && mark <= 0x0489;
    std::string text = "\u0434";
    utf8::Append(text, mark);
    const auto shaped = Engine().Stats().ShapedTexts;
    const auto glyphs = Engine().Layout(font, text);
    EXPECT_EQ(Engine().Stats().ShapedTexts, shaped + (combining ? 1 : 0));
    ASSERT_EQ(glyphs.size(), 2u);
    for (const TLaidGlyph& g : glyphs) {
      EXPECT_EQ(g.Face, Primary(font));
      EXPECT_NE(g.Glyph, 0u);
    }
    // The titlo and the other non-spacing marks take no room.
    if (mark <= 0x0487 && combining) {
      EXPECT_EQ(Engine().Measure(font, text).cx, letter);
    }
  }
}

// The faces fallback characters come from are sorted for the font's family, weight and slant:
// each style of the same family and range has a sort of its own, then reuses it.
TEST(Multilingual, FallbackFacesAreSortedPerStyle) {
  const std::string family = "Arial Narrow";  // with CJK (U+4Exx) nowhere else in these tests
  for (const TFontStyles& style :
       {TFontStyles{}, TFontStyles{fsBold}, TFontStyles{fsItalic}, TFontStyles{fsBold, fsItalic}}) {
    SCOPED_TRACE(style.Bits());
    const auto before = Engine().Stats().FallbackSorts;
    Engine().Measure({family, -15, style}, "\u4E00");
    EXPECT_EQ(Engine().Stats().FallbackSorts, before + 1);
    Engine().Measure({family, -15, style}, "\u4E01\u4E00");
    EXPECT_EQ(Engine().Stats().FallbackSorts, before + 1);
  }
}

// A character the font's face lacks comes from the face of the character before it when that
// fallback face has it, even where fontconfig would rank another face first for it alone.
TEST(Multilingual, FallbackCharactersKeepThePreviousFallbackFace) {
  const TFontRequest font{"Arial", -20, {}};
  const std::string circledOne = "\u2460";
  const std::string alone = Engine().Layout(font, circledOne)[0].Face;
  for (const std::string before : {"\u65E5", "\u3042"}) {  // a CJK letter, a hiragana
    SCOPED_TRACE(before);
    const auto glyphs = Engine().Layout(font, before + circledOne);
    ASSERT_EQ(glyphs.size(), 2u);
    ASSERT_NE(glyphs[0].Face, Primary(font));
    ASSERT_NE(glyphs[0].Face, alone);  // the case only holds something when the faces differ
    EXPECT_EQ(glyphs[1].Face, glyphs[0].Face);
    EXPECT_NE(glyphs[1].Glyph, 0u);
  }
}

// --- shaped positions ----------------------------------------------------------------------

// The font file and face index of an installed face by its "Family Style", as FreeType names the
// faces fontconfig lists (TrueType and OpenType ones only). False when there is none.
bool FindFaceFile(const std::string& faceName, std::string& file, int& index) {
  static const std::map<std::string, std::pair<std::string, int>> faces = [] {
    std::map<std::string, std::pair<std::string, int>> all;
    lyth::test::ForEachInstalledFace(
        [&all](FT_Face face, const char* file, int index, const std::string& name) {
          if (FT_IS_SFNT(face)) all.emplace(name, std::pair{std::string(file), index});
        });
    return all;
  }();
  auto it = faces.find(faceName);
  if (it == faces.end()) return false;
  file = it->second.first;
  index = it->second.second;
  return true;
}

// 26.6 fixed point to whole pixels, halves rounded up.
long long Pixels(hb_position_t v) {
  return static_cast<long long>(std::floor(v / 64.0 + 0.5));
}

// A shaped text is placed by HarfBuzz's positions at the font's size: each glyph at the pen plus
// its offset; the pen moves by the glyph's advance as drawn (FreeType's, hinted) plus what
// shaping changed of the nominal advance (marks that take no room, kerning), each rounded to the
// nearest pixel.
TEST(Multilingual, ShapedGlyphsArePlacedWhereHarfBuzzPutsThem) {
  const struct {
    const char* fontName;  // whose own face has the script
    int height;
    std::string_view text;
  } cases[] = {
      {"DejaVu Sans", -24,  // Arabic with vowel marks
       "\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650"},
      {"DejaVu Sans", -13, "\u0628\u0650\u0633\u0652\u0645\u0650"},
      // Latin shaped for its combining mark: kerned pairs
      {"DejaVu Sans", -24, "AVAW To Ta\u0301"},
      {"DejaVu Serif", -17, "WAVE\u0301 AT"},
      {"Lohit Devanagari", -24,  // conjuncts, reph, vowel signs
       "\u0915\u094D\u0937\u093F \u0930\u094D\u0915 \u0926\u0943 \u091F\u094D\u091F"},
      {"Lohit Devanagari", -15, "\u0915\u094D\u0937\u093F \u0930\u094D\u0915"},
  };
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> libraryOwner(
      library, &FT_Done_FreeType);
  bool resized = false;  // some glyph's advance was changed by shaping (kerning)
  for (const auto& c : cases) {
    const TFontRequest font{c.fontName, c.height, {}};
    const std::string faceName = Primary(font);
    SCOPED_TRACE(faceName + " " + std::to_string(c.height));
    std::string file;
    int index = 0;
    ASSERT_TRUE(FindFaceFile(faceName, file, index));
    const int ppem = Engine().Metrics(font).EmPixels;

    // HarfBuzz's positions, as the engine asks for them: the face's own tables at the pixel size.
    const std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(
        hb_blob_create_from_file(file.c_str()), &hb_blob_destroy);
    const std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> hbFace(
        hb_face_create(blob.get(), unsigned(index)), &hb_face_destroy);
    const std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> hbFont(
        hb_font_create(hbFace.get()), &hb_font_destroy);
    hb_ot_font_set_funcs(hbFont.get());
    hb_font_set_scale(hbFont.get(), ppem * 64, ppem * 64);
    hb_font_set_ppem(hbFont.get(), unsigned(ppem), unsigned(ppem));
    const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                            &hb_buffer_destroy);
    hb_buffer_add_utf8(buffer.get(), c.text.data(), int(c.text.size()), 0, int(c.text.size()));
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(hbFont.get(), buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);

    // The advances as drawn: FreeType's, hinted for monochrome.
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file.c_str(), index, &face), 0);
    const std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceOwner(face, &FT_Done_Face);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)), 0);

    const auto glyphs = Engine().Layout(font, c.text);
    ASSERT_EQ(glyphs.size(), count);
    long long pen = 0;
    bool moved = false;  // some glyph is off the pen or changed its advance: shaping did work
    for (unsigned i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(glyphs[i].Face, faceName);
      EXPECT_EQ(glyphs[i].Glyph, info[i].codepoint);
      EXPECT_EQ(glyphs[i].X, pen + Pixels(pos[i].x_offset));
      EXPECT_EQ(glyphs[i].Y, -Pixels(pos[i].y_offset));
      ASSERT_EQ(FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP), 0);
      const hb_position_t nominal = hb_font_get_glyph_h_advance(hbFont.get(), info[i].codepoint);
      moved = moved || pos[i].x_offset != 0 || pos[i].y_offset != 0 || pos[i].x_advance != nominal;
      resized = resized || pos[i].x_advance != nominal;
      pen += Pixels(hb_position_t(face->glyph->advance.x)) + Pixels(pos[i].x_advance - nominal);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(Engine().Measure(font, c.text).cx, pen);
  }
  EXPECT_TRUE(resized);
}

TEST(Multilingual, ACaptionDrawsIllFormedTextAsTheReplacementCharacter) {
  TLythCaption bad, good;
  bad.SetText(
      "Gr\xF6\xDF"
      "e");  // the Windows-1252 bytes of "Größe": not UTF-8
  good.SetText("Gr\uFFFD\uFFFDe");
  EXPECT_EQ(bad.GetTextWidth(), good.GetTextWidth());
  ASSERT_EQ(bad.TextMap()->Height(), good.TextMap()->Height());
  for (int y = 0; y < bad.TextMap()->Height(); ++y)
    for (int x = 0; x < 3 * bad.TextMap()->Width(); ++x)
      ASSERT_EQ(bad.TextMap()->ScanLine(y)[x], good.TextMap()->ScanLine(y)[x]);
}

class MultilingualLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Reset();
    SetBackend(std::make_unique<THeadlessBackend>());
  }
  void TearDown() override {
    Application->Reset();
    SetBackend(nullptr);
  }
};

TEST_F(MultilingualLabel, AutoSizeAndAlignmentFollowTheShapedText) {
  auto* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 600, 100);
  auto* label = new TLythLabel(form);
  label->SetParent(form);
  label->Caption()->Font()->SetName("Times New Roman");
  label->Caption()->Font()->SetHeight(-24);
  label->Caption()->SetText(kSample);
  form->Show();
  // The caption is drawn at twice the size and halved: its width is the shaped text's.
  const TFontRequest twice{"Times New Roman", -48, {}};
  const int shaped = Engine().Measure(twice, kSample).cx / 2;
  EXPECT_EQ(label->Caption()->GetTextWidth(), shaped);
  EXPECT_EQ(label->Width(), label->Caption()->GetWidth());
  EXPECT_GT(label->Width(),
            Engine().Measure({"Times New Roman", -24, {}}, "Gr\u00F6\u00DFe \u2192 ").cx * 2);
  for (const TLaidGlyph& g : Engine().Layout(twice, kSample)) EXPECT_NE(g.Glyph, 0u);
  label->SetAutoSize(false);
  label->SetWidth(label->Width() + 40);
  label->SetAlignment(taRightJustify);
  EXPECT_EQ(label->CaptionOrigin().X, 40);
  form->Repaint();
}

}  // namespace
}  // namespace lyth
