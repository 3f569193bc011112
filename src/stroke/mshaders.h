// The GPU painting engine `shad`: the GLSL programs read from
// "Sdata/Shaders/", the work textures, the mirror of the current document's
// tiles in 1024-pixel textures, and the test that decides every main-loop
// turn whether the current tool and brush may paint on the GPU. The CPU
// copy of every layer stays authoritative; while the engine is off every
// call here does nothing and the CPU paints.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

class _layer;
class _brush;
class _gradientmini;
struct _vors;

// One GPU tile's share of a document rectangle: the tile's column and row
// and the sub-rectangle in tile texels (x, y, width, height).
struct _gputilepart {
  int col, row;
  int x, y, w, h;
};

// One pass of a dab: the tile (column, row), the dab box corner relative
// to the tile (ox, oy), the viewport origin and the box side.
struct _gpudabpass {
  int col, row;
  float ox, oy;
  int vx, vy;
  int side;
};

// One reduction or shrinking pass of the mixing and blur programs: it
// renders the side x side square at the blend texture's origin, each texel
// reducing step x step texels of the previous level; approx samples the
// level rather than reading every texel.
struct _gpureduction {
  int side, step, approx;
};

// One tile's part of a dab box copied into the blend square: the tile, the
// box corner relative to it (ox, oy; 0 for a part that continues the
// square) and the viewport (vx, vy, vw, vh) inside the square.
struct _gpublendpart {
  int col, row;
  float ox, oy;
  int vx, vy, vw, vh;
};

// The pass widths of one blur dab: the box side D, the widths, the
// shrinking passes they describe (none for a brush of size below 3 or blur
// at most 0.1) and the side of the picture those would leave. The blur dab
// itself gathers its grid from the whole grab.
struct _gpublurplan {
  int side = 0;
  std::vector<int> widths;
  std::vector<_gpureduction> shrink;
  float size = 0;
};

// The canvas view a direct canvas frame is drawn under: the view's window
// position (whole pixels), zoom, angle in degrees and mirroring, the
// document's width and the window's size.
struct _gpucanvasview {
  float x, y, zoom, angle;
  bool mirrored;
  float docWidth;
  int windowWidth, windowHeight;
};

// The 2 x 2 block of tiles a bristle dab paints into: its upper-left tile
// and the grid index of tiles 0 to 3 (upper left, upper right, lower right,
// lower left), -1 for a tile outside the grid.
struct _gpubristleblock {
  int col = 0, row = 0;
  int tiles[4] = {-1, -1, -1, -1};
};

// What the last bristle dab ran: its sub-steps, whether the bristles
// started afresh, whether the dab painted at all (0: its angle jumped) and
// the dispatches it made.
struct _gpubristledab {
  int steps = 0, resetold = 0, brokang = 1, dispatches = 0;
};

// Whether an area colour pick waits for the brush (`shad.pickAreaState`).
bool pickAreaStateOfShad();

class _mshaders {
 public:
  static constexpr int kTileSide = 1024;

  // ---- Cache keys of the brush texture copies (the brush's, its partner's) ----
  struct _brushtexkey {
    int32_t texture = -1, id = 0;  // library index and id
    int32_t colorMode = 0, width = 0, height = 0;
    float brightness = 0, contrast = 0;
    uint8_t invert = 0, mirror = 0;
    bool operator==(const _brushtexkey&) const = default;
  };
  _brushtexkey texKey, partnerTexKey;

  // ---- Flags ----
  uint8_t strokeTexturesClear = 1;  // every stroke texture is transparent
  uint8_t noImageBarrier = 0;       // below OpenGL 4.2: glFlush orders the passes
  uint8_t gpuOn = 1;                // GPU painting is switched on
  uint8_t shadersReady = 1;         // OpenGL 3.2 and all ten fragment programs loaded
  uint8_t directCanvas = 0;         // the canvas is drawn straight from the tiles
  uint8_t brushUnsupported = 1;     // the current tool or brush paints on the CPU
  uint8_t computeReady = 1;         // OpenGL 4.3 and both compute programs loaded
  uint8_t hybridAllowed = 1;
  uint8_t gpuPaused = 0;            // paused by the tool-options bar or a brush preview
  // The OpenGL renderer draws in software (llvmpipe, softpipe): painting
  // stays on the CPU, which is faster there, whatever the preference says.
  uint8_t softwareRenderer = 0;
  int32_t tileSize = 0;             // 1024 once `init` ran
  int32_t tileCols = 0, tileRows = 0;
  int32_t workSize = 0;             // side of the brush work textures, set by `init`
  std::vector<uint8_t> tileFlags;   // per tile: touched since its last merge

