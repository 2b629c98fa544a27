/*
 * Paints pictures on a sample grid finer than the result and turns them into bytes. Fill lays
 * shapes onto the grid and Reduce averages it into a TImage, which can then be given a shadow,
 * stacked or moved before ToMaps or ToOpaque encodes it. From Fill up to the encoders the colours
 * are premultiplied, so layers add up and average without colour fringes; the paints and the
 * colour map are straight.
 */
#include "tools/pictures/Raster.h"

#include <algorithm>

namespace lyth::pictures {

TPaint Rgb(int R, int G, int B, double A) {
  return {R / 255.0, G / 255.0, B / 255.0, A};
}

TPaint Mix(const TPaint& From, const TPaint& To, double T) {
  T = std::clamp(T, 0.0, 1.0);
  return {From.R + (To.R - From.R) * T, From.G + (To.G - From.G) * T, From.B + (To.B - From.B) * T,
          From.A + (To.A - From.A) * T};
}

TSuperCanvas::TSuperCanvas(int Width, int Height, int Scale)
    : width_(Width), height_(Height), scale_(Scale), fine_(Width * Scale, Height * Scale) {}

void TSuperCanvas::Fill(const TShape& Shape, const TShader& Shader) {
  const double Step = 1.0 / scale_;
  for (int y = 0; y < fine_.Height; ++y) {
    // Half a step lands on the centre of the sample: at scale 4 the first four lie at 0.125,
    // 0.375, 0.625 and 0.875.
    const double Y = (y + 0.5) * Step;
    for (int x = 0; x < fine_.Width; ++x) {
      const double X = (x + 0.5) * Step;
      if (!Shape(X, Y)) continue;
      const TPaint P = Shader(X, Y);
      const double A = std::clamp(P.A, 0.0, 1.0);
      TPixel& D = fine_.At(x, y);
      // Shader colours are straight; the factor A premultiplies them as they are laid over the
      // sample.
      D.R = P.R * A + D.R * (1 - A);
      D.G = P.G * A + D.G * (1 - A);
      D.B = P.B * A + D.B * (1 - A);
      D.A = A + D.A * (1 - A);
    }
  }
}

void TSuperCanvas::Fill(const TShape& Shape, const TPaint& Paint) {
  Fill(Shape, [&Paint](double, double) { return Paint; });
}

TImage TSuperCanvas::Reduce() const {
  TImage Out(width_, height_);
  const double N = static_cast<double>(scale_) * scale_;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      TPixel S;
      for (int j = 0; j < scale_; ++j)
        for (int i = 0; i < scale_; ++i) {
          const TPixel& P = fine_.At(x * scale_ + i, y * scale_ + j);
          S.R += P.R;
          S.G += P.G;
          S.B += P.B;
          S.A += P.A;
        }
      // Averaging premultiplied values keeps edges pure: opaque red on half the samples gives R
      // 0.5 and A 0.5, which ToMaps divides back to full red.
      Out.At(x, y) = {S.R / N, S.G / N, S.B / N, S.A / N};
    }
  return Out;
}

namespace {

// One box pass over a plane, rows then columns; outside the plane counts as 0.
std::vector<double> BoxBlur(const std::vector<double>& In, int W, int H, int R) {
  std::vector<double> Tmp(In.size()), Out(In.size());
  // The divisor stays the full window at the borders too, so with R = 1 a row of ones gives 2/3 at
  // its ends and the blur fades there.
  const double N = 2.0 * R + 1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double S = 0;
      for (int k = -R; k <= R; ++k)
        if (x + k >= 0 && x + k < W) S += In[static_cast<std::size_t>(y) * W + x + k];
      Tmp[static_cast<std::size_t>(y) * W + x] = S / N;
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double S = 0;
      for (int k = -R; k <= R; ++k)
        if (y + k >= 0 && y + k < H) S += Tmp[static_cast<std::size_t>(y + k) * W + x];
      Out[static_cast<std::size_t>(y) * W + x] = S / N;
    }
  return Out;
}

}  // namespace

