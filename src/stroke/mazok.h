// The stroke engine of one brush (`mazok` entry `cm`): the raw pointer runs,
// the published stroke points the path interpolation reads, the counters
// of how far the stroke was published and drawn, the rectangles it touched,
// and the per-stroke state of the dynamics, the form scaler and the blur
// brush.
//
// A turn of the main loop, per engine (partner first, with `cm`, `brush`
// and `brform` set for it; stroke/stroke_life.h runs these steps):
//   pen-down:  penDown = 1; resetStabTimers(); mazp_onMouseDown();
//              r = mazp_getMn(); write point 0 of run r; for r == 0
//              publishRun0() so drawing can start at once
//   each turn: frameTime = pen.seconds; mazp_beforeStab();
//              stabilizer2(p, pen.x, pen.y, brushIndex); mazp_afterStab();
//              pointsReady = pointsPublished; strokeEndDue() ? end : startDraw()
//   pen-up:    penDown = 0; mazp_beforeStab(); lastPoint(x, y, brushIndex);
//              mazp_afterStab(); the run's peakPressure = the tablet's peak
//   end:       resetAfterStroke() on both engines; mlayerToClayer() on
//              engine 0; mazp_onEndMazok() moves the stroke queue on
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/types.h"
#include "stroke/blur_accumulator.h"
#include "stroke/stroke_seed.h"

class _layer;
class _brush;
class _control;
class _stabilizer;

// One drawn dab, for observers of the stroke (the stroke harness).
struct _dabrecord {
  float x = 0, y = 0, size = 0, opacity = 0;
  int32_t engine = 0;
};

// One sample of the pen: the window point, the pressure (0..1; a mouse
// gives 0.99) and tilt amount that go with it, and the seconds since the
// previous sample.
struct _strokesample {
  float x = 0, y = 0;
  float pressure = 0.99f;
  float tilt = 0;
  double seconds = 0;
};

// One raw-point run: the points of one pen-down, grown in steps of 100.
struct _mazpoints {
  std::vector<_point> points;
  int64_t lastIndex = 0;     // the run's last valid point (0 after the pen-down point)
  float peakPressure = 0;    // highest pen pressure of the run, stored at pen-up
  int64_t publishFrom = 0;   // lastIndex as it was before the stabiliser ran this turn
};

// An empty rectangle of the engine: x1, y1, x2, y2.
constexpr int32_t kEmptyRect[4] = {20000, 20000, -20000, -20000};

class _mazok {
 public:
  static constexpr int64_t pointCapacity = 100000;