  // ---- Programs, in loading-table order ----
  uint32_t progCircle = 0, progBlendgrab = 0, progBlendcalc = 0, progVors = 0, progSimple = 0,
           progBlur = 0, progCanvas = 0, progCorners = 0, progHybr = 0, progMtolay = 0,
           progVorsPa = 0, progPickarea = 0;

  // ---- Per-tile textures, tileCols x tileRows each, row-major ----
  std::vector<uint32_t> strokeTextures, layerTextures, underTextures, selectTextures,
      maskTextures;

  // ---- Work textures ----
  uint32_t blendTexture = 0, partnerBlendTexture = 0;
  uint32_t blurTextures[4] = {};
  uint32_t cornersTexture = 0;
  uint32_t pickareaTexture = 0;
  std::vector<uint8_t> readBuffer;   // one tile of 16-bit RGBA texels for read-backs

  uint32_t quadBuffer = 0;  // the shared unit quad every program draws
  uint32_t quadAttrib = 0;

  // An area colour pick was made and the brush has not let go of it: set
  // by the canvas's area pick, cleared when a flat colour is applied to the
  // brush and when a dirty brush ends a stroke.
  uint8_t pickAreaState = 0;
  // What the support check asks of the interface and the adjustment tools,
  // which live above this subsystem; set by the program spine. Null: no.
  // The area pick's slot starts with `pickAreaState`.
  bool (*areaPickPending)() = &pickAreaStateOfShad;
  bool (*adjustmentActive)() = nullptr;  // colour correction, liquify, balance or hue
  // Told when the support check's answer changes (the tool-options bar's
  // GPU button takes its colour from it).
  void (*supportChanged)(bool unsupported) = nullptr;

  _mshaders() = default;
  ~_mshaders() = default;
  _mshaders(const _mshaders&) = delete;
  _mshaders& operator=(const _mshaders&) = delete;

  // ---- Engine (gpu_engine.cpp) ----
  // Creates the shared quad, four vertices (-1, -1, 0), (1, -1, 0), (-1, 1, 0),
  // (1, 1, 0), on vertex attribute 0 for the whole run, then loads the
  // programs from the installed "Sdata/Shaders/".
  void preinit();
  // The loading of preinit from a given folder (ending in "/"): the ten
  // fragment programs in order, stopping at the first failure, then the two
  // compute programs on OpenGL 4.3. Decides shadersReady, computeReady and
  // noImageBarrier.
  void loadPrograms(const std::wstring& folder);
  // The work textures and the read buffer for the maximum brush size of the
  // preferences, when GPU painting is on in them; otherwise clears gpuOn. A
  // texture that cannot be made or a target format the framebuffer refuses
  // clears shadersReady, with the reason on standard error.
  void init();
  // Deletes every texture of the engine and frees its buffers; programs,
  // quad and flags stay.
  void destroy();
  // Rebuilds the work textures after the maximum brush size changed.
  void onChangedMaxBrushSize();
  // Level 0: the engine is usable; 1: and the current brush paints on the
  // GPU; 2: and bristles may use the compute programs.
  bool Enable(int level) const;
  // Whether a GL_RENDERER string names a renderer that draws in software.
  static bool isSoftwareRenderer(const char* renderer);
  // Reads the current context's renderer into `softwareRenderer`, at
  // start-up before `init`; CORVENDALE_GPU_ON_SOFTWARE_GL=1 in the
  // environment keeps GPU painting possible on it (the tests of GPU
  // painting in the real program run on a software renderer).
  void checkRenderer();
  // Recomputes brushUnsupported for `brush`, `tool` and `maintool`; when the
  // answer changes, direct canvas mode is put aside or given back.
  void cheackSupportFunc();
  // Whether `b` with the current tools and document must paint on the CPU.
  bool unsupportedFor(const _brush& b) const;
  // Whether the dab programs paint every dab of `b` as the CPU dabs do;
  // brushes they do not paint yet stay on the CPU.
  static bool dabsDrawable(const _brush& b);
  // Clears a texture to transparent black through the shared framebuffer.
  void clearTexture(uint32_t* texture);
  // Back to fixed-function drawing: no program, texture unit 0, the window
  // framebuffer and viewport, a 2-D projection with the origin at the top left.
  void useStandartRender();
  // Orders a pass after the one that wrote what it reads.
  void barrier() const;

