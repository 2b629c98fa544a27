// Renders a sample picture headlessly to a PNG file: text in the demo's fonts, drawn directly
// (aliased) and at twice the height then halved (anti-aliased), and a colour picture blended
// through a grey map over a textured background.
#include <cstdio>
#include <string>

#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/graphics/Png.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"

using namespace lyth;

namespace {

// A checker texture of two greys, the kind of background translucency is judged against.
void PaintTexture(TBitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    Byte* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      Byte v = ((x / 8 + y / 8) % 2) ? 150 : 110;
      row[3 * x] = Byte(v + 20);
      row[3 * x + 1] = v;
      row[3 * x + 2] = Byte(v - 10);
    }
  }
}

// Text drawn into a grey map, optionally at twice the height and halved, then blended in Color.
void DrawText(TCanvas* target, int x, int y, const std::string& name, int height, TFontStyles style,
              TColor color, bool antiAlias, const std::string& text) {
  TBitmap map;
  TCanvas* c = map.Canvas();
  c->Font()->SetName(name);
  c->Font()->SetStyle(style);
  c->Font()->SetHeight(antiAlias ? height * 2 : height);
  TSize ext = c->TextExtent(text);
  map.SetSize(ext.cx + (style.Contains(fsItalic) ? ext.cy / 2 : 0), ext.cy);
  FillBitmap(&map, clBlack);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clWhite);
  c->TextOut(0, 0, text);
  if (antiAlias) HalveBitmap(&map, &map);
  TBitmap colour;
  colour.SetSize(map.Width(), map.Height());
  FillBitmap(&colour, color);
  BlendMaps(&colour, 0, 0, Word(map.Width()), Word(map.Height()), &map, 0, 0, target, x, y);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "sample.png";
  try {
    TBitmap page;
    page.SetSize(480, 430);
    PaintTexture(page);
    TCanvas* canvas = page.Canvas();

    struct Line {
      const char* font;
      int height;
      TFontStyles style;
      TColor color;
      const char* text;
    };
    const Line lines[] = {
        {"Times New Roman", -35, {fsBold, fsItalic, fsUnderline}, clNavy, "Here is the Lyth Pack"},
        {"Bookman Old Style", -19, {fsBold}, clBlack, "Bookman Old Style"},
        {"Arial Black", -30, {}, clBlue, "Arial Black"},
        {"Arial Narrow", -21, {fsBold}, clBlack, "Arial Narrow Bold"},
        {"Impact", -16, {}, clYellow, "Impact: hint text"},
        {"Arial", -13, {fsStrikeOut}, clMaroon, "Arial, struck out"},
    };
    int y = 8;
    for (const Line& l : lines) {
      DrawText(canvas, 8, y, l.font, l.height, l.style, l.color, false, l.text);
      DrawText(canvas, 8, y + (-l.height) * 3 / 2 - 2, l.font, l.height, l.style, l.color, true,
               l.text);
      y += -l.height * 3 + 4;
    }

    // A red-to-yellow picture through a round grey map fading out to its edges.
    TBitmap picture, alpha;
    picture.SetSize(120, 120);
    alpha.SetSize(120, 120);
    for (int py = 0; py < 120; ++py) {
      Byte* p = picture.ScanLine(py);
      Byte* a = alpha.ScanLine(py);
      for (int px = 0; px < 120; ++px) {
        p[3 * px] = 0;
        p[3 * px + 1] = Byte(px * 2);
        p[3 * px + 2] = 255;
        int dx = px - 60, dy = py - 60, d2 = dx * dx + dy * dy;
        Byte cover = d2 >= 3600 ? 0 : Byte(255 - d2 * 255 / 3600);
        a[3 * px] = a[3 * px + 1] = a[3 * px + 2] = cover;
      }
    }
    BlendMaps(&picture, 0, 0, 120, 120, &alpha, 0, 0, canvas, 340, 260);
    SaveBitmapPng(page, file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sample_render: %s\n", e.what());
    return 1;
  }
  return 0;
}
