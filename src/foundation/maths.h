// Clamps, interpolation, distances, angles and point-in-shape tests used
// throughout the program. Stateless; the clamps change their first argument.
#pragma once
#include <utility>
#include "foundation/types.h"

// π rounded to single precision. Angle code adds, halves and doubles this
// float (widened to double in the double forms), so stored angles and
// comparisons all carry the same rounding.
inline constexpr float pi = 3.14159274f;

// ---- Clamps, rounding and small arithmetic --------------------------------

// The lower bound is tested first, so lo > hi leaves hi.
void ifmd(int& v, float lo, float hi);  // bounds are truncated to int
void ifm(float& v, float lo, float hi);
void ifmdb(double& v, double lo, double hi);

double lerp(double a, double b, double t);
_vec2d lerp(_vec2d a, _vec2d b, double t);

float myabsf(float v);
int myabsi(int v);  // the most negative int comes back unchanged
double myabsd(double v);

int myround(float x);  // (x + 0.5) truncated toward zero
bool myodd(float x);   // true when x is an even whole number (x / 2 is whole)

_rectd setRectd(int x1, int y1, int x2, int y2);
bool pointInRect(int x, int y, _rectd r);  // x2 and y2 exclusive

// ---- Distances and angles -------------------------------------------------

float getgip(int x1, int y1, int x2, int y2);
double getgipd(_vec2d a, _vec2d b);
double getgipd(double x1, double y1, double x2, double y2);
float getgipf(float x1, float y1, float x2, float y2);
double getgipdNS(_vec2d a, _vec2d b);  // squared distance

// Direction from the first point to the second in radians, in [π/2, 5π/2).
double getAlfad(_vec2d from, _vec2d to);
double getAlfad(double x1, double y1, double x2, double y2);
// Float form; vertical directions give 5π/2 (down) and 3π/2, range (π/2, 5π/2].
float getAlfa(float x1, float y1, float x2, float y2);

// (smaller difference 0..π, +1 when turning from a to b by increasing angle
// is that way, else -1).
std::pair<float, float> raznicaUglov(float a, float b);

// Distance of (x2, y2) from the line through (x1, y1) and (x3, y3).
double getVisota(double x1, double y1, double x2, double y2, double x3, double y3);

// True when (x, y) lies on the positive side of the directed segment a→b.
bool isPraveeOtrezka(_vec2d a, _vec2d b, double x, double y);

// ---- Intersections and containment ----------------------------------------

// What getPointOfIntersection returns when the segments do not cross.
inline constexpr _vec2d noIntersection{-3.001, 0};
_vec2d getPointOfIntersection(_vec2d p1, _vec2d p2, _vec2d p3, _vec2d p4);

// Crossing-number tests. The four-corner forms take quadrilaterals; the
// integer forms use integer arithmetic throughout.
bool pnpoly(const int* xs, const int* ys, int x, int y);
bool pnpolyf(const float* xs, const float* ys, float x, float y);
bool pnpolyd(const double* xs, const double* ys, double x, double y);
bool pnpoly4d(const double* xs, const double* ys, double x, double y);
bool pnpoly2(const int* xs, const int* ys, int n, int x, int y);
bool pnpolyf2(const float* xs, const float* ys, int n, float x, float y);
bool pnpolyd2(const _vec2d* pts, int n, double x, double y);

// The document-space tests behind mouseInRectDisp and mouseInEdge
// (document/pointer_hit.h), for a point already mapped to document
// coordinates.
bool pointInRectDisp(_vec2d pt, float x, float y, float w, float h);  // strict
bool pointInEdge(_vec2d pt, _vec2d p1, _vec2d p2, float halfWidth, float inset);

// ---- Curves ----------------------------------------------------------------

// A cubic Bezier on the unit square at t, kept inside [0, 1] and with x at
// least xmin (the previous sample's x when a curve is walked).
_vec2d Bezier(_vec2d p0, _vec2d p1, _vec2d p2, _vec2d p3, double t, double xmin);
