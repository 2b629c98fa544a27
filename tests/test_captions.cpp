// Captions: the text and shadow maps and how they are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/raster/LythGraphics.h"
#include "tests/support/CaptionReference.h"

using namespace lyth;

namespace {

// The handler from Hook holds a pointer to this Counter, so the Counter must stay alive and in
// place while the caption can still call it.
struct Counter {
  int count = 0;
  TObject* sender = nullptr;
  TNotifyEvent Hook() {
    return [this](TObject* s) {
      ++count;
      sender = s;
    };
  }
};

// Reads three bytes per pixel, so row padding never counts. A map without pixels gives 0, the same
// result as a map that is wholly black.
Byte MaxByte(const TBitmap* b) {
  Byte m = 0;
  for (int y = 0; y < b->Height(); ++y) {
    const Byte* row = b->ScanLine(y);
    for (int i = 0; i < b->Width() * 3; ++i) m = std::max(m, row[i]);
  }
  return m;
}

// The size test comes first because the row comparison reads as many bytes from b as a is wide.
// Padding is left out, and two maps without pixels count as equal.
bool Same(const TBitmap* a, const TBitmap* b) {
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    if (!std::equal(a->ScanLine(y), a->ScanLine(y) + a->Width() * 3, b->ScanLine(y))) return false;
  return true;
}

// Sets only the font, blur, anti-aliasing and text. The opacities, colours and shadow offsets keep
// the caption's defaults, which the tests below rely on, for example the offset of 4 in the
// extent.
std::unique_ptr<TLythCaption> Make(const std::string& text, bool antiAlias, int blur,
                                   TFontStyles style = {}) {
  auto c = std::make_unique<TLythCaption>();
  c->Font()->SetName("Arial");
  c->Font()->SetHeight(-16);
  c->Font()->SetStyle(style);
  c->Shadow()->SetBlur(Word(blur));
  c->SetAntiAlias(antiAlias);
  c->SetText(text);
  return c;
}

std::unique_ptr<TBitmap> Canvas(int w, int h, TColor fill) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  FillBitmap(b.get(), fill);
  return b;
}

}  // namespace

// Drawing of the maps may be pending: outside code reads them, never writes them.
static_assert(
    std::is_same_v<decltype(std::declval<const TLythCaption&>().TextMap()), const TBitmap*>);
static_assert(
    std::is_same_v<decltype(std::declval<const TLythCaption&>().ShadowMap()), const TBitmap*>);

// The default blur of 3 adds no margin while there is no text: the shadow map stays empty, and the
// extent is 0 + 4, the default offset alone.
TEST(Caption, NewCaptionHasEmptyMapsAndTheOffsetsAsExtent) {
  TLythCaption c;
  EXPECT_EQ(c.TextMap()->Width(), 0);
  EXPECT_EQ(c.ShadowMap()->Height(), 0);
  EXPECT_EQ(c.GetTextWidth(), 0);
  EXPECT_EQ(c.GetWidth(), 4);
  EXPECT_EQ(c.GetHeight(), 4);
  EXPECT_TRUE(c.AntiAlias());
  EXPECT_EQ(c.Opacity(), 100);
  EXPECT_EQ(c.Shadow()->Blur(), 3);
  auto canvas = Canvas(20, 20, clWhite);
  // Even a blend with coverage 0 would turn white 255 into 255 * 255 div 256 = 254, so a pixel
  // that is still white shows that no blend reached it.
  c.Draw(canvas->Canvas(), 5, 5);
  EXPECT_EQ(canvas->Canvas()->Pixel(5, 5), clWhite);
}

// The parameter is the antiAlias argument of Make, so each of these tests runs once with halved
// text and once with direct text.
class CaptionModes : public ::testing::TestWithParam<bool> {};

