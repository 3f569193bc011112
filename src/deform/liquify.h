// Liquify: an area of the chosen layers becomes a mesh of points, one per
// pixel, that a brush pushes, expands, contracts and twirls; the mesh is
// rendered into the composite every frame, has its own undo, and is finally
// written back into the layers at full resolution as one document undo step.
//
// Contents:
//   _liqpix, _ltile, _lbuf, _lctrlz   mesh point and the step history
//   _liqui                            what liquify asks of the interface
//   _liquify                          the run: state, framing, mesh, brush,
//                                     rendering, draft, commit
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "brush/brush.h"
#include "foundation/types.h"

class _DOCUMENT;
class _layer;

// One mesh point: its colour, where it is now, where its colour comes from,
// and its four neighbours (-1 none).
struct _liqpix {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  float x = 0, y = 0;
  float sx = 0, sy = 0;
  int32_t right = -1, down = -1, left = -1, up = -1;
};
static_assert(sizeof(_liqpix) == 36);

// Copies of the points one bucket listed, with their mesh indices.
struct _ltile {
  std::vector<_liqpix> points;
  std::vector<int32_t> indices;
};

// One step: the buckets a stroke touched with their points before and after.
// Only touched buckets are held (`at` maps a bucket to its place in the
// three parallel vectors).
struct _lbuf {
  std::vector<int32_t> tiles;
  std::vector<_ltile> before;
  std::vector<_ltile> after;
  std::unordered_map<int32_t, int32_t> at;
  int32_t pointsBefore = 0;
  int32_t pointsAfter = 0;
  int32_t xmin = 10000, ymin = 10000, xmax = -10000, ymax = -10000;
  // Bytes of point copies held.
  size_t bytes() const;
  void clear();
};

class _liquify;

// A panel's state before liquify hid it.
struct _wndsettings {
  int32_t shown = 0;
  int32_t column = -1;  // dock column, -1 undocked
};
// A dock column's state before liquify emptied it.
struct _margsettings {
  int32_t count = 0;
  int32_t ids[20];
  int32_t shown = 0;  // the column was shown
};

// Liquify's own step history: one step per stroke.
class _lctrlz {
 public:
  int32_t top = 0;    // steps applied; the next is written at `top`
  int32_t count = 0;  // records after the last trim
  int32_t first = 0;  // oldest record still held
  int32_t keep = 3;   // records to keep, recomputed when a step opens
  std::vector<_lbuf> steps;
  bool closed = true;

  // History limits: the undo step limit and the undo memory limit (MB),
  // the preferences' values.
  int32_t stepLimit = 150;
  int32_t memoryLimitMB = 800;

  // Everything dropped, `top` and `first` 0, `keep` 3.
  void clearCtrlz();
  void clearlBuf(int i);
  // Opens a step when none is open, then records bucket `tile` once.
  void addlBufBefore(_liquify& l, int tile);
  // Records the after-state of the open step and closes it.
  void addlBufAfter(_liquify& l);
  // One step back (true) or forward; false when there was none. `changed`
  // receives the area of the step's buckets (x2, y2 exclusive).
  bool lundo(_liquify& l, bool undo, _rectd* changed);
  // Bytes of point copies held by every record.
  size_t bytesHeld() const;
};

// What liquify needs of the interface above it; set by the program spine.
// A null entry is skipped.
struct _liqui {
  // Saves every panel and dock column into liq's wndSettings and
  // margSettings and hides them; puts them back as saved.
  void (*hidePanels)() = nullptr;
  void (*restorePanels)() = nullptr;
  void (*changeDoc)(int from, int to) = nullptr;  // make another document current
  void (*showPanel)() = nullptr;        // show window 57 below the menu bar
  void (*hidePanel)() = nullptr;        // hide window 57 and free its texture
  void (*brushTool)() = nullptr;        // tool and main tool the brush, its cursor
  void (*brushChange)(int index) = nullptr;  // select a brush-list entry
  void (*message)(const wchar_t* text) = nullptr;  // an OK box titled "Corvendale"
  // The window height above the canvas that liquify keeps free: the menu
  // bar, and the tool options bar when it is docked at the top.
  float (*topBand)() = nullptr;
  bool (*textDeny)() = nullptr;         // the text tool refuses (and says why)
  bool (*scriptDeny)() = nullptr;       // a recording script refuses
};
extern _liqui liqui;

class _liquify {
 public:
  _brush savedBrush;
  _brush liqBrush;
  bool active = false;
  std::vector<_liqpix> points;
  bool densify = true;
  float densityScale = 1.0f;
  int32_t pointCount = 0;
  std::vector<uint8_t> srcPixels;  // srcW x srcH x 4, empty outside the liquify phase
  int32_t srcW = 0, srcH = 0;
  std::vector<std::vector<int32_t>> buckets;  // one per layer tile slot, empty outside
  int32_t curTile = 0;
  int32_t srcX = 0, srcY = 0;
  float dscale = 1;
  int32_t srcDoc = 0;
  std::vector<_wndsettings> wndSettings;
  std::vector<_margsettings> margSettings;
  std::vector<int32_t> layerVisible;
  int32_t savedBrushIndex = 0;
  bool resampling = false;
  _property hardness{0.5f, 0.5f, 0, 1};
  int32_t mode = 0;  // 0 push, 1 expand, 2 twirl, 3 contract
  bool showBelow = true;
  bool showAbove = true;
  bool edgeDamp = false;
  _lctrlz undo;
  bool framing = false;
  float arect[4] = {0, 0, 0, 0};
  int32_t arectInt[4] = {0, 0, 0, 0};