TImage WithShadow(const TImage& Figure, int Dx, int Dy, int Radius, double MaxAlpha) {
  const int W = Figure.Width, H = Figure.Height;
  std::vector<double> Plane(static_cast<std::size_t>(W) * H, 0.0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int sx = x - Dx, sy = y - Dy;
      if (sx >= 0 && sx < W && sy >= 0 && sy < H)
        Plane[static_cast<std::size_t>(y) * W + x] = Figure.At(sx, sy).A;
    }
  for (int Pass = 0; Pass < 3 && Radius > 0; ++Pass) Plane = BoxBlur(Plane, W, H, Radius);
  // The strongest shadow that shows, beside the figure, becomes MaxAlpha.
  double Peak = 0;
  // Only pixels whose alpha byte rounds to 0 count as beside the figure.
  for (std::size_t i = 0; i < Plane.size(); ++i)
    if (Figure.Pixels[i].A < 0.5 / 255) Peak = std::max(Peak, Plane[i]);
  TImage Shadow(W, H);
  // Peak stays 0 when no shadow shows, as with an empty figure, and the test then avoids the
  // division. Under the figure the plane may exceed Peak, hence the cap: with Peak 0.6 and
  // MaxAlpha 0.75, 0.3 becomes 0.375 and 0.9 becomes 0.75.
  if (Peak > 0)
    for (std::size_t i = 0; i < Plane.size(); ++i)
      Shadow.Pixels[i].A = std::min(1.0, Plane[i] / Peak) * MaxAlpha;
  return Over(Figure, Shadow);
}

TImage Over(const TImage& Top, const TImage& Bottom) {
  TImage Out = Bottom;
  for (std::size_t i = 0; i < Out.Pixels.size(); ++i) {
    const TPixel& T = Top.Pixels[i];
    TPixel& D = Out.Pixels[i];
    D.R = T.R + D.R * (1 - T.A);
    D.G = T.G + D.G * (1 - T.A);
    D.B = T.B + D.B * (1 - T.A);
    D.A = T.A + D.A * (1 - T.A);
  }
  return Out;
}

// X and Y may be negative: pixels that fall outside the canvas are dropped, and places Image does
// not reach stay transparent.
TImage Placed(const TImage& Image, int Width, int Height, int X, int Y) {
  TImage Out(Width, Height);
  for (int y = 0; y < Image.Height; ++y)
    for (int x = 0; x < Image.Width; ++x)
      if (x + X >= 0 && x + X < Width && y + Y >= 0 && y + Y < Height)
        Out.At(x + X, y + Y) = Image.At(x, y);
  return Out;
}

std::uint8_t ToByte(double V) {
  const double S = std::clamp(V, 0.0, 1.0) * 255.0 + 0.5;
  return static_cast<std::uint8_t>(static_cast<int>(S));
}

TMapPair ToMaps(const TImage& Image) {
  TMapPair M;
  for (const TPixel& P : Image.Pixels) {
    const std::uint8_t A = ToByte(P.A);
    std::uint8_t R = 0, G = 0, B = 0;
    // A zero alpha byte skips the division, which undoes the premultiplying: R 0.25 at A 0.5 gives
    // colour 0.5, byte 128.
    if (A > 0) {
      R = ToByte(P.R / P.A);
      G = ToByte(P.G / P.A);
      B = ToByte(P.B / P.A);
    }
    M.Rgb.insert(M.Rgb.end(), {B, G, R});
    M.Alpha.insert(M.Alpha.end(), {A, A, A});
  }
  return M;
}

std::vector<std::uint8_t> ToOpaque(const TImage& Image, int R, int G, int B) {
  std::vector<std::uint8_t> Out;
  for (const TPixel& P : Image.Pixels) {
    // P is already premultiplied, so only the background is weighted, by the share that coverage
    // leaves free.
    Out.push_back(ToByte(P.B + (1 - P.A) * B / 255.0));
    Out.push_back(ToByte(P.G + (1 - P.A) * G / 255.0));
    Out.push_back(ToByte(P.R + (1 - P.A) * R / 255.0));
  }
  return Out;
}

}  // namespace lyth::pictures
