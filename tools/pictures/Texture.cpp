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

// A fold of the paper: a straight crease pattern across the tile, p * U + Q * V = const (mod 1)
// with whole P and Q so that it repeats with the tile. The paper's height is a triangle wave
// across it; lit from the top left, each side of a crease has its own brightness. A slowly
// varying mask lets each fold fade in and out, so the creases look like separate wrinkles.
struct TFold {
  int P, Q;
  double Phase, Strength;
  std::uint32_t MaskSeed;
};

double FoldShade(const TFold& F, double U, double V) {
  const double T = F.P * U + F.Q * V + F.Phase;
  const double Frac = T - std::floor(T);
  const double Side = Frac < 0.5 ? 1.0 : -1.0;
  // the slope of the paper towards the light (from the top left)
  const double Norm = std::sqrt(static_cast<double>(F.P * F.P + F.Q * F.Q));
  const double Facing = -(F.P + F.Q * 0.8) / Norm;
  // a thin dark line where the paper was folded down
  const double Dist = std::min(Frac, 1 - Frac) * 128 / Norm;  // pixels from the valley
  const double Line = Dist < 1.2 ? (1.2 - Dist) / 1.2 : 0;
  const double Mask = ValueNoise(U, V, 3, F.MaskSeed);
  const double M = std::clamp((Mask - 0.35) * 2.5, 0.0, 1.0);
  return M * F.Strength * (Side * Facing * 0.6 - Line * 0.8);
}

double Field(double U, double V) {
  static constexpr TFold kFolds[] = {
      {1, 2, 0.13, 0.034, 31},  {2, -1, 0.57, 0.030, 37}, {3, 1, 0.29, 0.026, 41},
      {1, -3, 0.81, 0.026, 43}, {-2, 3, 0.44, 0.022, 47}, {3, -2, 0.05, 0.022, 53},
      {1, 1, 0.66, 0.030, 59},  {4, 1, 0.92, 0.018, 61},  {1, -1, 0.35, 0.026, 67},
      {1, 4, 0.71, 0.018, 71},  {-3, 4, 0.18, 0.016, 73}, {2, 5, 0.49, 0.014, 79},
  };
  double F = 0;
  for (const TFold& Fold : kFolds) F += FoldShade(Fold, U, V);
  F += 0.045 * (ValueNoise(U, V, 4, 5) - 0.5);
  F += 0.025 * (ValueNoise(U, V, 16, 7) - 0.5);
  F += 0.020 * (ValueNoise(U, V, 64, 9) - 0.5);
  F += 0.018 * (ValueNoise(U, V, 128, 13) - 0.5);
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
