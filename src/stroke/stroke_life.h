// A stroke's life, one call per event, each given what it works on: the pen
// goes down, the pen reports a point, the pen comes up, and a turn of the
// main loop steps the engines (the double brush's partner first). In its
// step an engine takes the pen's newest point into its stabiliser and
// draws what is ready; a run that is done is merged into the layer and the
// next queued run starts, and an after-correction stroke is drawn a second
// time once its whole length is known.
#pragma once
#include <cstdint>

class _brush;
class _mazok;
class _DOCUMENT;
struct _strokesample;

// What a stroke works on.
struct _strokeparts {
  _mazok* engines = nullptr;   // the two stroke engines: 0 the main brush, 1 the partner
  _brush* brush = nullptr;     // the main brush
  int32_t brushIndex = 0;      // its entry in the brush list
  _brush* partner = nullptr;   // the double brush's partner; null while the double brush is off
  int32_t partnerIndex = -1;   // its entry in the brush list
  _DOCUMENT* doc = nullptr;    // the document painted on
};

// The program's engines and current document, with brush b (list entry
// `index`) and, when its double brush is on, its partner.
_strokeparts strokeParts(_brush* b, int32_t index);

// The pen at window point (x, y) as the tablet reports it now: its pressure
// while it is near the tablet, else a mouse's, and its tilt; `seconds`
// since the previous sample.
_strokesample tabletSample(float x, float y, double seconds);

// The pen goes down at `at`: each engine of the stroke opens a run whose
// first point is the press (the ruler's anchor while the magnet is on), and
// the GPU brush starts with a clean wet state and the dirt it keeps.
void strokePenDown(const _strokeparts& s, const _strokesample& at);
// The pen's newest point; each engine's stabiliser takes it in at its step
// of the next turn.
void strokePoint(const _strokeparts& s, const _strokesample& at);
// The pen comes up at window point (x, y): the runs are finished towards
// it. 0 while the brush's automatic release delay holds the release back,
// else 1.
int strokePenUp(const _strokeparts& s, float x, float y);
// One turn: each engine takes in the pen's point, draws what is ready and,
// when its run is done, merges it and starts the next queued run. False
// when the turn must end without a frame: an after-correction stroke starts
// its second pass, or drawing failed.
bool strokeTurn(const _strokeparts& s);

// What a stroke tells the parts of the program beside and above it. Filled
// when the program connects its parts; a stroke skips an empty one.
struct _strokehooks {
  // The pen goes down: a canvas-mixing brush may hold a colour an undo left
  // behind, which the script has not recorded yet.
  void (*colourBeforeStroke)() = nullptr;
  // The pen goes down on d: a tablet read on its own thread converts the
  // stroke's points through d's view as it is now.
  void (*holdTabletView)(const _DOCUMENT& d) = nullptr;
  // The stroke's last queued run is done: later points read the
  // document's own view again.
  void (*releaseTabletView)() = nullptr;
  // A stroke was merged into d: the usage statistics count it.
  void (*countStroke)(_DOCUMENT& d) = nullptr;
  // A stroke was merged into d: a time-lapse recording takes its frame.
  void (*timelapseFrame)(_DOCUMENT& d) = nullptr;
  // The first pass of an after-correction stroke is shown before the
  // second pass draws it again.
  void (*showCanvas)() = nullptr;
};
extern constinit _strokehooks strokehooks;