  // The side of the brush work textures for a maximum brush size.
  static int workSizeFor(float maxBrushSize);
  // Whether a texture of internalFormat can be made and rendered into
  // through the shared framebuffer; says why not on standard error.
  static bool targetUsable(uint32_t internalFormat, const char* name);

  // ---- Tile mirror (gpu_mirror.cpp) ----
  // The tile grid for a document of width x height.
  static void gridFor(int width, int height, int& cols, int& rows);
  // The tile parts of rectangle [x1, x2) x [y1, y2) within a cols x rows grid.
  static std::vector<_gputilepart> tileParts(int x1, int y1, int x2, int y2, int cols,
                                             int rows);
  // Whether the grid mirrors the current document: the mixing pad only
  // while its textures stand in tile 0 (otherwise the uploads leave the
  // grid alone); docInit never builds a grid for the pad but its own.
  bool mirrorsCurrent() const;
  // Rebuilds the grid for the current document and fills it.
  void docInit();
  // Rebuilds the grid when the current document's size changed since it was
  // built; false when there is no grid to paint on.
  bool gridCurrent();
  // Mirrors a rectangle of the layer (x1 < 0: all of it) when it is the
  // current layer.
  void copyLayerToTextures(_layer* layer, int x1, int y1, int x2, int y2);
  // Copies a rectangle of the current document's underlayer (x1 < 0: all).
  void copyUnderlayerToTextures(int x1, int y1, int x2, int y2);
  // Clears the selection textures and uploads a rectangle of the selection
  // (x1 < 0: all; y1 = -1: the selection's bounding rectangle).
  void copyMdatToTextures(int x1, int y1, int x2, int y2);
  // Clears every tile's stroke and mask texture.
  void clearShaderTexture();
  // The same for the tiles a dab touched or the last merge merged (all of
  // them after the layer was copied in), clearing their flags.
  void clearTouchedTiles();
  // Copies every tile's layer texture into its stroke texture.
  void copyLaytexturesToMtextures();
  // Merges the stroke textures into the layer textures as the stroke's end
  // merges the stroke into the layer ("mtolay"): the tiles flagged, or every
  // tile while symmetry is on, clearing their flags.
  void copyMtexturesToLaytextures();
  // One clear flag per tile.
  void resetDots();
  // Flags the tiles the current document's changed rectangle touches.
  void calcDots(bool all);
  // Reads back a w x h rectangle at (x, y) of tile texture into rgba
  // (w x h x 4 bytes, top row first).
  void readTile(uint32_t texture, int x, int y, int w, int h, uint8_t* rgba);

  // ---- Dabs (gpu_dabs.cpp) ----
  uint8_t antialiasing = 1;   // the dab edge is smoothed (the brush tool's setting)
  int32_t dabPassCount = 0;   // tile passes drawn so far (a running count)
  // The tile passes of a dab box with corner (x1, y1) for a brush of size:
  // columns and rows by truncating division, those outside the grid skipped.
  static std::vector<_gpudabpass> dabPasses(float x1, float y1, float size, int cols, int rows);
  // One round or form dab centred at (x, y) in document pixels with colour
  // r, g, b (0..255) and alpha, into the stroke (or, for a masking partner,
  // mask) textures.
  void drawShader_Circle(float x, float y, _rgbaf color);
  // What the dab program divides by for a squeeze: 1 / squeeze, the squeeze
  // kept a hair away from 0.
  static float squeezeFactor(float squeeze);
  // The side the dab box is built around: the size, or for a form the
  // bitmap's side with its shift border.
  static float dabBoxSize(const _brush& b, float size);
  // w x h RGBA 16-bit texels at (x, y) of a tile's stroke texture.
  void readStroke16(int tile, int x, int y, int w, int h, uint16_t* rgba);

