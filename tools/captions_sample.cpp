// Renders the demo's nine label captions headlessly, each at its place in the main window's
// panel, over a mid-grey background, and writes the picture to a PNG file.
#include <cstdio>
#include <string>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/graphics/Png.h"
#include "lyth/raster/LythGraphics.h"

using namespace lyth;

namespace {

struct LabelCaption {
  int left, top;
  const char* text;
  TColor color;
  int height;
  const char* font;
  TFontStyles style;
  bool antiAlias;
  TOpacity opacity;
  Word blur;
  TColor shadowColor;
  int offsetX, offsetY;
  TOpacity shadowOpacity;
};

const TFontStyles kNarrowBold{fsBold};

const LabelCaption kLabels[] = {
    {16,
     32,
     "Here is the Lyth Pack",
     clNavy,
     -35,
     "Times New Roman",
     {fsBold, fsItalic, fsUnderline},
     true,
     100,
     3,
     clBlack,
     5,
     5,
     75},
    {32,
     96,
     "Not Anti-Aliased",
     clWindowText,
     -19,
     "Bookman Old Style",
     {fsBold},
     false,
     100,
     3,
     clBlack,
     4,
     4,
     75},
    {48, 136, "Opacity", clBlue, -35, "Arial Black", {}, true, 100, 0, clBlack, 0, 0, 0},
    {32, 216, "Shadow", clWindowText, -21, "Arial Narrow", kNarrowBold, true, 100, 3, clBlack, 4, 4,
     75},
    {120, 216, "Shadow", clWindowText, -21, "Arial Narrow", kNarrowBold, true, 100, 3, clBlue, 4, 4,
     75},
    {32, 248, "Shadow", clWindowText, -21, "Arial Narrow", kNarrowBold, true, 100, 0, clBlack, 4, 4,
     50},
    {120, 248, "Shadow", clWindowText, -21, "Arial Narrow", kNarrowBold, true, 0, 1, clBlack, 4, 4,
     50},
    {120, 280, "Shadow", clWindowText, -21, "Arial Narrow", kNarrowBold, true, 100, 1, clBlack, -4,
     -4, 75},
    {32, 280, "Shadow", clWindowText, -21, "Arial Narrow", kNarrowBold, true, 100, 2, clBlack, 5,
     10, 100},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "captions.png";
  try {
    TBitmap page;
    page.SetSize(375, 344);
    FillBitmap(&page, RGB(128, 128, 128));
    for (const LabelCaption& l : kLabels) {
      // Set in the order a form resource stores a caption: AntiAlias, Font, Opacity, Shadow, Text.
      TLythCaption caption;
      caption.SetAntiAlias(l.antiAlias);
      caption.Font()->SetCharset(ANSI_CHARSET);
      caption.Font()->SetColor(l.color);
      caption.Font()->SetHeight(l.height);
      caption.Font()->SetName(l.font);
      caption.Font()->SetStyle(l.style);
      caption.SetOpacity(l.opacity);
      caption.Shadow()->SetBlur(l.blur);
      caption.Shadow()->SetColor(l.shadowColor);
      caption.Shadow()->SetOffsetX(l.offsetX);
      caption.Shadow()->SetOffsetY(l.offsetY);
      caption.Shadow()->SetOpacity(l.shadowOpacity);
      caption.SetText(l.text);
      // The panel's client area starts one bevel pixel in; labels draw inside their own area.
      caption.DrawInside(page.Canvas(), l.left, l.top);
    }
    SaveBitmapPng(page, file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "captions_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
