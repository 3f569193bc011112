// The colour correction: its state record `_fraw` (one instance behind
// `fraw`), the four colour-model lookup tables with their cache file, the
// calculators that turn sliders and curves into small shift tables, and the
// per-pixel transform that only reads those tables.
//
// Slider values run from 0 to 1 with 0.5 neutral; slot numbers follow the
// slider ids 183.. (see kSlot* below). Shift tables hold values in channel
// levels: the pixel function adds the entry at a value to that value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "brush/curves.h"
#include "brush/gradients.h"
#include "colourcorrection/colour_mask.h"
#include "colourcorrection/colour_models.h"
#include "foundation/types.h"

class _DOCUMENT;
class _layer;

// Slider slots of `_fraw::sliders`.
enum : int {
  kSlotTemperature = 0,
  kSlotTint = 1,
  kSlotBrightness = 2,
  kSlotContrast = 3,
  kSlotShadows = 4,
  kSlotMidtones = 5,
  kSlotHighlights = 6,
  kSlotBalanceShadows = 7,     // red, green, blue: 7, 8, 9
  kSlotBalanceMidtones = 10,   // 10, 11, 12
  kSlotBalanceHighlights = 13, // 13, 14, 15
  kSlotHslHue = 16,
  kSlotHslSaturation = 17,
  kSlotHslLightness = 18,
  kSlotOpacity = 19,
  kSlotGradientMap = 20,
  kSlotFinalChroma = 29,
  kSlotFinalSaturation = 30,
  kSliderSlots = 31,
};

// Slider parameter ids of the correction's windows.
enum : int {
  kSliderIdFirst = 183,         // slot 0; ids 183..203 are slots 0..20
  kSliderIdLastSlot = 203,
  kSliderIdHueOffset = 204,     // of the selected mask
  kSliderIdMaskShift1 = 205,    // 205..207: the selected mask's shifts
  kSliderIdMaskShift3 = 207,
  kSliderIdFinalChroma = 208,   // slot 29
  kSliderIdFinalSaturation = 209,  // slot 30
};

// Entries of `_fraw::curves`.
enum : int {
  kCurveBrightness = 0,
  kCurveContrast = 1,
  kCurveShadows = 2,
  kCurveMidtones = 3,
  kCurveHighlights = 4,
  kCurveRgbMaster = 5,  // 6, 7, 8: red, green, blue
  kCurveHslHue = 9,     // 10 saturation, 11 lightness
  kCurveBalance = 12,   // scratch curve of the colour balance
  kCurveHsbHue = 13,    // 14 saturation, 15 brightness
  kCurveCount = 16,
};

// Slices of the lookup tables: one per first index.
constexpr int kTableSlices = 256;
// "Data/rgbtables.dat": int32 version, then hslToRgb, rgbToHcl, hsbToRgb,
// rgbToHsb.
constexpr int32_t kColourTablesVersion = 173;
constexpr size_t kColourTablesFileBytes = 4 + 4 * kColourTableBytes;  // 201,326,596

// Where the lookup tables take their memory (released with std::free);
// tests replace it to see a failed allocation. Returns null when the memory
// is not there.
using _tableallocator = uint8_t* (*)(size_t bytes);
extern _tableallocator colourTableAllocator;

class _fraw : public _colormask {
 public:
  bool running = false;       // colour correction is open
  float previewScale = -1;    // draft size relative to the document; -1 automatic
  uint8_t* srcBuf = nullptr;  // draft buffers, RGBA at draft size
  uint8_t* dstBuf = nullptr;
  uint8_t* belowBuf = nullptr;
  uint8_t* aboveBuf = nullptr;
  int32_t section = 0;        // page of the main window
  int32_t curveGroup = 1;     // curves page: 0 RGB, 1 HSL, 2 HSB
  int32_t maskCount = 0;      // masks the pixel function applies
  float rgbOffR[256] = {}, rgbOffG[256] = {}, rgbOffB[256] = {};
  float hslOffH[256] = {}, hslOffS[256] = {}, hslOffL[256] = {};
  float hsbOffH[256] = {}, hsbOffS[256] = {}, hsbOffB[256] = {};
  float outsChroma[256] = {}, outsSat[256] = {};  // the final stage, whole numbers
  _rgbaf gradMapTable[256] = {};  // colour 0..255, alpha 0..1
  _graphminibase curves[kCurveCount];
  _gradientmini tempGradient;
  _rgbaf tempColor{255, 255, 255, 1};  // tempGradient at the temperature, x 255
  int32_t rgbChannel = 0;     // RGB curve on show: 0 master, 1..3 red, green, blue
  int32_t hslChannel = 6;     // 4 hue, 5 saturation, 6 lightness
  int32_t hsbChannel = 9;     // 7 hue, 8 saturation, 9 brightness
  _property sliders[kSliderSlots];
  // The lookup tables (each kColourTableBytes, entry colourTableEntry) and
  // the reference colour of every hue byte.
  uint8_t* rgbToHcl = nullptr;
  uint8_t* hslToRgb = nullptr;
  uint8_t hueColors[256 * 3] = {};
  uint8_t* rgbToHsb = nullptr;
  uint8_t* hsbToRgb = nullptr;
  int32_t tablesDone = 0;     // slices built, 0..256; 256 ready
  int32_t relativeCurves = 0; // 0 curves map input to output; 1 offsets around 0.5
  int32_t recalc = 1;         // a recompute is due; written with a full fence
  int32_t balanceRange = 1;   // colour-balance page: 0 shadows, 1 midtones, 2 highlights
  bool channelBalance = true; // colour-balance sliders act relative to each other
  int32_t blendMode = 0;      // of the corrected colour over the uncorrected one
  int32_t target = 0;         // 0 the layer bundle, 1 all layers
  bool showAbove = true, showBelow = true;
  int32_t srcDoc = 0;
  int32_t savedMainTool = 0, savedToolCursor = 0;
  bool gradMapReverse = false;
  bool hsbUsed = false, hslUsed = false, rgbUsed = false;
  float midLum = 0.5f;        // mean luma of the target, 0..1
  int32_t gradMapSource = 2;  // 0 hue, 1 chroma, 2 luma, 3..5 r, g, b, 6 max, 7 min, 8 mean
  bool savedIrfFlag = false;
  std::wstring panelTexts[10];
  std::vector<int32_t> savedWndVisible;
  std::vector<_presetsList> presets;
  int32_t curPreset = -1;