  // ---- Pass plans (gpu_passes.cpp) ----
  // The reduction passes of the mixing average over a blend square of side
  // size: by 4, by 2 below 32, while above 16, at most three.
  static std::vector<_gpureduction> reductionPasses(int size);
  // How the tiles of a dab box with corner (x, y) and side fill the blend
  // square; tiles outside the cols x rows grid are skipped.
  static std::vector<_gpublendpart> blendParts(float x, float y, int side, int cols, int rows);
  // The blur's reach for a blur strength and brush size.
  static int blurReach(float blur, float size);
  // The pass widths, ascending, whose product is reach a or the nearest
  // product below it; returns their count (0 to 5).
  static int blurWidths(int a, int steps[5]);
  // The pass widths for the current brush's blur and size.
  void getStepsForBlur(int* count, int* steps);
  // The passes of a blur dab of a brush with this blur and size.
  static _gpublurplan blurPlan(float blur, float size);
  // The horizontal coordinates in the corners texture of the touching
  // corners of a tile's upper-left, upper-right, lower-right and lower-left
  // neighbours in a grid cols wide.
  static void cornerCoords(int tile, int cols, float out[4]);
  // Whether the corners texture, 1024 texels wide, holds the tile's corners.
  static bool hasCornerTexels(int tile);
  // The tile, then its right, lower, left and upper neighbour (-1 where the
  // grid has none).
  static void tileNeighbours(int tile, int cols, int rows, int out[5]);

  // ---- Colour pick-up and mixing (gpu_mixing.cpp) ----
  double blendDabX = 0, blendDabY = 0;  // the last mixing dab's centre
  float blendDabSize = 10;              // and its size
  int32_t pickCount = 0;                // seedings since the last area pick
  // The reduction passes the last blendColorCalc ran, and how many times
  // it ran (running counts for the tests and the benchmark).
  std::vector<_gpureduction> lastReductions;
  int32_t mixCalcCount = 0, seedCount = 0;
  // Two float textures the reduction passes render into in turn, so that
  // no pass samples the texture it renders into.
  uint32_t mixLevels[2] = {};
  int32_t mixLevelSide = 0;
  int32_t mixCount = 0;  // the pixels the last grabbed dab picks up from
  uint8_t mixedColourReady = 0;  // the blend textures hold a mixed dab colour
  // Grabs the canvas under a mixing dab centred at (x, y) into the blend
  // texture of stroke engine `cm` and runs the mixing passes on it (or, for
  // a blurring brush, the blur passes).
  void drawShader_blendCircle(float x, float y);
  // The mixing passes over the blend square of side size: the reductions,
  // then the three state texels of the top row the dab program reads.
  void blendColorCalc(int size);
  // Program "blendcalc" in use with the quad, its level textures made.
  bool beginMixPasses();
  // The reduction passes over the size x size square of source (the first
  // `inside` texels of a side hold data): the texture holding the last
  // level, with `inside` its side.
  uint32_t reduceBlendSquare(uint32_t source, int size, int& inside);
  int32_t takeUpCount = 0;  // area picks a brush took up (for the tests)
  // The pick-up cells of a form's mixing dab at (x, y): fills formPickCells
  // (side x side, 255 where the form's bitmap covers) and formPickCount
  // (those on the canvas), and gives the box's corner; returns the side.
  int formPickMask(float x, float y, int& ox, int& oy);
  std::vector<uint8_t> formPickCells;
  int32_t formPickCount = 0;
  uint32_t formPickTexture = 0;
  // After a stroke whose colours were mixed on the GPU: the colour a dirty
  // brush (and its partner) keeps, read from texel texelX of the blend
  // texture's top row into its dirt colour, and the colour a brush that
  // picks up the whole picture carries on.
  void getDirty(int texelX);
  // Renders the colours under the brush at (x, y) into the pick-area texture.
  void pickarea(float x, float y);
  // The side of the square the last pickarea rendered, 0 before any.
  int32_t pickareaSide = 0;
  // Loads the carried colour of stroke engine `cm` with the weighted
  // average of the last area pick: the brush takes up the picked paint
  // before its first mixing dab after the pick.
  void takeUpAreaPick();
  // The slot's answer, or the engine's own state while the slot is empty.
  bool pickPending() const { return areaPickPending ? areaPickPending() : pickAreaState != 0; }
  // Stretches the pick-area texture over the size x size square at the
  // origin of texture.
  void copyPickareaToBlendtex(int size, uint32_t texture);
  // How many canvas pixels a round dab of size at (x, y) picks up from on a
  // width x height canvas: the pixels of its pick-up disc inside the canvas.
  static int pickDiscCount(float x, float y, float size, int width, int height);