  // The brush's memory of the previous dab.
  float oldX = 0, oldY = 0;
  bool oldSet = false;
  bool brushInitialised = false;
  // Inserts left to the whole mesh (refinement stops at 0); set when the
  // mesh is built.
  int64_t insertBudget = 0;
  // Inserts one refinement of a frame may make.
  static constexpr int32_t frameInserts = 400000;
  int32_t frameLeft = frameInserts;
  // Alt held (the brush reverses expand, contract and twirl).
  bool (*altHeld)() = nullptr;

  // ---- Start and exit (liquify_run.cpp) ----
  void start();
  void make();
  void confirm();
  void disableEsc();
  void disableEscForSelRect();
  void restoreBrush();
  int getLiqId(const _DOCUMENT& d) const;
  static float autoScale(int64_t area);
  void centerCanvasMarg(_DOCUMENT& d);
  void layervisible_push(_DOCUMENT& d);
  void layervisible_pop(_DOCUMENT& d);
  void doCtrlz();
  void doCtrly();

  // ---- Framing (liquify_framing.cpp) ----
  void initArect(const _rectd& bundle, int W, int H);
  void fitTo(int which);
  // The estimate in MB of the framed area, and whether it may be made.
  static float memoryEstimate(const float r[4]);
  // The MB of the three full-size copies a reduced draft of a W x H canvas
  // is made from, the content's over `bundle`.
  static float draftEstimate(int W, int H, _rectd bundle);
  bool checkMemory();
  // The megabytes the label shows.
  static int labelMegabytes(const float r[4]);
  // One drag step of the frame by (dx, dy): 66 moves it, 65 moves handle h.
  void dragFrame(int tool, int handle, float dx, float dy);

  // ---- Mesh and brush (liquify_mesh.cpp) ----
  void allocBuckets();
  void freeBuckets();
  void emptyBuckets();
  void remakeGrid(_rectd r);
  void resetGrid();
  // The dab at (px, py); `raw` is the stroke's raw points and `n` their count.
  void getMessage(float px, float py, const _point* raw, int n, float size, float opacity,
                  float spacing);
  static float spacingFor(float v);
  static int getNxNy(float x, float y);
  static void getNxNy2(float x, float y, int& tx, int& ty);
  int getNewPixN();
  void addLineHor(int a, int b);
  void addLineVert(int a, int b);
  float gipl(int a, int b) const;
  // The corners of the cell whose top-left corner is n; false when the walk
  // runs out of links.
  bool getRectN(int n, int& tl, int& tr, int& br, int& bl) const;

  // ---- Rendering and refinement (liquify_render.cpp) ----
  void getRGBA(int n);
  int addPixHor(int a, int b);
  int addPixVert(int a, int b);
  void proverka(int x1, int y1, int x2, int y2);
  void proverkaAdd(int a, float t);
  // Renders the mesh over [x1, x2) x [y1, y2) of a w x h RGBA buffer, laying
  // it over what the buffer holds. With `stroke`, refines first and
  // records re-bucketed tiles in the open step.
  void renderInto(uint8_t* buffer, int w, int h, int x1, int y1, int x2, int y2, bool stroke);
  // The same for the document's changed rectangle, into its render buffer.
  void draw(_DOCUMENT& d);
  // Splats every point with X1 <= x <= X2, Y1 <= y <= Y2 (the points listed
  // in buckets, or all in index order when `all`) into colour and weight
  // sums of (X2 - X1) x (Y2 - Y1), then normalises the colour.
  void splat(std::vector<float>& colour, std::vector<float>& weight, int X1, int Y1, int X2, int Y2,
             bool all) const;

  // ---- Draft document and downscale (liquify_draft.cpp) ----
  bool createAndCopyNewDoc();
  int newDraftDoc(int w, int h);
  void changeDscale(float s);
  // Scales the mesh by q, resamples it and refines it in passes; the
  // thresholds it used.
  std::vector<float> rescaleMesh(double q);

  // ---- Commit (liquify_commit.cpp) ----
  // Writes the float RGBA buffer over r into the layer, less `margin`
  // pixels on every side; `selection` is the document's mask (w x h) or
  // null. Outside `frame` the result is laid over the layer's pixels
  // instead of replacing them. Tiles are allocated first; false (the layer
  // unchanged) when that fails.
  static bool addToLayer(const float* buf, _rectd r, _layer& layer, int margin,
                         const uint8_t* selection, int w, int h, _rectd frame);
  // Gives the layer every tile that r less `margin` reaches, listing the
  // slots it allocated in `fresh`; false (none kept) when one cannot be had.
  static bool prepareTiles(_rectd r, _layer& layer, int margin, std::vector<int>& fresh);
  // Writes the mesh into every listed layer over `box` as one undo step;
  // false, with the layers and the history as they were, when the memory
  // for it cannot be had.
  bool commitLayers(_DOCUMENT& d, _rectd box, const std::vector<int32_t>& slots);
  // The box of the moved points, grown by 2; empty when none moved.
  _rectd movedBox() const;
  // Fills srcPixels over arectInt from a layer of d.
  void fillSource(const _DOCUMENT& d, const _layer& layer, bool maskGrey);

  void buildSourceFromBundle(_DOCUMENT& d);
};
extern _liquify liq;