// The blur needs its own width on both sides: 2 * 3 = 6 more pixels each way. A text 50 wide gives
// a shadow map 56 wide and, with the default offset of 4, a caption width of 60.
TEST_P(CaptionModes, ShadowMapKeepsTwiceTheBlurAroundTheText) {
  for (TFontStyles style : {TFontStyles{}, TFontStyles{fsItalic}, TFontStyles{fsBold}}) {
    auto c = Make("Shadow", GetParam(), 3, style);
    ASSERT_GT(c->GetTextWidth(), 0);
    EXPECT_EQ(c->ShadowMap()->Width(), c->GetTextWidth() + 6);
    EXPECT_EQ(c->ShadowMap()->Height(), c->GetTextHeight() + 6);
    EXPECT_EQ(c->GetWidth(), c->ShadowMap()->Width() + 4);
  }
}

// With blur 0 there is no margin and no smoothing, so equal opacities must give equal maps. At 50
// percent the grey is 50 * 255 div 100 = 127, rounded down.
TEST_P(CaptionModes, NoBlurGivesTheTextMapDrawnInTheShadowGrey) {
  auto c = Make("Opacity", GetParam(), 0);
  c->SetOpacity(100);
  c->Shadow()->SetOpacity(100);
  EXPECT_TRUE(Same(c->TextMap(), c->ShadowMap()));
  c->Shadow()->SetOpacity(50);
  EXPECT_EQ(c->ShadowMap()->Width(), c->GetTextWidth());
  EXPECT_EQ(MaxByte(c->ShadowMap()), 127);
}

// The expected grey is opacity * 255 div 100, so 75 gives 191 and 50 gives 127. The blur is 0
// because averaging with uncovered neighbours could pull the maximum below the full grey.
TEST_P(CaptionModes, OpacityIsTheGreyOfFullyCoveredPixels) {
  struct Case {
    TOpacity text, shadow;
    Byte textMax, shadowMax;
  };
  for (Case k : {Case{100, 75, 255, 191}, Case{50, 100, 127, 255}, Case{75, 0, 191, 0}}) {
    auto c = Make("HHHH", GetParam(), 0);
    c->SetOpacity(k.text);
    c->Shadow()->SetOpacity(k.shadow);
    EXPECT_EQ(MaxByte(c->TextMap()), k.textMax);
    EXPECT_EQ(MaxByte(c->ShadowMap()), k.shadowMax);
  }
}

TEST_P(CaptionModes, ItalicWidensByHalfTheHeight) {
  auto upright = Make("Wide", GetParam(), 2);
  auto italic = Make("Wide", GetParam(), 2, {fsItalic});
  // The real italic face may measure slightly differently; compare with its own measurement.
  TBitmap probe;
  TCanvas* pc = probe.Canvas();
  pc->Font()->Assign(italic->Font());
  // Anti-aliased text is measured at double height. The doubling is done on the probe's copy of
  // the font, so the caption's own font keeps its height.
  if (GetParam()) pc->Font()->SetHeight(italic->Font()->Height() * 2);
  const int tw = pc->TextWidth("Wide"), th = pc->TextHeight("Wide");
  // The slant is added before halving, and the order matters in whole numbers: with tw = 81 and th
  // = 38, (81 + 19) / 2 is 50, while halving each part first would give 40 + 9 = 49.
  const int expected = GetParam() ? (tw + th / 2) / 2 : tw + th / 2;
  EXPECT_EQ(italic->GetTextWidth(), expected);
  EXPECT_GT(italic->GetTextWidth(), upright->GetTextWidth());
  EXPECT_EQ(italic->ShadowMap()->Width(), italic->GetTextWidth() + 4);
}

INSTANTIATE_TEST_SUITE_P(AntiAliasedAndDirect, CaptionModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AntiAliased" : "Direct"; });

TEST(Caption, AntiAliasingHalvesADoubleSizeRendering) {
  auto direct = Make("Anti-Aliased", false, 3);
  auto smooth = Make("Anti-Aliased", true, 3);
  // Halving yields intermediate greys; direct text has only 0 and 255.
  auto levels = [](const TBitmap* b) {
    // One flag per byte value; n goes up only the first time a value turns up, so the result is
    // the number of different greys in the map.
    bool seen[256] = {};
    int n = 0;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width() * 3; ++x)
        if (!seen[b->ScanLine(y)[x]]) seen[b->ScanLine(y)[x]] = true, ++n;
    return n;
  };
  EXPECT_EQ(levels(direct->TextMap()), 2);
  EXPECT_GT(levels(smooth->TextMap()), 2);
  // The height halved from the double-size font need not equal the direct height exactly, so a
  // difference of one pixel is accepted.
  EXPECT_NEAR(smooth->GetTextHeight(), direct->GetTextHeight(), 1);
}

