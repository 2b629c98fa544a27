/*
 * Draws the pictures from geometric shapes and returns them in memory with their paths; nothing is
 * written to disk here. Each figure is painted on a TSuperCanvas, brought down by Reduce and given
 * a shadow. MakeAllPictures then splits a figure into a colour and an alpha picture, or flattens
 * it onto silver for the palette. Within a figure the order of the Fill calls matters: dark
 * outlines come first, and bodies and highlights go over them.
 */
#include "tools/pictures/Pictures.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "tools/pictures/Raster.h"
#include "tools/pictures/Shapes.h"
#include "tools/pictures/Texture.h"

namespace lyth::pictures {

namespace {

// Shared by all the canvases; the coordinates in the figures are in pixels of the finished picture
// and do not depend on it.
constexpr int kScale = 8;
// Used for all three channels, giving a neutral grey behind the palette pictures.
constexpr int kSilver = 0xC0;

// Adds a translucent black shade: each pixel's coverage becomes at least the shade's average
// over the pixel (where a shadow already lies there, the stronger of the two counts).
void Deepen(TImage& Image, const std::function<double(double, double)>& Shade) {
  constexpr int kSub = 4;
  for (int y = 0; y < Image.Height; ++y)
    for (int x = 0; x < Image.Width; ++x) {
      double S = 0;
      for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) S += Shade(x + (i + 0.5) / kSub, y + (j + 0.5) / kSub);
      // The shade is sampled at 16 points, at 1/8, 3/8, 5/8 and 7/8 of the pixel each way. Only
      // the coverage changes, not the colour: 0.2 under a shade of 0.5 becomes 0.5, while an
      // opaque pixel stays as it is.
      TPixel& P = Image.At(x, y);
      P.A = std::max(P.A, S / (kSub * kSub));
    }
}

// ---- the button: a glossy blue lozenge ----------------------------------------------------

// The lozenge in the box (L, T)-(R, B): dark rim, blue body brighter at the top and glowing
// along the bottom, and a white highlight stripe over its upper part.
void PaintLozenge(TSuperCanvas& C, double L, double T, double R, double B) {
  // Half the height as radius makes the ends full half circles. The rim is a eighteenth of the
  // height but at least 0.7: 1.0 for the button's height of 18, and 0.7 for the palette's 9.5,
  // where the division gives only 0.53.
  const double H = B - T, Rad = H / 2;
  const double Rim = std::max(0.7, H / 18.0);
  C.Fill(RoundRect(L, T, R, B, Rad), Rgb(12, 28, 96));
  C.Fill(RoundRect(L + Rim, T + Rim, R - Rim, B - Rim, Rad - Rim), [=](double X, double Y) {
    const double V = (Y - T) / H;
    TPaint P = Mix(Rgb(84, 140, 240), Rgb(18, 52, 170), V * 1.25);
    // light coming back up through the glass near the bottom edge
    const double Glow = std::clamp((V - 0.62) / 0.38, 0.0, 1.0);
    // Centre is 1 in the middle and 0 at either end. Times 1.6 and clamped, it keeps the glow at
    // full strength over the middle three eighths of the width. Glow itself starts at 62% of the
    // height and is squared for a soft start: at 81% it is 0.5 and counts as 0.25.
    const double Centre = 1 - std::abs((X - (L + R) / 2) / ((R - L) / 2));
    P = Mix(P, Rgb(70, 170, 255), Glow * Glow * std::clamp(Centre * 1.6, 0.0, 1.0));
    return P;
  });
  const double St = T + H * 0.11, Sb = T + H * 0.47;
  // The inset follows the height, not the width, so the stripe keeps clear of the round ends
  // whatever the lozenge's length.
  const double Sl = L + H * 0.30, Sr = R - H * 0.30;
  C.Fill(RoundRect(Sl, St, Sr, Sb, (Sb - St) / 2), [=](double, double Y) {
    const double V = (Y - St) / (Sb - St);
    return Rgb(255, 255, 255, 0.92 - 0.72 * V);
  });
}

TImage ButtonFigure() {
  // The lozenge ends at 47.5 by 18.5, which leaves 8.5 pixels at the right and bottom for the
  // shadow.
  TSuperCanvas C(56, 27, kScale);
  PaintLozenge(C, 0.5, 0.5, 47.5, 18.5);
  return WithShadow(C.Reduce(), 4, 4, 2, 190 / 255.0);
}

// ---- check box -----------------------------------------------------------------------------

void PaintBoxOutline(TSuperCanvas& C, double X, double Y) {
  // Two frames one pixel wide, light outside and dark inside. The 7x7 middle is not painted and
  // stays transparent, which the unchecked figure relies on for its inner shade.
  C.Fill(Minus(Rect(X, Y, X + 11, Y + 11), Rect(X + 1, Y + 1, X + 10, Y + 10)), Rgb(196, 200, 255));
  C.Fill(Minus(Rect(X + 1, Y + 1, X + 10, Y + 10), Rect(X + 2, Y + 2, X + 9, Y + 9)),
         Rgb(16, 28, 120));
}

void PaintCheckMark(TSuperCanvas& C, double X, double Y) {
  // The stroke runs past the 11-pixel box on the left, right and top on purpose of the path: from
  // X - 1.0 to X + 13.2. Both passes share the path, and the narrower one leaves a dark edge.
  const std::vector<TVec> Path = {{X - 1.0, Y + 5.2}, {X + 3.6, Y + 9.4}, {X + 13.2, Y - 0.7}};
  C.Fill(Polyline(Path, 1.45), Rgb(206, 88, 0));
  C.Fill(Polyline(Path, 1.0), [=](double, double Py) {
    return Mix(Rgb(255, 200, 70), Rgb(238, 104, 0), (Py - (Y - 2)) / 12);
  });
}

TImage CheckBoxFigure(bool Checked) {
  TSuperCanvas C(18, 18, kScale);
  PaintBoxOutline(C, 2, 2);
  if (Checked) {
    PaintCheckMark(C, 2, 2);
    return WithShadow(C.Reduce(), 2, 2, 1, 170 / 255.0);
  }
  // A shade inside the box along its top and left edges, as if the box were pressed in.
  TImage Image = WithShadow(C.Reduce(), 2, 2, 1, 130 / 255.0);
  Deepen(Image, [](double X, double Y) {
    // With the box at 2, the open middle spans 4 to 11; these bounds must move with the box. The
    // shade is strongest at the top and left edges and gone 3.5 pixels in: at (5.75, 9) the
    // smaller coordinate gives half of 130/255.
    if (X < 4 || Y < 4 || X >= 11 || Y >= 11) return 0.0;
    return 130 / 255.0 * std::clamp(1 - (std::min(X, Y) - 4) / 3.5, 0.0, 1.0);
  });
  return Image;
}

// ---- radio button ----------------------------------------------------------------------------

void PaintRing(TSuperCanvas& C, double Cx, double Cy) {
  // a glass ring: a dark rim outside and in, blue lit from the top left between
  C.Fill(Ring(Cx, Cy, 6.0, 3.9), Rgb(16, 30, 120));
  C.Fill(Ring(Cx, Cy, 5.45, 4.4), [=](double X, double Y) {
    // T is about 0 at the ring's leftmost and topmost points, 0.5 on the diagonal through the
    // centre and about 1 at the right and bottom.
    const double T = ((X - Cx) + (Y - Cy)) / 10.8 + 0.5;
    return Mix(Rgb(140, 176, 255), Rgb(24, 66, 214), T * 1.2);
  });
}

void PaintBall(TSuperCanvas& C, double Cx, double Cy) {
  const double R = 3.4;
  C.Fill(Circle(Cx, Cy, R), [=](double X, double Y) {
    // Distance is measured from a point up and left of the centre, so the ball looks lit from
    // there. The dark red starts at D = 0.6, or 2.88 pixels, and is full at 4.8, which only the
    // lower right edge reaches.
    const double D = Length(X - (Cx - 1.1), Y - (Cy - 1.2)) / (R + 1.4);
    TPaint P = Mix(Rgb(255, 170, 110), Rgb(240, 72, 16), D * 1.5);
    return Mix(P, Rgb(150, 24, 0), (D - 0.6) * 2.5);
  });
  C.Fill(Circle(Cx - 1.2, Cy - 1.3, 1.05), [=](double X, double Y) {
    return Rgb(255, 255, 255, 0.85 - 0.5 * Length(X - (Cx - 1.2), Y - (Cy - 1.3)));
  });
}

TImage RadioFigure(bool Checked) {
  TSuperCanvas C(18, 18, kScale);
  const double Cx = 8, Cy = 8;
  PaintRing(C, Cx, Cy);
  if (Checked) {
    PaintBall(C, Cx, Cy);
    return WithShadow(C.Reduce(), 2, 2, 1, 110 / 255.0);
  }
  // the hollow inside the ring, shaded along its upper left
  TImage Image = WithShadow(C.Reduce(), 2, 2, 1, 110 / 255.0);
  Deepen(Image, [=](double X, double Y) {
    if (Length(X - Cx, Y - Cy) > 4.2) return 0.0;
    // Measured from a point down and right of the centre, so the shade grows towards the upper
    // left. The centre itself is 2.12 away, under 2.4, and gets none; from 4.8 on it is the full
    // 115/255.
    const double T = Length(X - (Cx + 1.5), Y - (Cy + 1.5)) - 2.4;
    return 115 / 255.0 * std::clamp(T / 2.4, 0.0, 1.0);
  });
  return Image;
}

// ---- exit button -----------------------------------------------------------------------------

TImage ExitFigure() {
  TSuperCanvas C(25, 25, kScale);
  const TVec A{2.4, 2.4}, B{17.6, 16.6}, D{17.6, 2.4}, E{2.4, 16.6};
  // The strokes are joined into one shape before filling. For the translucent highlight below this
  // matters most: two separate fills would be brighter where they cross.
  const TShape Cross = Union(Capsule(A, B, 2.5), Capsule(D, E, 2.5));
  const TShape Inner = Union(Capsule(A, B, 1.7), Capsule(D, E, 1.7));
  C.Fill(Cross, Rgb(160, 60, 0));
  C.Fill(Inner, [](double, double Y) { return Mix(Rgb(255, 196, 84), Rgb(240, 110, 0), Y / 17); });
  // a soft highlight along the upper half of the strokes
  C.Fill(Union(Capsule({A.X + 0.3, A.Y - 0.5}, {B.X - 0.2, B.Y - 1.1}, 0.55),
               Capsule({D.X - 0.3, D.Y - 0.5}, {E.X + 0.2, E.Y - 1.1}, 0.55)),
         Rgb(255, 240, 200, 0.55));
  return WithShadow(C.Reduce(), 2, 2, 1, 170 / 255.0);
}

// ---- application icon ------------------------------------------------------------------------

TImage IconFigure() {
  TSuperCanvas C(32, 32, kScale);
  C.Fill(RoundRect(1, 1, 28, 28, 6), Rgb(12, 28, 96));
  C.Fill(RoundRect(2, 2, 27, 27, 5),
         [](double, double Y) { return Mix(Rgb(90, 146, 244), Rgb(16, 46, 160), (Y - 2) / 25); });
  // The gloss fades from 0.7 at its top edge to 0.1 at its bottom, 9.8 pixels lower.
  C.Fill(RoundRect(4, 3.2, 25, 13, 4),
         [](double, double Y) { return Rgb(255, 255, 255, 0.7 - 0.6 * (Y - 3.2) / 9.8); });
  const std::vector<TVec> Path = {{7.2, 15.2}, {12.6, 21.6}, {25.5, 5.8}};
  C.Fill(Polyline(Path, 3.0), Rgb(150, 56, 0));
  C.Fill(Polyline(Path, 2.1),
         [](double, double Y) { return Mix(Rgb(255, 204, 80), Rgb(236, 100, 0), (Y - 4) / 19); });
  return WithShadow(C.Reduce(), 2, 2, 1, 0.5);
}

// ---- palette pictures (opaque, on silver) --------------------------------------------------

TImage PaletteButton() {
  TSuperCanvas C(24, 24, kScale);
  PaintLozenge(C, 1, 7, 20.5, 16.5);
  return WithShadow(C.Reduce(), 2, 2, 1, 0.6);
}

TImage PaletteHint() {
  TSuperCanvas C(24, 24, kScale);
  C.Fill(RoundRect(1.5, 2.5, 20.5, 19.5, 3.5), Rgb(12, 28, 96));
  C.Fill(RoundRect(2.5, 3.5, 19.5, 18.5, 2.6),
         [](double, double Y) { return Mix(Rgb(84, 140, 240), Rgb(18, 52, 170), (Y - 3) / 16); });
  // The dark shapes of stroke and dot overlap, from 13.7 to 14.1, while the yellow ones end at
  // 13.4 and start at 14.4, so a dark gap of one pixel stays between them.
  C.Fill(Capsule({11, 6.6}, {11, 12.2}, 1.9), Rgb(120, 70, 0));
  C.Fill(Circle(11, 15.6, 1.9), Rgb(120, 70, 0));
  C.Fill(Capsule({11, 6.6}, {11, 12.2}, 1.2), Rgb(255, 222, 40));
  C.Fill(Circle(11, 15.6, 1.2), Rgb(255, 222, 40));
  return WithShadow(C.Reduce(), 2, 2, 1, 0.6);
}

TImage PaletteLabel() {
  TSuperCanvas C(24, 24, kScale);
  const TShape Thick = Polygon({{10.6, 2.0}, {13.4, 2.0}, {19.4, 19.6}, {15.2, 19.6}});
  const TShape Thin = Polygon({{10.6, 2.0}, {11.9, 2.0}, {6.2, 19.6}, {5.1, 19.6}});
  // The bar is cut by a triangle along the letter's outer sides, so its ends follow the slanted
  // strokes instead of sticking out.
  const TShape Bar = Intersect(Rect(6, 13.0, 18, 14.4), Polygon({{11.5, 2}, {3, 20}, {21, 20}}));
  const TShape Serifs = Union(Rect(2.6, 19.4, 8.8, 20.7), Rect(13.6, 19.4, 21.4, 20.7));
  C.Fill(Union(Union(Thick, Thin), Union(Bar, Serifs)), Rgb(0, 0, 0));
  return WithShadow(C.Reduce(), 1, 1, 1, 0.45);
}

TImage PalettePanel() {
  TSuperCanvas C(24, 24, kScale);
  const double L = 2, T = 2, R = 21, B = 21, W = 3;
  // Painted from the back forwards: a dark square, a light and a dark triangle inset by 0.6 so
  // that the square shows as an outline, then the face over their middle. What remains of the
  // triangles is the raised edge, 2.4 pixels wide.
  C.Fill(Rect(L, T, R, B), Rgb(60, 60, 60));
  C.Fill(Polygon({{L + 0.6, T + 0.6}, {R - 0.6, T + 0.6}, {L + 0.6, B - 0.6}}), Rgb(244, 244, 244));
  C.Fill(Polygon({{R - 0.6, T + 0.6}, {R - 0.6, B - 0.6}, {L + 0.6, B - 0.6}}), Rgb(112, 112, 112));
  C.Fill(Rect(L + W, T + W, R - W, B - W), [=](double X, double Y) {
    return Mix(Rgb(200, 200, 200), Rgb(160, 160, 160), ((X - L) + (Y - T)) / (2 * (R - L)));
  });
  return WithShadow(C.Reduce(), 1, 1, 1, 0.5);
}

TImage PaletteTitleBar() {
  TSuperCanvas Bar(24, 24, kScale);
  Bar.Fill(Rect(0, 5, 24, 18), [](double X, double Y) {
    TPaint P = Mix(Rgb(40, 90, 220), Rgb(10, 30, 130), (Y - 5) / 13);
    // The bar fades out to the right: opaque up to X = 1.15, half at 12.65 and almost nothing at
    // 24.
    P.A = std::clamp(1.05 - X / 23, 0.0, 1.0);
    return P;
  });
  // "Ab" in a slanted stroke face
  TSuperCanvas Text(24, 24, kScale);
  const double Base = 15.2, Slant = 0.22, Hw = 0.8;
  TShape A = Union(Polyline({{2.2, Base}, {5.2, 7.2}, {8.2, Base}}, Hw),
                   Capsule({3.6, 12.4}, {6.8, 12.4}, Hw * 0.8));
  TShape Bb = Union(Capsule({10.4, 6.8}, {10.4, Base}, Hw), Ring(12.8, 12.6, 3.0, 1.4));
  Text.Fill(Sheared(Union(A, Bb), Slant, Base), Rgb(255, 255, 255));
  // The letters have a canvas of their own so that only they get a shadow; the bar is put under
  // them afterwards without one.
  const TImage Lettering = WithShadow(Text.Reduce(), 1, 1, 0, 0.8);
  return Over(Lettering, Bar.Reduce());
}

TPicture Make(std::string Path, const std::vector<std::uint8_t>& Bgr, int W, int H,
              TPictureKind Kind) {
  return {std::move(Path), W, H, Kind, Bgr};
}

void AddPair(std::vector<TPicture>& Out, const std::string& Rgb, const std::string& Alpha,
             const TImage& Image) {
  // Both maps come from the same image, so colour and alpha always agree in size and position.
  const TMapPair M = ToMaps(Image);
  Out.push_back(Make(Rgb, M.Rgb, Image.Width, Image.Height, TPictureKind::Colour));
  Out.push_back(Make(Alpha, M.Alpha, Image.Width, Image.Height, TPictureKind::Alpha));
}

void AddPalette(std::vector<TPicture>& Out, const std::string& Name, const TImage& Image) {
  // A palette picture has no alpha map beside it, so its transparency and shadow are blended into
  // the silver here.
  Out.push_back(Make("lyth/controls/pictures/" + Name + ".bmp",
                     ToOpaque(Image, kSilver, kSilver, kSilver), Image.Width, Image.Height,
                     TPictureKind::Opaque));
}

}  // namespace

