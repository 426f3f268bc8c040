// The little plane geometry the painter needs.
#pragma once

#include <algorithm>
#include <cmath>

namespace dotwander::spritegen {

struct Vec2 {
  double x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(double k, Vec2 a) { return {k * a.x, k * a.y}; }
};

inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

// Mirrors a point of the bug's right side onto its left side.
inline Vec2 MirrorLeft(Vec2 a) { return {a.x, -a.y}; }

inline double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0, 1.0);
  return Length(p - (a + t * ab));
}

// sqrt((x/rx)^2 + (y/ry)^2) around `centre`: below 1 inside the ellipse.
inline double EllipseRadius(Vec2 p, Vec2 centre, double rx, double ry) {
  const double dx = (p.x - centre.x) / rx;
  const double dy = (p.y - centre.y) / ry;
  return std::sqrt(dx * dx + dy * dy);
}

inline double SmoothStep(double edge0, double edge1, double v) {
  const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace dotwander::spritegen
