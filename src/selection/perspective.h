// The projective map of the free transform's frame: a thin holder of the
// perspective transform of the Anti-Grain Geometry library, whose header
// may be included by one translation unit only (it defines functions).
#pragma once

class _perspective {
 public:
  _perspective();
  ~_perspective();
  _perspective(const _perspective&) = delete;
  _perspective& operator=(const _perspective&) = delete;
  // The map that sends quadrilateral from (x, y pairs) onto to; false when
  // it does not exist.
  bool quadToQuad(const double* from, const double* to);
  void transform(double* x, double* y) const;

 private:
  void* m;
};
