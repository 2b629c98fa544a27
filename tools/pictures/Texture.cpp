#include "tools/pictures/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/pictures/Raster.h"

namespace lyth::pictures {

namespace {

// A well-mixed hash of a lattice point and a seed, 0..1.
double Hash(int X, int Y, std::uint32_t Seed) {
  std::uint32_t H = static_cast<std::uint32_t>(X) * 0x8da6b343u ^
                    static_cast<std::uint32_t>(Y) * 0xd8163841u ^ Seed * 0xcb1ab31fu;
  H ^= H >> 16;
  H *= 0x7feb352du;
  H ^= H >> 15;
  H *= 0x846ca68bu;
  H ^= H >> 16;
  return (H & 0xffffffu) / 16777216.0;
}

int Wrap(int V, int N) {
  return ((V % N) + N) % N;
}

// Value noise on a lattice of Cells x Cells over the period (coordinates 0..1 of the period).
double ValueNoise(double U, double V, int Cells, std::uint32_t Seed) {
  const double X = U * Cells, Y = V * Cells;
  const int X0 = static_cast<int>(std::floor(X)), Y0 = static_cast<int>(std::floor(Y));
  double Fx = X - X0, Fy = Y - Y0;
  Fx = Fx * Fx * (3 - 2 * Fx);
  Fy = Fy * Fy * (3 - 2 * Fy);
  auto L = [&](int i, int j) { return Hash(Wrap(X0 + i, Cells), Wrap(Y0 + j, Cells), Seed); };
  const double A = L(0, 0) + (L(1, 0) - L(0, 0)) * Fx;
  const double B = L(0, 1) + (L(1, 1) - L(0, 1)) * Fx;
  return A + (B - A) * Fy;
}

// Crumpled facets: each cell of a Cells x Cells grid holds a jittered point; the pixels nearest to
// a point form a facet tilted its own way (its brightness), and the borders between facets are
// the creases. Returns the facet brightness (-1..1) and the crease strength (0..1).
struct TFacets {
  double Shade = 0, Crease = 0;
};

TFacets Facets(double U, double V, int Cells, std::uint32_t Seed, double CreaseWidth) {
  const double X = U * Cells, Y = V * Cells;
  const int Cx = static_cast<int>(std::floor(X)), Cy = static_cast<int>(std::floor(Y));
  double D1 = 1e9, D2 = 1e9;
  double Shade = 0;
  double Gx1 = 0, Gy1 = 0;
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      const int Ix = Wrap(Cx + i, Cells), Iy = Wrap(Cy + j, Cells);
      const double Px = Cx + i + 0.1 + 0.8 * Hash(Ix, Iy, Seed);
      const double Py = Cy + j + 0.1 + 0.8 * Hash(Ix, Iy, Seed + 1);
      const double Dx = X - Px, Dy = Y - Py;
      const double D = std::sqrt(Dx * Dx + Dy * Dy);
      if (D < D1) {
        D2 = D1;
        D1 = D;
        // A facet tilted by a random gradient, lit from the top left.
        Gx1 = Hash(Ix, Iy, Seed + 2) * 2 - 1;
        Gy1 = Hash(Ix, Iy, Seed + 3) * 2 - 1;
        Shade = -(Gx1 + Gy1) * 0.5;
      } else if (D < D2) {
        D2 = D;
      }
    }
  const double Edge = (D2 - D1) / CreaseWidth;
  TFacets F;
  F.Shade = Shade;
  F.Crease = Edge < 1 ? (1 - Edge) * (1 - Edge) : 0;
  return F;
}

double Field(double U, double V) {
  const TFacets Big = Facets(U, V, 5, 11, 0.09);
  const TFacets Small = Facets(U, V, 11, 23, 0.12);
  double F = 0;
  F += 0.030 * Big.Shade + 0.018 * Small.Shade;
  F -= 0.050 * Big.Crease + 0.028 * Small.Crease;
  F += 0.040 * (ValueNoise(U, V, 4, 5) - 0.5);
  F += 0.020 * (ValueNoise(U, V, 16, 7) - 0.5);
  F += 0.022 * (ValueNoise(U, V, 64, 9) - 0.5);
  F += 0.016 * (ValueNoise(U, V, 128, 13) - 0.5);
  return F;
}

}  // namespace

std::vector<std::uint8_t> PaperTexture(int Size) {
  const int Sub = 4;
  std::vector<double> Plane(static_cast<std::size_t>(Size) * Size);
  double Sum = 0;
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      double S = 0;
      for (int j = 0; j < Sub; ++j)
        for (int i = 0; i < Sub; ++i)
          S += Field((x + (i + 0.5) / Sub) / Size, (y + (j + 0.5) / Sub) / Size);
      S /= Sub * Sub;
      Plane[static_cast<std::size_t>(y) * Size + x] = S;
      Sum += S;
    }
  const double Mean = Sum / Plane.size();
  std::vector<std::uint8_t> Out;
  Out.reserve(Plane.size() * 3);
  for (double F : Plane) {
    const double K = 1 + (F - Mean);
    // Darker places get a little greener (the paper's fibres), lighter ones stay yellow.
    Out.push_back(ToByte(152 * (1 + (F - Mean) * 1.4) / 255.0));
    Out.push_back(ToByte(229 * K / 255.0));
    Out.push_back(ToByte(230 * (1 + (F - Mean) * 1.1) / 255.0));
  }
  return Out;
}

}  // namespace lyth::pictures
