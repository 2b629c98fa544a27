// Pictures painted at several times their size and reduced: premultiplied colour planes, drop
// shadows and the conversion to the 24-bit colour map / grey alpha map pairs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lyth::pictures {

// A premultiplied colour with coverage, every channel 0..1.
struct TPixel {
  double R = 0, G = 0, B = 0, A = 0;
};

// A straight (not premultiplied) colour with an opacity, channels 0..1.
struct TPaint {
  double R = 0, G = 0, B = 0, A = 1;
};

TPaint Rgb(int R, int G, int B, double A = 1.0);
TPaint Mix(const TPaint& From, const TPaint& To, double T);

struct TImage {
  int Width = 0;
  int Height = 0;
  std::vector<TPixel> Pixels;

  TImage() = default;
  TImage(int W, int H) : Width(W), Height(H), Pixels(static_cast<std::size_t>(W) * H) {}
  TPixel& At(int X, int Y) { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
  const TPixel& At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

// Coordinates of shapes and shaders are picture pixels (0..Width), evaluated at the centres of
// the fine samples.
using TShape = std::function<bool(double X, double Y)>;
using TShader = std::function<TPaint(double X, double Y)>;

class TSuperCanvas {
 public:
  TSuperCanvas(int Width, int Height, int Scale);

  // Paints Shader "over" every sample inside Shape.
  void Fill(const TShape& Shape, const TShader& Shader);
  void Fill(const TShape& Shape, const TPaint& Paint);
  // Box-reduces to the picture size.
  TImage Reduce() const;

 private:
  int width_, height_, scale_;
  TImage fine_;
};

// Places a drop shadow under Figure: its coverage moved by (Dx, Dy), blurred by three box passes
// of the given radius and scaled so that its strongest value beside the figure is MaxAlpha (0..1).
TImage WithShadow(const TImage& Figure, int Dx, int Dy, int Radius, double MaxAlpha);
// Figure "over" Bottom (same size).
TImage Over(const TImage& Top, const TImage& Bottom);
// A copy of Image drawn into a larger or smaller canvas at (X, Y).
TImage Placed(const TImage& Image, int Width, int Height, int X, int Y);

std::uint8_t ToByte(double V);

// The colour map (straight colour, black wherever the alpha byte is 0) and the grey alpha map,
// both as blue-green-red rows top-down.
struct TMapPair {
  std::vector<std::uint8_t> Rgb, Alpha;
};
TMapPair ToMaps(const TImage& Image);
// The picture composed over an opaque background colour, blue-green-red rows top-down.
std::vector<std::uint8_t> ToOpaque(const TImage& Image, int R, int G, int B);

}  // namespace lyth::pictures
