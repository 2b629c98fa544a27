// Analytic shapes for the picture generator: signed distances (negative inside) in picture
// pixels, and inside tests made from them.
#pragma once

#include <vector>

#include "tools/pictures/Raster.h"

namespace lyth::pictures {

struct TVec {
  double X = 0, Y = 0;
};

double Length(double X, double Y);
// Distance from (X, Y) to the segment A-B.
double SegmentDistance(double X, double Y, TVec A, TVec B);
// Rounded rectangle from (L, T) to (R, B) with corner radius Radius.
double RoundRectDistance(double X, double Y, double L, double T, double R, double B, double Radius);

TShape Circle(double Cx, double Cy, double Radius);
TShape Ring(double Cx, double Cy, double Outer, double Inner);
TShape Capsule(TVec A, TVec B, double HalfWidth);
// A stroke along a polyline with round joins and caps.
TShape Polyline(std::vector<TVec> Points, double HalfWidth);
TShape RoundRect(double L, double T, double R, double B, double Radius);
TShape Rect(double L, double T, double R, double B);
// A filled polygon (even-odd rule).
TShape Polygon(std::vector<TVec> Points);
TShape Minus(TShape A, TShape B);
TShape Union(TShape A, TShape B);
TShape Intersect(TShape A, TShape B);
// The shape slanted to the right by Slant pixels per pixel upward, about the line Y = BaseY.
TShape Sheared(TShape A, double Slant, double BaseY);

}  // namespace lyth::pictures