std::vector<TPicture> MakeAllPictures() {
  // Ends up with 22 entries: seven colour and alpha pairs, seven palette pictures and the texture.
  // The paths are relative.
  std::vector<TPicture> Out;
  const std::string C = "lyth/controls/pictures/";
  AddPair(Out, C + "LYTHBUTTONRGB.bmp", C + "LYTHBUTTONALPHA.bmp", ButtonFigure());
  AddPair(Out, C + "LYTHCHECKBOXCHECKEDRGB.bmp", C + "LYTHCHECKBOXCHECKEDALPHA.bmp",
          CheckBoxFigure(true));
  AddPair(Out, C + "LYTHCHECKBOXUNCHECKEDRGB.bmp", C + "LYTHCHECKBOXUNCHECKEDALPHA.bmp",
          CheckBoxFigure(false));
  AddPair(Out, C + "LYTHRADIOBUTTONCHECKEDRGB.bmp", C + "LYTHRADIOBUTTONCHECKEDALPHA.bmp",
          RadioFigure(true));
  AddPair(Out, C + "LYTHRADIOBUTTONUNCHECKEDRGB.bmp", C + "LYTHRADIOBUTTONUNCHECKEDALPHA.bmp",
          RadioFigure(false));
  AddPalette(Out, "TLYTHBUTTON", PaletteButton());
  // The checked figure is reused: 18 pixels wide, it sits centred in 24 with 3 on each side.
  AddPalette(Out, "TLYTHCHECKBOX", Placed(CheckBoxFigure(true), 24, 24, 3, 3));
  AddPalette(Out, "TLYTHHINT", PaletteHint());
  AddPalette(Out, "TLYTHLABEL", PaletteLabel());
  AddPalette(Out, "TLYTHPANEL", PalettePanel());
  // Moved by 4 rather than 3, which brings the ring's centre from 8 to 12, the middle of the
  // picture.
  AddPalette(Out, "TLYTHRADIOBUTTON", Placed(RadioFigure(true), 24, 24, 4, 4));
  AddPalette(Out, "TLYTHTITLEBAR", PaletteTitleBar());
  const std::string D = "demo/pictures/";
  // The texture's side and the picture's width and height have to be the same number.
  Out.push_back(Make(D + "Texture.bmp", PaperTexture(128), 128, 128, TPictureKind::Opaque));
  AddPair(Out, D + "ExitRGB.bmp", D + "ExitAlpha.bmp", ExitFigure());
  AddPair(Out, D + "MainIcon.bmp", D + "MainIconAlpha.bmp", IconFigure());
  return Out;
}

}  // namespace lyth::pictures