  _fraw();
  ~_fraw();
  _fraw(const _fraw&) = delete;
  _fraw& operator=(const _fraw&) = delete;

  // ---- Sliders ----
  // Stores a slider value by its parameter id: 183..203 slots 0..20, 208
  // and 209 slots 29 and 30, 204..207 the selected mask's hue offset and
  // shifts (nothing when none is selected). Values within 0.01 of 0.5
  // become 0.5; id 183 also sets tempColor. Raises recalc.
  void setPolzunParam(int id, float value);
  // The strength (v - 0.5) x 2 of a slot, -1..1.
  float strength(int slot) const { return (sliders[slot].val - 0.5f) * 2; }

  // ---- Lookup tables ----
  // Allocates the four tables when they do not exist yet (the count of
  // built slices then starts at 0); tables that exist keep their count, so
  // a build interrupted by closing goes on where it stopped. Builds
  // hueColors. False when the memory is not there: nothing is allocated
  // and colour correction must not open.
  bool prepareTables();
  // The per-frame tick while colour correction is open: on the first tick
  // of the program run loads the cache file when it is whole, else builds
  // one slice per call and writes the cache after the last one. Once the
  // tables are ready, returns true when recalc was raised (and clears it):
  // the caller recomputes the preview then.
  bool createTables();
  // True for the gradient-editor tools, during whose drag the preview
  // follows the gradient (the caller raises recalc while the button is held).
  static bool isGradientEditTool(int tool);
  // Builds slice a of all four tables.
  void buildTableSlice(int a);
  // Reads the cache file into the tables. Only a file of exactly
  // kColourTablesFileBytes bytes starting with version 173 is taken; for
  // anything else the tables are untouched and false returned.
  bool loadTablesFile(const std::wstring& path);
  // Writes the cache file through a temporary file beside it.
  bool saveTablesFile(const std::wstring& path) const;
  // "Data/rgbtables.dat" in the user data folder.
  static std::wstring tablesFilePath();
  // True after the first tick of the run tried the cache file.
  bool tablesFileTried = false;

  // ---- Calculators ----
  // Recomputes every shift table from the sliders and curves, the gradient
  // map from mapGradient (when given and the amount is at least 0.01), the
  // final-stage tables and every mask's weights and RGB curves.
  void calculate(const _gradientmini* mapGradient = nullptr);
  void calculate_RGB();
  void calculate_RGB_Brightness();
  void calculate_RGB_Contrast(double pivot);
  void calculate_RGB_Shadows(double pivot);
  void calculate_RGB_Midtones();
  void calculate_RGB_Highlights(double pivot);
  void calculate_RGB_rgbPolzuns();
  void calculate_HSL();
  void calculate_HSL_hslPolzuns();
  void calculate_HSB();
  void calculate_Gradientmap(const _gradientmini& gradient);
  void precalcOutsGraphs();
  // Resets the user curves of group 0 (RGB), 1 (HSL), 2 (HSB) or all (-1)
  // to the neutral line of relativeCurves and clears their used flag.
  void resetGGgraphics(int group);
  // Resets all user curves and builds the fixed tone shapes.
  void setDefaultGraphs();
  // The term an editable curve adds at x, by relativeCurves.
  double curveTerm(int curve, double x, bool hueCurve) const;

  // ---- Pixels ----
  // Corrects one RGBA pixel: src alpha 0 only sets dst alpha to 0;
  // otherwise dst gets the corrected colour and src's alpha. Blends with the
  // program-wide blendmode unless it is 0 and the opacity exactly 1.
  void Set(const uint8_t* src, uint8_t* dst) const;
  // Set over count consecutive pixels.
  void setRow(const uint8_t* src, uint8_t* dst, int count) const;
  // The temperature and tint step on a working colour (0..255).
  void calculate_Temperature(_rgbaf* c) const;
  // The final chroma and saturation step on a working colour.
  void calculateOuts(_rgbaf* c) const;
  // Mean luma of width x height RGBA pixels weighted by alpha, into midLum.
  void calcMidLum(const uint8_t* pixels, int width, int height);