TEST(Caption, WritersNotifyOnlyOnChangeAndFontAlways) {
  auto c = Make("Text", true, 3);
  Counter n;
  c->OnChange = n.Hook();
  // These four calls pass the values the caption already has, two of them defaults that Make left
  // alone, so the count must stay at 0.
  c->SetText("Text");
  c->SetOpacity(100);
  c->SetAntiAlias(true);
  c->Shadow()->SetBlur(3);
  EXPECT_EQ(n.count, 0);
  // The comparison with the old text is case-sensitive: changing one letter's case is a change and
  // notifies once.
  c->SetText("text");
  EXPECT_EQ(n.count, 1);
  EXPECT_EQ(n.sender, c.get());
  TFont same;
  same.Assign(c->Font());
  // An equal font still notifies once. With no difference between the fonts, only the writer's own
  // notification is raised.
  c->SetFont(&same);
  EXPECT_EQ(n.count, 2);
  same.SetColor(clRed);
  c->SetFont(&same);  // the font's own notification and the writer's
  EXPECT_EQ(n.count, 4);
  // A change made through the shadow object reaches the caption's OnChange too, once, and the
  // width follows the new offset.
  c->Shadow()->SetOffsetX(6);
  EXPECT_EQ(n.count, 5);
  EXPECT_EQ(c->GetWidth(), c->ShadowMap()->Width() + 6);
}

// The extent adds the absolute value of the offset, so a shadow 7 pixels to the left needs as much
// room as one 7 pixels to the right.
TEST(Caption, NegativeOffsetsGiveTheSameExtent) {
  auto c = Make("Shadow", true, 3);
  c->Shadow()->SetOffsetX(7);
  Word w = c->GetWidth();
  c->Shadow()->SetOffsetX(-7);
  EXPECT_EQ(c->GetWidth(), w);
}

// A caption that went from a wide text to a narrow one must match a caption that has only held the
// narrow one, in size and in every pixel.
TEST(Caption, EveryRebuildRewritesTheWholeMap) {
  auto c = Make("WWWWWW", false, 1);
  c->SetText("ii");
  auto fresh = Make("ii", false, 1);
  EXPECT_TRUE(Same(c->TextMap(), fresh->TextMap()));
  EXPECT_TRUE(Same(c->ShadowMap(), fresh->ShadowMap()));
}

// Records where a caption's two blends land by drawing onto a canvas of one colour and finding
// the changed area of each blend separately.
struct DrawnAt {
  TRect shadow, text;
};

// Starts from an inside-out rectangle that any changed pixel replaces. Right and Bottom are
// exclusive: a single changed pixel at (3, 4) gives {3, 4, 4, 5}. If nothing changed, the
// inside-out rectangle is returned.
TRect ChangedArea(TBitmap* b, TColor background) {
  TRect r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x)
      if (b->Canvas()->Pixel(x, y) != background) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