  double frameTime = 0;            // seconds of the current main-loop turn
  float formCacheSize = 0;         // dab size the cached form bitmap was built for
  int32_t formCacheChannels = 1;   // bytes per pixel of the bitmap in formBuf
  float bristleState[4] = {};      // previous bristle dab: box corner, squeeze vector
  float bristleAngle = 0;          // degrees, previous bristle dab
  float sinceTarget = 0;           // seconds since the stabiliser took a target
  float sinceEmit = 0;             // seconds since the stabiliser emitted a point
  float stepBudget = 0;            // pixels the stabilised point may still advance
  float strokeAge = 0;             // seconds since the pen-down
  float holdTime = 0;              // seconds since a point was emitted towards a new target
  float pressureRamp = 0;          // pressure fade-in at the stroke start, 0..1
  float ropeTime = 0;              // seconds towards the rope catch-up
  int32_t tiltDirPointIndex = 0;   // point of the last tilt-direction value
  int32_t dirPointIndex = 0;       // point of the last stroke-direction value
  float prevAngle = 0;             // control-9 angle of the previous dab, degrees
  int32_t angleRunCount = 0;       // dabs since the dab angle last jumped
  int32_t previewFormId = -1;      // form of the bitmap last built by scalebrForm
  float jitterState = 0;           // jitter distance of the last dab over its radius
  uint8_t formCacheMirror = 0, formCacheFlipX = 0, formCacheFlipY = 0;
  _blur blur;
  float stepRemainder = 0;         // fractional pixel left by the last stabiliser step
  _point* points = nullptr;        // pointCapacity published points
  std::vector<_mazpoints> runs;    // the first is being drawn; later ones wait
  int32_t curRun = 0;              // the run receiving new points
  uint8_t segmentOpen = 0;         // a segment was left half drawn
  // Form bitmaps (form scaler): formBuf is brformSide x brformSide pixels of
  // formCacheChannels bytes; formBufAa, the sub-pixel shifted copy, has rows
  // of formAaStride pixels.
  uint8_t* formBuf = nullptr;
  uint8_t* formBufAa = nullptr;
  int32_t brformSide = 0;
  int32_t formAaStride = 0;
  float prevEndAngle = 0;          // radians, direction at the end of the last segment
  float prevEndHandle = 0;         // handle length at the end of the last segment
  _point stabInput;                // last input point the stabiliser saw
  _point stabTarget;               // the point the stabiliser moves towards
  _strokesample pen;               // the pen's newest sample, taken in at the engine's step
  int64_t pointsReady = 0;         // last point the path interpolation may use this turn
  std::atomic<int64_t> pointsPublished{0};  // stores are full fences
  int64_t pointsDrawn = 0;         // the point at which the next segment starts
  std::atomic<uint8_t> penDown{0};          // stores are full fences
  int32_t strokeRect[4] = {20000, 20000, -20000, -20000};
  int32_t stepRect[4] = {20000, 20000, -20000, -20000};
  int32_t lastDabRect[4] = {20000, 20000, -20000, -20000};
  int32_t maxDabsPerTurn = 50;
  float resumeSample = 0;          // sample at which a half-drawn segment resumes
  _randplace resumeRand;           // where it had come to in rand()'s sequence
  int16_t joinCount = 1;           // 1 + entries used in joinIndex
  int16_t joinIndex[1000] = {};    // points at which a replayed stroke jumps
  std::atomic<uint8_t> joinsOn{0};
  float strokeLength = 0;          // stored by strokeRange(-1)
  int32_t strokeSeed = 0;          // the stroke's random seed
  int32_t dabCount = 0;            // dabs drawn in the current stroke
  // When set, every dab the engine draws is appended here.
  std::vector<_dabrecord>* dabLog = nullptr;

  _mazok();
  ~_mazok();
  _mazok(const _mazok&) = delete;
  _mazok& operator=(const _mazok&) = delete;

  // ---- Lifecycle (stroke_capture.cpp) ----
  void mazp_onMouseDown();
  int mazp_getMn();
  void mazp_beforeStab();
  void mazp_afterStab();
  // Pen-down: the six stabiliser timers back to 0.
  void resetStabTimers();
  // Copies points 0..lastIndex of the first run into `points` and publishes
  // them (pen-down of the first run, and a tap followed by a new pen-down).
  void publishRun0();
  // Whether this engine's stroke ends this turn: the pen is up or a run is
  // queued, something was drawn (or, for the partner, its click dot was
  // just drawn: `partnerDotDrawn`), and the points are used up.
  bool strokeEndDue(bool isPartner, bool partnerDotDrawn) const;
  // One drawing step of the turn.
  void startDraw();
  // The turn's drawing: startDraw again while each call is cut short by the
  // dab limit within its segment, the pen state unchanged, until `budget`
  // seconds have passed. At a far zoom one segment is hundreds of dabs,
  // which one call a turn spreads over seconds.
  void drawForTurn(double budget);
  // After a stroke: the join list, the counters and the end tangent back to 0.
  void resetAfterStroke();
  // Moves the stroke queue on after the first run was merged: the next run
  // becomes the first and is published, or all runs are freed.
  void mazp_onEndMazok();
  // The stroke length along `points` up to point n (-1: all, also stored).
  float strokeRange(int n);
  // Clears the document's stroke mask over the partner's strokeRect (the
  // brush preview's double brush leaves no mask behind).
  void clearMask(int, int, int, int);
  // Returns the engine to idle after an error: counters, join list, pen and
  // rectangles.
  void resetOnError();

  // ---- Stabilisers (stabilizer.cpp) ----
  // The pointer in window pixels, once per turn; returns the rope length
  // in rope mode, else 0.
  float stabilizer2(float mx, float my, int brushIndex);
  // The same with p, the canvas point of the window point (mx, my) with the
  // pen values that go with it.
  float stabilizer2(_point p, float mx, float my, int brushIndex);
  void stabilizer(_point p, int brushIndex);
  // At pen-up: finishes the run towards the release point (window pixels).
  void lastPoint(float x, float y, int brushIndex);

