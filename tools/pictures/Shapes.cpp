/*
 * Answers, for one point at a time, whether it lies in a shape. The basic shapes compare a
 * distance, bounds or edge crossings; the combining ones wrap other shapes and ask them in turn.
 * The returned functions own copies of their points or shapes, so they may outlive the caller's
 * arguments.
 */
#include "tools/pictures/Shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lyth::pictures {

double Length(double X, double Y) {
  return std::sqrt(X * X + Y * Y);
}

double SegmentDistance(double X, double Y, TVec A, TVec B) {
  const double Dx = B.X - A.X, Dy = B.Y - A.Y;
  const double L2 = Dx * Dx + Dy * Dy;
  // A segment of no length takes T = 0, the distance to A. Otherwise the clamp keeps to the ends:
  // from (0, 0) to (10, 0), the point (13, 4) gets T 1.3, cut to 1, and distance 5.
  double T = L2 > 0 ? ((X - A.X) * Dx + (Y - A.Y) * Dy) / L2 : 0;
  T = std::clamp(T, 0.0, 1.0);
  return Length(X - (A.X + T * Dx), Y - (A.Y + T * Dy));
}

double RoundRectDistance(double X, double Y, double L, double T, double R, double B,
                         double Radius) {
  const double Cx = (L + R) / 2, Cy = (T + B) / 2;
  // Radius may be at most half the shorter side, or these half sizes of the inner box turn
  // negative.
  const double Hx = (R - L) / 2 - Radius, Hy = (B - T) / 2 - Radius;
  const double Qx = std::abs(X - Cx) - Hx, Qy = std::abs(Y - Cy) - Hy;
  return Length(std::max(Qx, 0.0), std::max(Qy, 0.0)) + std::min(std::max(Qx, Qy), 0.0) - Radius;
}

TShape Circle(double Cx, double Cy, double Radius) {
  return [=](double X, double Y) { return Length(X - Cx, Y - Cy) <= Radius; };
}

TShape Ring(double Cx, double Cy, double Outer, double Inner) {
  return [=](double X, double Y) {
    const double D = Length(X - Cx, Y - Cy);
    return D <= Outer && D >= Inner;
  };
}

TShape Capsule(TVec A, TVec B, double HalfWidth) {
  return [=](double X, double Y) { return SegmentDistance(X, Y, A, B) <= HalfWidth; };
}

TShape Polyline(std::vector<TVec> Points, double HalfWidth) {
  return [Points = std::move(Points), HalfWidth](double X, double Y) {
    for (std::size_t i = 0; i + 1 < Points.size(); ++i)
      if (SegmentDistance(X, Y, Points[i], Points[i + 1]) <= HalfWidth) return true;
    return false;
  };
}

TShape RoundRect(double L, double T, double R, double B, double Radius) {
  return [=](double X, double Y) { return RoundRectDistance(X, Y, L, T, R, B, Radius) <= 0; };
}

TShape Rect(double L, double T, double R, double B) {
  // The right and bottom edges are excluded, so rectangles that share an edge never both claim a
  // point.
  return [=](double X, double Y) { return X >= L && X < R && Y >= T && Y < B; };
}

TShape Polygon(std::vector<TVec> Points) {
  return [Points = std::move(Points)](double X, double Y) {
    bool In = false;
    for (std::size_t i = 0, j = Points.size() - 1; i < Points.size(); j = i++) {
      const TVec& P = Points[i];
      const TVec& Q = Points[j];
      // The first test holds only when the ends of the edge lie on different sides of Y, which
      // also rules out a division by zero on level edges.
      if ((P.Y > Y) != (Q.Y > Y) && X < (Q.X - P.X) * (Y - P.Y) / (Q.Y - P.Y) + P.X) In = !In;
    }
    return In;
  };
}

TShape Minus(TShape A, TShape B) {
  return [A = std::move(A), B = std::move(B)](double X, double Y) { return A(X, Y) && !B(X, Y); };
}

TShape Union(TShape A, TShape B) {
  return [A = std::move(A), B = std::move(B)](double X, double Y) { return A(X, Y) || B(X, Y); };
}

TShape Intersect(TShape A, TShape B) {
  return [A = std::move(A), B = std::move(B)](double X, double Y) { return A(X, Y) && B(X, Y); };
}

TShape Sheared(TShape A, double Slant, double BaseY) {
  return [A = std::move(A), Slant, BaseY](double X, double Y) {
    // With BaseY 10 and Slant 0.25, row 2 looks 2 pixels to the left, so the shape appears 2
    // pixels to the right.
    return A(X + (Y - BaseY) * Slant, Y);
  };
}

}  // namespace lyth::pictures