TEST(CaptionDraw, PositionsOfShadowAndTextMaps) {
  struct Case {
    int offsetX, offsetY;
    bool inside;
    int x, y;
    TPoint shadowAt, textAt;
  };
  // The blur is 3, so the shadow map starts at offset - 3 from the text: 10 + 4 - 3 = 11.
  // DrawInside moves both maps right or down when that is negative: offset -5 gives -8, so the
  // shadow lands at 0 and the text at 8. Offset 2 gives -1, so the text lands at 1; offset 3 gives
  // 0 and nothing moves.
  const Case cases[] = {
      {4, 4, false, 10, 20, {11, 21}, {10, 20}},
      {4, 4, true, 10, 20, {11, 21}, {10, 20}},
      {-5, 2, true, 0, 0, {0, 0}, {8, 1}},
      {0, 3, true, 0, 0, {0, 0}, {3, 0}},
  };
  for (const Case& k : cases) {
    auto c = Make("Hi", true, 3);
    c->Shadow()->SetOffsetX(k.offsetX);
    c->Shadow()->SetOffsetY(k.offsetY);
    // The grey background darkens by one step wherever a map is blended, coverage 0 included.
    auto shadowOnly = Canvas(80, 60, RGB(200, 200, 200));
    // With both opacities 0 each blend only darkens its area by one step.
    c->SetOpacity(0);
    c->Shadow()->SetOpacity(0);
    k.inside ? c->DrawInside(shadowOnly->Canvas(), k.x, k.y)
             : c->Draw(shadowOnly->Canvas(), k.x, k.y);
    // The two areas overlap, so their outer bounds are the smaller of the two starts and the
    // larger of the two ends, which the next four checks compare side by side.
    TRect all = ChangedArea(shadowOnly.get(), RGB(200, 200, 200));
    const int sw = c->ShadowMap()->Width(), sh = c->ShadowMap()->Height();
    EXPECT_EQ(all.Left, std::min(k.shadowAt.X, k.textAt.X));
    EXPECT_EQ(all.Top, std::min(k.shadowAt.Y, k.textAt.Y));
    EXPECT_EQ(all.Right, std::max(k.shadowAt.X + sw, k.textAt.X + c->GetTextWidth()));
    EXPECT_EQ(all.Bottom, std::max(k.shadowAt.Y + sh, k.textAt.Y + c->GetTextHeight()));
    // Each blend darkens its whole area by one step, so pixels under both maps lost two.
    const TColor once = RGB(199, 199, 199), twice = RGB(198, 198, 198);
    const TRect shadowRect{k.shadowAt.X, k.shadowAt.Y, k.shadowAt.X + sw, k.shadowAt.Y + sh};
    // The last pixel of the text map, not one past it. It may lie outside the shadow: for offset
    // -5 and text width w it is at x = w + 7, while the shadow ends before w + 6, so it darkens
    // once.
    const TPoint corner{k.textAt.X + c->GetTextWidth() - 1, k.textAt.Y + c->GetTextHeight() - 1};
    EXPECT_EQ(shadowOnly->Canvas()->Pixel(corner.X, corner.Y),
              shadowRect.Contains(corner) ? twice : once);
    // The reported extent is an upper bound for DrawInside. With offset -5 the maps span w + 8
    // pixels, while the width is w + 6 + 5 = w + 11. Draw is left out because its text stays at
    // the given point.
    if (k.inside) {
      EXPECT_LE(all.Right - all.Left, c->GetWidth());
      EXPECT_LE(all.Bottom - all.Top, c->GetHeight());
    }
  }
}

// Blur and offsets of 0 put both maps on the same pixels. If the shadow were blended last, a fully
// covered pixel would end up red instead of blue.
TEST(CaptionDraw, ShadowFirstThenTextInTheirColours) {
  auto c = Make("H", false, 0);
  c->Font()->SetHeight(-40);
  c->Shadow()->SetOffsetX(0);
  c->Shadow()->SetOffsetY(0);
  c->Shadow()->SetOpacity(100);
  c->Shadow()->SetColor(clRed);
  c->Font()->SetColor(clBlue);
  auto canvas = Canvas(60, 60, clWhite);
  c->Draw(canvas->Canvas(), 0, 0);
  // Find a fully covered pixel: the text blend came last, so it is (almost) pure blue.
  bool found = false;
  // Drawing at (0, 0) makes map and canvas coordinates the same. The search stops at the first
  // fully covered pixel, and the check on found keeps the test from passing without having
  // compared one.
  for (int y = 0; y < c->GetTextHeight() && !found; ++y)
    for (int x = 0; x < c->GetTextWidth() && !found; ++x)
      if (c->TextMap()->ScanLine(y)[3 * x] == 255) {
        EXPECT_EQ(canvas->Canvas()->Pixel(x, y), RGB(0, 0, 254));
        found = true;
      }
  EXPECT_TRUE(found);
}