  // ---- Path and spacing (stroke_spacing.cpp) ----
  void bezierDraw(_layer& layer);
  void calculatePuts(float x, float y);
  float calcPressureBezier(float a, float b);

  // ---- Dynamics (dab_dynamics.cpp) ----
  float calculateMain(float dist, float segLen, int n, int control);
  // While bezierDraw walks a segment with the main brush: the controls of
  // `plainFor` that give 1 for every dab (off, or without a source), bit k
  // for control k. Zero otherwise, or for another brush, and every control
  // is then looked at dab by dab.
  uint32_t plainControls = 0;
  const _brush* plainFor = nullptr;
  // While Calculates runs: plainControls when the painting brush is
  // `plainFor`, else zero.
  uint32_t dabPlain = 0;

  // ---- Per-dab quantities (dab_quantities.cpp) ----
  void Calculates(float dist, float segLen, int n);
  // Every quantity of the dab in turn; kPlain when every factor is 1.
  template <bool kPlain>
  void dabQuantities(float dist, float segLen, int n);
  // Each quantity alone, in the order dabQuantities runs them.
  template <bool kPlain>
  void calculateSize(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateOpacity(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateFeature(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateJitter(float dist, float segLen, int n);
  template <bool kPlain>
  float calculateAngle(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateColor(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateTexture(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateSqueeze(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateHale(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateSpacing(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateStabilizer(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateBlur(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateColorAmount(float dist, float segLen, int n);
  template <bool kPlain>
  void calculatePack(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateVorssize(float dist, float segLen, int n);
  template <bool kPlain>
  void calculateBrformcolor(float dist, float segLen, int n);

  // ---- Dab dispatch (dab_dispatch.cpp) ----
  void drawTo(float x, float y, _layer& layer);

  // ---- Form scaling (form_scaling.cpp) ----
  void scalebrForm2(float x, float y);
  void Antialiasing(float x, float y);
  // Builds formBuf at the brush size from the full bitmap; mode 33 without
  // the form's angle offset and flips.
  void scalebrForm(float mode, float unused);
  // The builds kept for the copies of a symmetric stroke.
  size_t symmetryFormsKept() const { return symmetryForms.size(); }

  // ---- Merge (stroke_merge.cpp) ----
  void mlayerToClayer();
  void mlayerToClayerForFill(int x1, int y1, int x2, int y2);
  static void mlayerToClayerForFill_coreTHREAD(int worker);

 private:
  // The engine whose points a `syncAll` partner follows.
  _mazok& pathEngine();
  // bezierDraw's segment, with the trail's line already pushed.
  void walkSegment(_layer& layer);
  void emitPoint(_mazpoints& run, double x, double y, float pressure, const _point& from);
  // Where the previous dab of a half-drawn segment lies, so that the
  // segment resumes from it.
  double resumeX = 0, resumeY = 0;
  // The classic stabiliser's steps towards p; ropeKind 0 classic, 1 the
  // plain rope, 2 the anchor rope.
  void stabiliseTowards(_point p, _stabilizer& st, int ropeKind);
  float prevPointerX = 0, prevPointerY = 0;  // window pixels of the previous turn
  float formCacheSqueeze = -1;     // squeeze + squeeze2 of the cached form build
  float formCacheAngle = -1e9f;    // angle of the cached form build
  // While symmetry is on, each copy of a dab turns or flips the form its own
  // way, so the one build above never matches the next dab; the builds of
  // the stroke's copies are kept here, looked up by everything they depend
  // on, and emptied at every stroke's end.
  struct _formbuild {
    const void* source = nullptr;
    float key[7] = {};
    uint8_t flags = 0;
    int32_t side = 0, channels = 1;
    std::vector<uint8_t> pixels;
  };
  std::vector<_formbuild> symmetryForms;
  size_t symmetryFormNext = 0;     // where the next look-up starts
};

// The double-brush links: the partner follows the main brush's dynamics.
class _sync {
 public:
  void calc(int type, _control** ctrl);
  bool syncEnable();
};

// The two stroke engines: 0 the main brush, 1 the double brush's partner.
extern _mazok mazok[2];
// The double-brush links.
extern _sync mysync;