  // ---- Read-back (gpu_readback.cpp) ----
  // Copies the stroke textures inside the current document's refresh
  // rectangle (clamped to the canvas first) into the document's 16-bit
  // stroke buffer; texels no dab reached leave the buffer as it is.
  // Unforced in direct canvas mode it only clears the document's redraw flag.
  void readDataFromShaderToLdataf(bool force);
  // The same for rectangle [x1, x2) x [y1, y2), clamped to the canvas.
  void readStrokeRect(int x1, int y1, int x2, int y2);
  // After a batch of GPU dabs: flags the tiles they touched and reads them
  // back for the live composite.
  void afterDabs(bool force);
  int32_t readParts = 0;  // tile parts read back so far (a running count)
  // The current layer with the live stroke over the under-layer, composited
  // on the GPU ("hybr") inside the refresh rectangle (clamped first) and
  // read into the document's render buffer, where the layers above are
  // then added. Unforced in direct canvas mode it only clears the redraw flag.
  void readDataFromShaderToRenderdata(bool force);
  // Hybrid compositing may be used: allowed, not in direct canvas mode, the
  // brush paints on the GPU.
  bool hybridEnable() const;
  // The current layer is fit for it: no clipping layer nor clipped by the
  // one above, not a mask or folder, quick mask off.
  bool hybridCanbe() const;

  // ---- Brush textures (gpu_brush_textures.cpp) ----
  static constexpr int kGradientTexels = 256;
  static constexpr int kBristleStride = 19;    // floats per packed bristle record
  static constexpr int kBristlesPerRow = 53;   // records in one row of the bristle texture
  static constexpr int kBristleTexSide = 1024;
  uint32_t falloffTextures[2] = {};
  float falloffNorm = 0;
  uint32_t gradientTextures[2] = {};
  std::vector<uint32_t> formTextures, formColorTextures;  // per tip form
  uint32_t bristleTextures[2] = {};
  int32_t bristleStride = 0, bristleTexSize = 0;

  // Uploads the shader falloff of the brush (0) or its partner (1).
  void createCircleFadeTexture(int k);
  // Uploads the gradient of the brush (0) or its partner (1).
  void createBrgradTexture(int k);
  // The gradient texture's 256 RGBA float texels: the stop count, each
  // stop's value, position and kind, then each stop's colour, stops in
  // position order from stop 0.
  static void packGradient(const _gradientmini& g, float out[kGradientTexels * 4]);
  // Grey and colour brush textures of the brush, then of its partner: the
  // library texture scaled to the brush's texture scale, toned, inverted,
  // mirrored and in Lab as the CPU's prepared copy is made, texel for texel.
  uint32_t brushTextures[4] = {};
  int32_t brushTexUploads = 0;  // copies made so far (a running count)
  // The document's paper as its brush-toned bytes, one texel per pixel.
  uint32_t paperTexture = 0;
  // Makes the brush texture of stroke engine k (0 the brush, 1 its
  // partner) unless the copy held already matches its texture, scaled size,
  // tones, invert and mirror flags and the document's colour mode.
  void createBrushTexture(int k);
  // Uploads the current document's paper bytes toned for the current brush
  // unless they are the ones held.
  void createDcdtexTexture();
  // Creates the GPU textures of tip form index and sets its coverage factor.
  void createBrformTexture(int index);
  // Empties both form lists to one entry per form; uploads them all when asked.
  void createBrformsTextures(bool upload);
  // 1.2 over the form's mean coverage; a form with no coverage at all gets
  // a finite factor.
  static float formCoverageFactor(const uint8_t* pixels, int side, int channels);
  // Packs bristle records into the bristle texture's floats, stopping at
  // its capacity; returns the records packed.
  static int packBristles(const _vors* records, int count, std::vector<float>& out);
  // Uploads the bristle records of `brush` into entry index.
  void createVorsTexture(int index);
  // Averages the GPU bristles' paint into the brush's dirt colour; true when it did.
  bool dirtyForBristleShad();
  // Writes the dirt colour of the current brush (and its partner) into the
  // state texel (5, workSize - 1) of the blend textures.
  void putDirty();
  // The RGBA floats of texel (x, y) of a texture (y in upload order).
  void getPixelFormTexture(uint32_t texture, int x, int y, float out[4]);