// A system colour is an index, not a colour value, so it must be looked up before blending. The
// expected 191 is 192 * 255 div 256. The black canvas and the shadow opacity of 0 add nothing to
// it.
TEST(CaptionDraw, SystemColoursAreResolved) {
  auto c = Make("H", false, 0);
  c->Font()->SetHeight(-40);
  c->Font()->SetColor(clBtnFace);
  c->Shadow()->SetOpacity(0);
  auto canvas = Canvas(60, 60, clBlack);
  c->Draw(canvas->Canvas(), 0, 0);
  bool found = false;
  for (int y = 0; y < c->GetTextHeight() && !found; ++y)
    for (int x = 0; x < c->GetTextWidth() && !found; ++x)
      if (c->TextMap()->ScanLine(y)[0 + 3 * x] == 255) {
        EXPECT_EQ(canvas->Canvas()->Pixel(x, y), RGB(191, 191, 191));
        found = true;
      }
  EXPECT_TRUE(found);
}

// The rebuild works on one coverage mask; it must give exactly what drawing the text into each
// map in its grey, halving and blurring gives, for every font, style, size, blur and opacity.
TEST(CaptionMaps, FastRebuildEqualsThePlainRendering) {
  // The loops give 8 * 5 * 4 * 2 = 320 captions. The texts include an empty one, a lone letter
  // that can reach outside its cell, and one with a byte above 127.
  const char* fonts[] = {"Times New Roman",   "Arial",  "Arial Narrow",  "Arial Black",
                         "Bookman Old Style", "Impact", "MS Sans Serif", "No Such Font"};
  const TFontStyles styles[] = {
      {}, {fsBold}, {fsItalic}, {fsBold, fsItalic, fsUnderline}, {fsStrikeOut, fsItalic}};
  const int heights[] = {-13, -16, -35, 20};
  const int blurs[] = {0, 1, 3, 6};
  const TOpacity opacities[] = {0, 25, 50, 75, 100};
  const char* texts[] = {"Here is the Lyth Pack", "", "j", "fjord Wy\xE9", "Shadow"};
  int n = 0;
  for (const char* font : fonts)
    for (const TFontStyles& style : styles)
      for (int height : heights)
        for (bool antiAlias : {true, false}) {
          // Spread the other settings over the combinations instead of multiplying them out.
          TLythCaption c;
          c.Font()->SetName(font);
          c.Font()->SetStyle(style);
          c.Font()->SetHeight(height);
          c.SetAntiAlias(antiAlias);
          c.Shadow()->SetBlur(Word(blurs[n % 4]));
          c.SetOpacity(opacities[n % 5]);
          // Shifted by two places so that the two opacities differ in every combination: n = 0
          // pairs text 0 with shadow 50, n = 3 pairs 75 with 0. A mix-up of the two greys would
          // then show.
          c.Shadow()->SetOpacity(opacities[(n + 2) % 5]);
          c.SetText(texts[n % 5]);
          ++n;
          TBitmap text, shadow;
          // The reference reads the settings from c and fills the two local bitmaps, which leaves
          // the caption's own maps to be compared with them.
          lyth::testing::UpdateCaptionMapsReference(c, &text, &shadow);
          SCOPED_TRACE(std::string(font) + " " + std::to_string(height) + " " + c.Text() +
                       (antiAlias ? " anti-aliased" : " direct") + " blur " +
                       std::to_string(c.Shadow()->Blur()));
          EXPECT_TRUE(Same(c.TextMap(), &text));
          EXPECT_TRUE(Same(c.ShadowMap(), &shadow));
        }
}

