// Text in every script: font fallback, shaping, right-to-left ordering, U+FFFD for ill-formed
// UTF-8; in the engine, in captions and in an auto-sized label.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/LythLabel.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/text/FontEngine.h"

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