  // ---- Direct canvas (gpu_canvas.cpp) ----
  // The interface's background and band colours; null: a neutral grey.
  void (*canvasColours)(_rgbaf& background, _rgbaf& bands) = nullptr;
  // Draws the current document's canvas into the window straight from the
  // tiles; false, drawing nothing, when the engine or its grid is not there.
  bool renderCanvas();
  // The same into framebuffer target (0 the window).
  bool renderCanvasTo(uint32_t target);
  // The matrix taking tile (col, row)'s unit square to clip space under view.
  static void canvasTileMatrix(const _gpucanvasview& view, int col, int row, float out[16]);
  // The order the tiles are drawn in: rows from the top, each row from the
  // left, or from the right when the view is mirrored.
  static std::vector<int> canvasTileOrder(int cols, int rows, bool mirrored);
  // Where the bands around the document are drawn from: the whole-pixel
  // view position the tiles are drawn from, at every zoom.
  static void canvasBandOrigin(float posx, float posy, float zoom, float& x, float& y);
  // Whether the canvas takes the stroke textures as the new layer content:
  // the stroke mixes with the layer and they are not known to be clear.
  int canvasDilurfl() const;

  // ---- The mixing pad in tile 0 (gpu_pad.cpp) ----
  // The pad's own stroke, under-layer, layer and mask textures, and the
  // user document's tile-0 textures while the pad's stand in for them.
  uint32_t mixerStrokeTexture = 0, mixerUnderTexture = 0, mixerLayerTexture = 0,
           mixerMaskTexture = 0;
  uint32_t savedStrokeTexture = 0, savedUnderTexture = 0, savedLayerTexture = 0,
           savedMaskTexture = 0;
  // Makes the pad's four textures anew, empty.
  void initMixerTextures();
  // Makes the pad, document 0, current and puts its textures into tile 0;
  // with newBuffer its stroke buffer starts empty. A pad that does not fit
  // one tile, or has no textures, is not put in: it paints on the CPU.
  void enterToMixer(bool newBuffer);
  // Gives tile 0 back to the user document (the caller made it current).
  void returnFromMixer(bool newBuffer);
  // After the pad was loaded, with cd 0: the pad's textures from its own
  // uploads, then the grid of documentIndex; cd is 0 again on return.
  void onLoadMixer(int documentIndex);
  // Whether the pad's textures stand in tile 0.
  bool padInTile0() const { return padSwapped_; }
  // Whether the pad, document 0, fits the one tile it is painted in.
  static bool padFits(int width, int height) {
    return width > 0 && height > 0 && width <= kTileSide && height <= kTileSide;
  }

  // ---- Bristle dabs (gpu_bristles.cpp) ----
  uint32_t dummyImages[2] = {};  // 1 x 1 RGBA16 and R16 stand-ins for tiles off the grid
  _gpubristledab lastBristleDab;
  int32_t vorsDispatches = 0;    // bristle dispatches so far (a running count)
  // One bristle dab centred at (x, y) in document pixels, with the bristles
  // of `brush` in the bristle texture of stroke engine `cm`.
  void drawShader_Vors(float x, float y);
  // The sub-steps of a bristle dab whose box corner moved d1 and whose
  // squeeze vector moved d2: one when the bristles start afresh.
  static int bristleSubSteps(float d1, float d2, bool resetold);
  // Whether the bristles start afresh at this dab count, given the count of
  // the previous bristle dab and whether a replayed stroke jumps here.
  static bool bristleRestart(int64_t counter, int64_t previous, bool joinHit);
  // 0 when the dab's angle jumped more than 30 degrees on the main stroke
  // with the angle following the stroke and symmetry off; else 1.
  static int bristleBrokang(bool symmetry, int engine, bool angleFollows, float angle,
                            float previousAngle);
  // The tile block for a dab box corner (x, y) and the previous one.
  static _gpubristleblock bristleBlock(float x, float y, float px, float py, int cols, int rows);
  // The bristle layers as [first, end) record ranges from the layer ends
  // (last index reached per layer) for records 0 .. last, at most capacity;
  // returns how many.
  static int bristleLayers(const std::vector<int32_t>& ends, int last, int capacity,
                           int out[5][2]);
  // Orders a bristle dispatch after the one before.
  void bristleBarrier() const;
  // The area pick of a bristle brush at (x, y), document pixels: every
  // bristle of `brush` in the bristle texture of engine `cm` takes the
  // colour under its place in a dab there as its paint and its own colour.
  void pickAreaColorShad(float x, float y);
  int32_t bristlePicks = 0;  // bristle area picks dispatched (a running count)

