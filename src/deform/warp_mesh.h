// The warp of the free transform: a mesh of eight cubic Bezier curves
// (four rows, four columns) that bends the lifted pixels. This header holds
// the mesh itself, its reset to the transform frame, the free editing
// mathematics, the six preset shapes, the per-pixel evaluation into the
// warp grid and the resampling of the lifted pixels through that grid. None
// of it needs a window or a document: the document side lives in
// warp_tool.cpp.
//
// Mesh points and their nominal positions (u, v) in patch units, thirds:
//   corners C0..C3       (0,0) (1,0) (1,1) (0,1)
//   edge handles H0..H7  clockwise from C0: (1/3,0) (2/3,0) (1,1/3) (1,2/3)
//                        (2/3,1) (1/3,1) (0,2/3) (0,1/3)
//   inner handles I0..I7 (1/3,1/3) (2/3,1/3) (2/3,1/3) (2/3,2/3) (2/3,2/3)
//                        (1/3,2/3) (1/3,2/3) (1/3,1/3)
// Each interior crossing has two independent handles: one of the column
// curve through it and one of the row curve.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

class _warptool {
 public:
  // Output rectangle of the last grid evaluation (grid bounds plus 10).
  int32_t outx1 = 0, outy1 = 0, outx2 = 0, outy2 = 0;
  int32_t outw = 0, outh = 0;
  // The resampling's work arrays: channel sums and weights per pixel of the
  // rectangle accX, accY, accW x accH (a part of the output rectangle).
  std::vector<float> accum, weights;
  int32_t accX = 0, accY = 0, accW = 0, accH = 0;
  int32_t docIndex = -1;
  bool active = false;
  _vec2d corners[4], handles[8], innerHandles[8];
  _vec2d freeMoveStart;
  _vec2d startHandles[8], startInnerHandles[8], startCorners[4];
  bool fast = false;
  bool gizmoOn = false;  // gizmoMap holds a source map
  double gizmoMap[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double step = 10.0;
  bool useMirrorX = false, useMirrorY = false;
  bool mirrorX = false, mirrorY = false;
  int32_t cols = 0, rows = 0;
  int32_t accumStride = 0, srcStride = 0;
  double bend = 0.5;
  int32_t mode = 0;  // 0 free, 1 Sphere, 2 Fisheye, 3 Arch, 4 Bulge, 5 Flag, 6 Arc
  _vec2d bendHandle;
  // The grabbed point of a drag: index and kind (0 corner, 1 edge handle).
  int32_t handleIndex = 0, dragKind = 0;
  struct _tmpvec {
    std::vector<_vec2d> points;
  };
  // cols columns of rows canvas positions: where lifted pixel (c, r) lands.
  std::vector<_tmpvec> grid;

  // ---- Model (warp_mesh.cpp) ----
  // The mesh on the thirds of the frame (corners top-left, top-right,
  // bottom-right, bottom-left); sets active and the start copies.
  void resetPosition(const _vec2d frame[4]);
  // Sizes the grid to cols x rows; false (grid left empty) when the memory
  // cannot be had.
  bool sizeGrid(int32_t c, int32_t r);
  // Releases the work arrays and the grid; harmless when repeated.
  void clearMemory();
  // Selects mode m; a preset places the bend handle above centre and applies.
  void switchToMode(int m, _vec2d centre, const _vec2d frame[4]);
  // Moves every mesh point (or, for a preset, the start copies) by d.
  void translate(_vec2d d);
  // Turns every mesh point (or the start copies) about o by delta radians.
  void rotateAbout(_vec2d o, double delta);
  // Mirrors every mesh point (or the start copies) about o: x when
  // horizontal, else y.
  void mirrorAbout(_vec2d o, bool horizontal);

  // ---- Editing (warp_mesh.cpp) ----
  void freeMove(_vec2d d);
  void addDop_bezp(int i, _vec2d d);
  void addDop_ps(int i, _vec2d d);
  // The mirrored partner moves of a point drag from q to p; frame is the
  // transform frame as last stored.
  void makeSymmetry(int second, _vec2d p, _vec2d q, bool shift, bool alt, const _vec2d frame[4]);
  void makeSymmetry_forFreeMove(int second, _vec2d p, _vec2d q, bool shift, bool alt, const _vec2d frame[4]);

  // ---- Presets (warp_presets.cpp) ----
  // Rebuilds the preset shape from the frame; the bend handle moves by the
  // pointer's vertical step dy and is held within the bend range.
  void setForms(double dy, _vec2d centre, const _vec2d frame[4]);
  void setForm_Sphere();
  void setForm_Fisheye();
  void setForm_Arch(bool flag);
  void setForm_Bulge();
  void setForm_Arc();

  // ---- Evaluation (warp_grid.cpp) ----
  void calculate();
  static void divBezier(const _beziercurve& c, _beziercurve* first, _beziercurve* second, double t);
  void calcQuad(const _beziercurve* sides, double a, double b, double c, double d);
  void calcQuad(const _vec2d* corners, const _vec2d* handles, double a, double b, double c, double d);
  // Gizmo mode: the bilinear map from the lifted rectangle w x h onto the
  // quadrilateral q (four corners, top-left first); off for a null q.
  void calcGizmo(const _vec2d* q, int w, int h);
  // The source pixel of grid point (c, r) through the gizmo map.
  void gizmoSource(double c, double r, int* sx, int* sy) const;
  // The bounds of the twenty control points (truncated), minus and plus 3.
  void controlBounds(int* x1, int* y1, int* x2, int* y2) const;

  // ---- Resampling (warp_resample.cpp) ----
  // Allocates the zeroed work arrays for the rectangle [x1, x2) x [y1, y2)
  // (reusing their storage); false when they cannot be had.
  bool prepareAccum(int x1, int y1, int x2, int y2);
  void calcPixel(_vec2d p, const uint8_t* src);
  bool calcRomb(int c, int r, const uint8_t* buffer);
  // Splats every lifted pixel of src (cols x rows RGBA) through the grid,
  // normalises and feathers. Small cells are splatted only where their
  // point lies inside [limX1, limX2) x [limY1, limY2).
  void resampleFull(const uint8_t* src, double limX1, double limY1, double limX2, double limY2);
  void makeAntialiasing();
  // The full preview over the canvas buffer rgba (W x H, the colour bytes
  // written) inside the rectangle [x1, x2) x [y1, y2).
  void drawFull(uint8_t* rgba, int W, int H, int x1, int y1, int x2, int y2) const;
  // The coarse preview: the coarse grid must have been evaluated.
  void addcutdFast_superfast(const uint8_t* src, uint8_t* rgba, int W, int H, int x1, int y1, int x2, int y2);
  // The quality of the preview for the frame's perimeter: 0 the full one,
  // else the coarse grid step.
  static double previewStep(const _vec2d corners[4]);

  // Accumulation index of canvas pixel (x, y), -1 outside the arrays.
  int64_t accAt(int64_t x, int64_t y) const {
    if (x < accX || y < accY || x >= int64_t(accX) + accW || y >= int64_t(accY) + accH) return -1;
    return ((y - accY) * accW + (x - accX)) * 4;
  }
};

// Nominal positions of the mesh points in thirds (0..3), for the hit and
// free-move tests.
struct _warpnominal {
  int8_t u, v;
};
extern const _warpnominal kWarpCornerAt[4], kWarpHandleAt[8], kWarpInnerAt[8];