  // ---- Draft preview and apply (fraw_preview.cpp, fraw_apply.cpp) ----
  int32_t draftDoc = -1;        // slot of the draft document while open, else -1
  int32_t previewW = 0, previewH = 0;  // draft size
  _gradientmini mapGradient;    // the gradient the gradient map uses, owned here
  bool startedOnce = false;     // a Start of this program run got past its checks

  // The preview scale at opening: the kept one unless it is -1 or gives
  // less than 512 pixels on the longer side; otherwise 1024 / longer side
  // for documents longer than 1024, else 1.
  static float chooseScale(float kept, int width, int height);
  // The scales the side window offers for a document: 1, then 4096, 2048,
  // 1024 and 512 over the longer side for each of them it exceeds.
  static std::vector<float> scaleChoices(int width, int height);
  // "512x384 (50%)": the scaled width and height and the percentage.
  static std::wstring getTextOfscale(float scale, int width, int height);
  // Reduces a W x H RGBA canvas buffer into w x h by splatting every source
  // pixel bilinearly (colour averaged over visible pixels only), then
  // sharpens when the scale is not 1. False when the work memory is not
  // there (out untouched).
  static bool reduce(const uint8_t* canvas, int W, int H, float s, uint8_t* out, int w, int h);
  // One reduced buffer of the document: kind -5 the layers up to arrange
  // position `to` on the background, flattened on white; -1 the layer
  // bundle; -2 the layers above it; 0 the layers 0..to.
  bool makeReducedBuffer(_DOCUMENT& d, int kind, int to, uint8_t* out);
  // Reallocates and fills the four draft buffers from the source document
  // and the mean luma; false (buffers released) when memory is short.
  bool makeData();
  void releaseDraftBuffers();
  // Corrects the draft rows [from, to) of dstBuf from srcBuf.
  void previewRows(int from, int to);
  static void calculatePreview_coreTHREAD(int k);
  // Composes pixels with the layers below and above into render (draft size).
  void composeInto(const uint8_t* pixels, uint8_t* render) const;
  // Composes into the draft document and hands it to the display.
  void createAndDrawRenderData(const uint8_t* pixels);
  // Recomputes the tables and the draft view.
  void calculatePreview();
  // Corrects the tiles [from, to) of the published tile box of one layer.
  static void confirm_coreTHREAD(int k);
  // Corrects the target layers of d in place as one undo step (`kUndoColourCorrection`).
  void applyToLayers(_DOCUMENT& d);

  // ---- Lifecycle (fraw_session.cpp) ----
  // Opens colour correction on the current document. False when refused:
  // a LAB document (silently), no free document slot or not enough memory
  // (with a message); nothing is changed then.
  bool Start();
  // Opens the draft document in the first free slot 1..9 and makes it current.
  bool newDraftDoc(int width, int height);
  bool createAndCopyNewDoc();
  // Deletes the remembered draft document (only that slot) and makes the
  // source document current again.
  void deleteDraft();
  // Applies the correction and closes.
  void confirm();
  // Closes without applying.
  void disableEsc();
  // Section resets.
  void resetCurrentSection();
  void resetAll();
  // A curve is the neutral line of relativeCurves.
  bool isGraphSetAsDefault(const _graphminibase& g) const;
  // Page differs from its neutral state.
  bool isSectionChanged(int section) const;

  // ---- Presets on disk (fraw_presets.cpp) ----
  // Rebuilds `presets` from "Colors/Presets/*.dat" (files whose caption
  // reads), in file-name order.
  void createPresetsList();
  // Writes the current state as a new preset file; false with the reason
  // when the caption cannot be a file name or the file cannot be written.
  bool savePreset(const std::wstring& caption, std::wstring* error = nullptr);
  // Loads the preset at curPreset; a file that is damaged anywhere changes
  // nothing (false, with the reason).
  bool loadPreset(std::wstring* error = nullptr);
  // The preset record of the current state.
  std::vector<uint8_t> presetBytes(const std::wstring& caption) const;
  // Reads a preset record into the state; all or nothing.
  bool readPreset(const uint8_t* data, size_t size, std::wstring* error);

 private:
  void releaseTables();
};

// What colour correction asks of the interface above it; set by the
// program (the windows, the tool, the canvas upload), empty in tests.
struct _frawhooks {
  // Before opening: waits for a save, ends quick mask, asks about text
  // layers; false refuses.
  bool (*prepare)(_DOCUMENT& d) = nullptr;
  void (*opened)() = nullptr;  // windows shown, tool set
  void (*closed)() = nullptr;  // windows restored
  // The document's render buffer is to be shown as it is.
  void (*upload)(_DOCUMENT& d) = nullptr;
  // The target layers of d were corrected.
  void (*applied)(_DOCUMENT& d) = nullptr;
};
extern _frawhooks frawHooks;

extern _fraw* fraw;