TEST(Caption, ExtremeOffsetsWrapInsteadOfOverflowing) {
  auto c = Make("Hi", true, 3);
  c->Shadow()->SetOffsetX(std::numeric_limits<int>::min());
  c->Shadow()->SetOffsetY(std::numeric_limits<int>::max());
  // 16-bit results: |min| is 2^31, whose low 16 bits are 0.
  EXPECT_EQ(c->GetWidth(), Word(c->ShadowMap()->Width()));
  // The low 16 bits of the largest int are 0xFFFF, and adding that in 16 bits is the same as
  // subtracting 1: a shadow map 25 high reports 24.
  EXPECT_EQ(c->GetHeight(), Word(c->ShadowMap()->Height() + 0xFFFF));
  auto canvas = Canvas(40, 40, clWhite);
  // No pixels are compared here; both ways of drawing only have to cope with positions computed
  // from these offsets and return.
  c->Draw(canvas->Canvas(), 0, 0);
  c->DrawInside(canvas->Canvas(), 0, 0);
}

TEST(Caption, AnImpossibleBlurMarginRaisesThePlatformError) {
  auto c = Make("Hi", true, 3);
  // 60000 still fits a Word, but the margin of twice the blur makes the map 120000 pixels larger
  // each way. The error must come out of the setter itself, not out of a later read of the map.
  EXPECT_THROW(c->Shadow()->SetBlur(60000), EInvalidGraphic);
}

namespace {

// The extent a caption reports, as its owner reads it when notified.
struct Extent {
  int width, height, textWidth, textHeight;
  // Lets EXPECT_EQ compare whole vectors of extents, so the number of notifications, their order
  // and all four sizes are checked together.
  friend bool operator==(const Extent&, const Extent&) = default;
};

Extent ExtentOf(const TLythCaption& c) {
  return {c.GetWidth(), c.GetHeight(), c.GetTextWidth(), c.GetTextHeight()};
}

// The property lines a form applies to a caption, in their written order.
void ApplyFormLines(TLythCaption& c, const std::string& text, TFontStyles style, bool antiAlias) {
  c.SetAntiAlias(antiAlias);
  c.Font()->SetCharset(ANSI_CHARSET);
  c.Font()->SetColor(clNavy);
  c.Font()->SetHeight(-19);
  c.Font()->SetName("Times New Roman");
  c.Font()->SetStyle(style);
  c.SetOpacity(90);
  c.Shadow()->SetBlur(2);
  c.Shadow()->SetColor(clGray);
  c.Shadow()->SetOffsetX(-3);
  c.Shadow()->SetOffsetY(5);
  c.Shadow()->SetOpacity(60);
  // The text comes last, so the earlier setters notify while the caption is still empty. Their
  // extents are part of the comparison as well.
  c.SetText(text);
}

}  // namespace

TEST(CaptionMaps, NotificationsSizesAndMapsMatchARebuildAtEverySetter) {
  for (bool antiAlias : {false, true}) {
    SCOPED_TRACE(antiAlias);
    // Ours, as the owner sees it; the reference rebuilds everything at every notification.
    TLythCaption ours, reference;
    std::vector<Extent> seen, expected;
    // The sizes are read inside the handler, so they must already be up to date when the
    // notification is raised, even if the pixels are not drawn yet.
    ours.OnChange = [&](TObject*) { seen.push_back(ExtentOf(ours)); };
    // UpdateMaps runs before the extent is recorded, so each expected entry comes from maps built
    // in full for the settings of that moment.
    reference.OnChange = [&](TObject*) {
      reference.UpdateMaps();
      expected.push_back(ExtentOf(reference));
    };
    ApplyFormLines(ours, "Shadow", {fsBold, fsItalic}, antiAlias);
    ApplyFormLines(reference, "Shadow", {fsBold, fsItalic}, antiAlias);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Same(ours.TextMap(), reference.TextMap()));
    EXPECT_TRUE(Same(ours.ShadowMap(), reference.ShadowMap()));

    // Later changes, read back at once and after a change that leaves the maps as they are.
    ours.SetText("Opacity");
    reference.SetText("Opacity");
    EXPECT_TRUE(Same(ours.TextMap(), reference.TextMap()));
    // The colour change leaves both maps as they are; the opacity change that follows affects only
    // the shadow's grey. Both maps are then read again, to show that the text map survived and the
    // shadow map was redone.
    ours.Font()->SetColor(clRed);
    reference.Font()->SetColor(clRed);
    ours.Shadow()->SetOpacity(25);
    reference.Shadow()->SetOpacity(25);
    // The vectors have been growing since the first form line, so this compares the whole run
    // again, including the later setters.
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Same(ours.TextMap(), reference.TextMap()));
    EXPECT_TRUE(Same(ours.ShadowMap(), reference.ShadowMap()));
  }
}

