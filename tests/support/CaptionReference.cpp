/*
 * Draws a caption's text and its shadow as grey on black into two bitmaps. Each pass needs the
 * font set before measuring, and the bitmap sized before WriteGrey clears and draws. The shadow
 * map adds a margin for the blur.
 */
#include "tests/support/CaptionReference.h"

#include <string>

#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth::testing {

namespace {

// Writes the text in the grey of Opacity at (X, Y) on a bitmap filled black.
void WriteGrey(TBitmap& Map, const std::string& Text, TOpacity Opacity, int X, int Y) {
  FillBitmap(&Map, clBlack);
  TCanvas* c = Map.Canvas();
  // A clear brush keeps TextOut from filling behind the glyphs, so the black stays.
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(OpacityToGray(Opacity));
  c->TextOut(X, Y, Text);
}

}  // namespace

void UpdateCaptionMapsReference(const TLythCustomCaption& Caption, TBitmap* TextMap,
                                TBitmap* ShadowMap) {
  TFont* font = Caption.Font();
  const std::string& text = Caption.Text();
  const int B = Caption.Shadow()->Blur();
  const bool italic = font->Style().Contains(fsItalic);
  TextMap->SetPixelFormat(pf24bit);
  ShadowMap->SetPixelFormat(pf24bit);
  if (Caption.AntiAlias()) {
    TBitmap T;
    T.SetPixelFormat(pf24bit);
    TCanvas* c = T.Canvas();
    c->Font()->Assign(font);
    c->Font()->SetHeight(font->Height() * 2);
    const int TW2 = c->TextWidth(text);
    const int TH2 = c->TextHeight(text);
    T.SetSize(TW2, TH2);
    if (italic) T.SetWidth(T.Width() + T.Height() / 2);
    WriteGrey(T, text, Caption.Opacity(), 0, 0);
    HalveBitmap(&T, TextMap);

    // Margins are doubled here: with blur 3 the text starts at 6, which halving brings to 3.
    T.SetSize(c->TextWidth(text) + 4 * B, c->TextHeight(text) + 4 * B);
    // Leaves the margins out, so the slant gets half the text height: with blur 3 and text 40
    // high, (52 - 12) / 2 = 20.
    if (italic) T.SetWidth(T.Width() + (T.Height() - 4 * B) / 2);
    WriteGrey(T, text, Caption.Shadow()->Opacity(), 2 * B, 2 * B);
    HalveBitmap(&T, ShadowMap);
  } else {
    TCanvas* tc = TextMap->Canvas();
    tc->Font()->Assign(font);
    const int TW = tc->TextWidth(text);
    const int TH = tc->TextHeight(text);
    TextMap->SetSize(TW, TH);
    if (italic) TextMap->SetWidth(TextMap->Width() + TextMap->Height() / 2);
    WriteGrey(*TextMap, text, Caption.Opacity(), 0, 0);

    TCanvas* sc = ShadowMap->Canvas();
    sc->Font()->Assign(font);
    ShadowMap->SetSize(sc->TextWidth(text) + 2 * B, sc->TextHeight(text) + 2 * B);
    if (italic) ShadowMap->SetWidth(ShadowMap->Width() + (ShadowMap->Height() - 2 * B) / 2);
    WriteGrey(*ShadowMap, text, Caption.Shadow()->Opacity(), B, B);
  }
  // Blurs after any halving, so B counts final pixels in both branches.
  BlurBitmap(ShadowMap, B);
}

}  // namespace lyth::testing