  // ---- Blur dabs (gpu_blur.cpp) ----
  // Per stroke engine: which of its two blur textures is current (the other
  // holds the previous dab's picture), whether the next blur dab starts
  // afresh, and the box side of the previous blur dab (-1 none yet).
  uint8_t blurPingPong = 0, partnerBlurPingPong = 0;
  uint8_t blurRestart = 1, partnerBlurRestart = 1;
  int32_t blurSteps = 0, partnerBlurSteps = 0;
  // Raised by the dab dispatch on the dabs at which the brush's carried
  // colour is reset to the main colour.
  uint8_t cleanBrushDab = 0;
  // The blur grid's gathering: each grab row's sums per column of quads
  // (RGBA32F, grown to the largest dab), and the grab's columns and rows
  // each column and row of quads gathers (one texel a quad).
  uint32_t blurRowTexture = 0;
  int32_t blurRowW = 0, blurRowH = 0;
  uint32_t blurCellTexture = 0;
  // The grab's pixels that a blur dab counts where a selection passes over
  // some (grabSide x grabSide, 255 counted), as an R8 texture.
  std::vector<uint8_t> blurCountCells;
  uint32_t blurCountTexture = 0;
  // The blur grid's quads, per engine two in turn like its blur textures
  // (the current dab's and the previous one's), and the previous dab's
  // quads per side (0 none); made on the first blur dab.
  uint32_t blurQuadTextures[4] = {};
  // The paint the brush holds over the whole dab, one texel, in turn.
  uint32_t blurReservoirTextures[4] = {};
  int32_t blurQuadSide = 0;
  int32_t blurQuadsLast[2] = {0, 0};
  bool makeBlurQuadTextures();
  // The blur passes of one dab of box side size, its corner at (x, y),
  // after the canvas under it was grabbed into the engine's blend texture
  // over that box grown by grabMargin on every side (a round dab's).
  void blurCircle(float x, float y, int size, int grabMargin = 0);
  // At stroke start: the blur textures of the brush and its partner are
  // cleared unless the brush keeps its dirt, and their next dab starts afresh.
  void prepareBlur();
  // The blur texture the dab program of stroke engine `engine` paints from.
  uint32_t currentBlurTexture(int engine) const;
  // Makes the row texture of the grid's gathering at least w x h.
  bool makeBlurRowTexture(int w, int h);
  // The box a form's blurring dab at (x, y) picks up from: every cell of
  // its square (formPickCells side x side, all 255; formPickCount those in
  // the canvas), its corner in (ox, oy). Returns the side.
  int formBlurBox(float x, float y, int& ox, int& oy);
  // The last such box: its corner, its side and where its grid starts
  // inside it (the fraction of the unrounded corner the CPU grid uses).
  int32_t formBlurX = 0, formBlurY = 0, formBlurSide = 0;
  float formBlurGridX = 0, formBlurGridY = 0;

 private:
  void deleteTileTextures();
  void deleteWorkTextures();
  bool makeWorkTextures();
  // What the paper texture was made from.
  struct _paperkey {
    int32_t doc = -1, index = -1, width = 0, height = 0, mirrored = 0;
    float brightness = 0, contrast = 0;
    const uint8_t* data = nullptr;
    bool operator==(const _paperkey&) const = default;
  };
  _paperkey paperKey_;
  std::wstring loadedFrom_;   // the folder every program loaded from, or empty
  bool layerCopied_ = false;  // the stroke textures hold the layer, in every tile
  std::vector<uint8_t> mergedTiles_;  // per tile: merged by the last copyMtexturesToLaytextures
  bool remembered_ = false;   // the support check has run once
  bool lastUnsupported_ = false;
  uint8_t keptDirectCanvas_ = 0;
  bool padSwapped_ = false;   // the pad's textures stand in tile 0
  bool buildingPad_ = false;  // onLoadMixer builds the pad's own grid
  void deleteMixerTextures();
  // The pad's textures again after init made them anew.
  void reloadPad();
};