TEST(CaptionMaps, ChangesThatLeaveTheMapsKeepTheirPixels) {
  auto c = Make("Lyth", true, 2, {fsBold});
  TBitmap text, shadow;
  // Copies, because the pointers from TextMap and ShadowMap lead to the caption's own maps, and
  // comparing those with themselves would prove nothing.
  text.Assign(c->TextMap());
  shadow.Assign(c->ShadowMap());
  Counter counter;
  c->OnChange = counter.Hook();
  c->Font()->SetColor(clRed);
  c->Shadow()->SetColor(clBlue);
  c->Shadow()->SetOffsetX(9);
  // Setting the caption's own font changes nothing in it but still notifies once, which makes four
  // with the two colours and the offset.
  c->SetFont(c->Font());
  EXPECT_EQ(counter.count, 4);
  EXPECT_TRUE(Same(c->TextMap(), &text));
  EXPECT_TRUE(Same(c->ShadowMap(), &shadow));
  EXPECT_EQ(c->GetWidth(), shadow.Width() + 9);

  // Drawing reads maps made for the latest settings.
  c->SetText("Pack");
  auto fresh = Make("Pack", true, 2, {fsBold});
  auto drawn = Canvas(120, 60, clWhite), expected = Canvas(120, 60, clWhite);
  // The caption still has the red, the blue and the offset of 9 from above. Taking the fresh
  // caption's values leaves the map contents as the only possible difference between the two
  // drawings.
  c->Font()->SetColor(fresh->Font()->Color());
  c->Shadow()->SetColor(fresh->Shadow()->Color());
  c->Shadow()->SetOffsetX(fresh->Shadow()->OffsetX());
  // Nothing has read the maps since SetText, so Draw itself must see to it that they show the new
  // text.
  c->Draw(drawn->Canvas(), 3, 4);
  fresh->Draw(expected->Canvas(), 3, 4);
  EXPECT_TRUE(Same(drawn.get(), expected.get()));
}

TEST(CaptionDraw, EachDrawUsesTheColoursOfItsMoment) {
  auto c = Make("Lyth", true, 2);
  auto first = Canvas(90, 50, clWhite);
  // Draws once before any colour is set, so anything kept from an earlier draw would be out of
  // date in the loop.
  c->Draw(first->Canvas(), 2, 2);
  const struct {
    TColor font, shadow;
  } steps[] = {{clRed, clBlack}, {clRed, clBtnFace}, {clWindowText, clBtnFace}, {clRed, clBlack}};
  for (const auto& step : steps) {
    c->Font()->SetColor(step.font);
    c->Shadow()->SetColor(step.shadow);
    // A caption that has not been drawn before can hold nothing from an earlier colour, which
    // makes it the yardstick for the reused one.
    auto fresh = Make("Lyth", true, 2);
    fresh->Font()->SetColor(step.font);
    fresh->Shadow()->SetColor(step.shadow);
    auto drawn = Canvas(90, 50, clWhite), expected = Canvas(90, 50, clWhite);
    c->Draw(drawn->Canvas(), 2, 2);
    fresh->Draw(expected->Canvas(), 2, 2);
    EXPECT_TRUE(Same(drawn.get(), expected.get())) << step.font << " " << step.shadow;
  }
}
