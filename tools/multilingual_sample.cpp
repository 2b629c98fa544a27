// Renders captions in several scripts, with their shadows, over a gradient, headlessly, and writes
// the picture to a PNG file (docs/multilingual.png is made by it).
#include <cstdio>
#include <string>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/graphics/Png.h"

using namespace lyth;

namespace {

// The rows of kSamples fill these fields by position, so a field added or moved here must be added
// or moved in each row.
struct TSample {
  int left, top;
  const char* text;
  const char* font;
  int height;
  TFontStyles style;
  TColor color, shadowColor;
  Word blur;
  // Used for both X and Y, so the shadow falls along the diagonal.
  int offset;
  bool antiAlias;
};

// Each top leaves room for the row above; another row after the one at 280 needs a page taller
// than 316. In the last text the literal is split after \xDF because a hex escape would otherwise
// take in the following "e".
const TSample kSamples[] = {
    {16,
     10,
     "Gr\u00F6\u00DFe \u2192 \u65E5\u672C\u8A9E \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
     "\u0939\u093F\u0928\u094D\u0926\u0940",
     "Times New Roman",
     -30,
     {fsBold},
     clNavy,
     clBlack,
     3,
     4,
     true},
    {16,
     62,
     "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u00B7 \u0420\u0443\u0441\u0441\u043A"
     "\u0438\u0439 \u00B7 Fran\u00E7ais",
     "Arial",
     -24,
     {fsItalic},
     clWindowText,
     clBlack,
     2,
     3,
     true},
    {16,
     104,
     "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 (2026)",
     "Arial",
     -30,
     {},
     clMaroon,
     clBlue,
     3,
     4,
     true},
    {16,
     152,
     "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 \u4E2D\u6587 \uD55C\uAD6D\uC5B4",
     "Bookman Old Style",
     -26,
     {},
     clGreen,
     clBlack,
     1,
     3,
     true},
    {16,
     196,
     "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u2014 "
     "\u0915\u094D\u0937\u093F\u0924\u093F",
     "Arial Narrow",
     -28,
     {fsBold},
     clPurple,
     clBlack,
     3,
     4,
     true},
    {16,
     244,
     "abc \u05E9\u05DC\u05D5\u05DD 123 \u0639\u0631\u0628\u064A def",
     "Arial",
     -22,
     {fsUnderline},
     clWindowText,
     clBlack,
     2,
     3,
     false},
    {16,
     280,
     "Gr\xF6\xDF"
     "e: not UTF-8, drawn as U+FFFD",
     "MS Sans Serif",
     -18,
     {},
     clWindowText,
     clBlack,
     0,
     2,
     true},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "multilingual.png";
  try {
    TBitmap page;
    page.SetSize(520, 316);
    for (int y = 0; y < page.Height(); ++y) {
      Byte* row = page.ScanLine(y);
      for (int x = 0; x < page.Width(); ++x) {
        // Multiplied before dividing, since y / Height alone is 0 in whole numbers. Blue runs from
        // 150 in the top row to 150 + 315 * 60 / 316 = 209 in the last, while red falls from 200
        // to 161.
        row[3 * x] = Byte(150 + y * 60 / page.Height());      // blue
        row[3 * x + 1] = Byte(170 + x * 40 / page.Width());   // green
        row[3 * x + 2] = Byte(200 - y * 40 / page.Height());  // red
      }
    }
    for (const TSample& s : kSamples) {
      // A fresh caption for each row, so no font or shadow setting carries over to the next.
      TLythCaption caption;
      caption.SetAntiAlias(s.antiAlias);
      caption.Font()->SetColor(s.color);
      caption.Font()->SetHeight(s.height);
      caption.Font()->SetName(s.font);
      caption.Font()->SetStyle(s.style);
      caption.Shadow()->SetBlur(s.blur);
      caption.Shadow()->SetColor(s.shadowColor);
      caption.Shadow()->SetOffsetX(s.offset);
      caption.Shadow()->SetOffsetY(s.offset);
      // The same for all rows, unlike the other shadow settings, which come from the sample.
      caption.Shadow()->SetOpacity(70);
      caption.SetText(s.text);
      caption.DrawInside(page.Canvas(), s.left, s.top);
    }
    SaveBitmapPng(page, file);
  } catch (const std::exception& e) {
    // Errors from drawing as well as from saving end up here and give exit status 1.
    std::fprintf(stderr, "multilingual_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
