// Highlight of the hovered layer: a striped overlay over exactly the window
// pixels a layer covers, weakened where visible layers above it cover them.
// It shows the layer under the pointer in the layer pick mode and in the
// layer picker (computed on a detached thread), flashes the layer chosen in
// the Layers panel and marks the layer a moved layer snaps to (computed on
// the calling thread). One instance `shinel`.
#pragma once
#include <atomic>
#include <cstdint>

class _DOCUMENT;

// Set by the program: the window rectangle the canvas shows, and the upload
// of a finished coverage into the textures (which then calls `uploaded`).
inline void (*shinelRectHook)(int& x, int& y, int& right, int& bottom) = nullptr;
inline void (*shinelUploadHook)() = nullptr;

// The view a coverage is computed for.
struct _shineview {
  float posx = 0, posy = 0, angle = 0, scale = 1;
  uint8_t mirrored = 0;
};

class _shinelayers {
 public:
  uint32_t layerTex = 0, upTex = 0, stripesTex = 0;  // GL textures, one channel each
  uint8_t* buf = nullptr;        // coverage being computed or waiting for upload
  uint8_t* upBuf = nullptr;      // coverage of the visible layers above
  std::atomic<int32_t> state{0};   // 0 idle, 1 computing, 2 done and waiting for upload
  int32_t layer = -1;              // the layer requested last
  std::atomic<int32_t> cancel{0};  // 1 asks a running computation to stop
  int32_t texLayer = -1, texDoc = -1;
  float texViewX = 0, texViewY = 0, texAngle = 0, texScale = 0;
  // What the buffers waiting for upload were made for.
  int32_t bufLayer = -1, bufDoc = -1;
  _shineview bufView;
  uint8_t enabled = 1, upEnabled = 1;
  uint8_t flash = 0;
  float flashTime = 0;
  int32_t rX = 0, rY = 0, rRight = 0, rBottom = 0, rWidth = 0, rHeight = 0;
  uint8_t snapMode = 0;
  // The highlight is shown for the layers panel, the canvas, the layer
  // picker and layer snapping (the preferences file keeps these four).
  uint8_t onSelect = 0, onPick = 1, onPicker = 1, onSnap = 0;
  // Bumped by every start and every cancel: a result is kept only by the
  // computation of the current generation.
  std::atomic<uint32_t> generation{0};
  std::atomic<int32_t> running{0};  // computations still on a thread

  _shinelayers() = default;
  _shinelayers(const _shinelayers&) = delete;
  // Starting over (tests): any computation is stopped, the buffers freed and
  // the values taken from o, whose buffers move over.
  _shinelayers& operator=(_shinelayers&& o) noexcept;

  // The part of the window the canvas shows (not under docked panels).
  void setRect();
  // Starts a computation for the slot on a detached thread.
  void startMakeBuf_forThread(int slot);
  // Computes for the slot on this thread and starts the flash.
  void startMakeBuf(int slot);
  // The snap target's highlight: as startMakeBuf without the covering
  // layers and without the flash.
  void startMakeBufForSnap(int slot);
  // The computation, for the current document and view.
  void makeBufForLayer_THREAD();
  // Stops a running computation (waits up to about 0.1 s) and forgets it.
  void Cancel();
  // A key event: ends the flash and the snap mode; stops a pick.
  void onKeyboard(int tool, bool pickerOpen, bool pickKeyHeld);
  // Every idle turn: the flash, the upload, staleness.
  void onTimer(float seconds, bool pickActive, bool rebuilding);
  // Whether a finished coverage waits for upload (the program uploads).
  bool resultReady() const { return state.load() == 2; }
  // The overlay may be drawn for this document and view.
  bool showFor(int docIndex, const _shineview& v, bool pickActive) const;
  // Frees the buffers once the textures hold them.
  void uploaded();

  // The covered rectangle given directly (tests, the program's layout).
  void setRectTo(int x, int y, int right, int bottom);
  // The computation for document d, layer slot and view v into buf and
  // upBuf; false when cancelled (buffers freed).
  bool compute(const _DOCUMENT& d, int slot, const _shineview& v, bool withCover, uint32_t gen);
  static _shineview viewOf(const _DOCUMENT& d);

  ~_shinelayers();
};

// Points the preferences file's highlight rows at the fields of `shinel`
// (done when the aids globals are made).
void linkHighlightOptions();
