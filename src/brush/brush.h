// One entry of the brush list: a brush preset that is painted with, plus its
// presets, its place in the list and on disk, the double-brush links, its hot
// key and the data other operations derive from its settings. Folders and
// separators of the list are `_brush` entries too.
//
// A brush is a plain value: copying it copies the owned pointers below as
// they are. Its derived buffers and GL textures are released only by the
// explicit `destructor()`, never by the C++ destructor.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/key_state.h"
#include "brush/brush_settings.h"

struct _vors;

class _brush : public _brushsettings {
 public:
  std::vector<_brushsettings> presets;
  std::vector<_brushsettings> partnerPresets;  // preset i of the partner beside preset i
  int32_t curPreset = -1;      // the preset last applied; -1 the brush's saved state
  uint8_t isSeparator = 0;
  uint8_t isFolder = 0;
  int32_t folder = -1;         // the folder entry holding this entry, -1 none
  uint8_t folderOpen = 1;
  int32_t folderIdRead = -1;   // the folder's unique id as read, resolved after loading
  int32_t folderSlotRead = -1;
  std::wstring folderNameRead = L" ";
  int32_t uniqueId = 0;        // from the file name
  int32_t mainBrush = -1;      // for a partner: the brush it belongs to
  int32_t partner = -1;        // this brush's double-brush partner, -1 none
  std::vector<int32_t> bristleData;
  // Decoded ".pdat" and ".idat" pictures (RGBA) waiting for upload; owned
  // by stb_image (stbi_image_free).
  uint8_t* previewPixels = nullptr;
  uint8_t* iconPixels = nullptr;
  // Both preview files were read (or the entry needs none); published by
  // the background loader after the pixels.
  uint8_t previewLoaded = 0;
  int32_t bufferFl = 0;
  std::wstring fullPath;       // the base of the brush's four files, without extension
  float falloffNorm = 0;
  uint16_t* shaderFalloff = nullptr;  // 256 x 256 falloff for the GPU
  int32_t fileVersion = 230;   // of the settings file last read into the brush
  int32_t iconIdRead = 0;
  int32_t formCacheId = -1;    // the form scaler's cache
  float formCacheSize = -1;
  uint8_t textureChoice = 0;   // stored in the settings file
  std::wstring relPath;        // category folder, "/", file name, without extension
  int32_t vorsSeed = 99999999;
  std::wstring name = L"Brush";  // shown in the brush list
  float* falloff = nullptr;    // by squared distance at radius 200
  uint32_t iconTexture = 0;    // 64 x 64 falloff icon
  _vors* vors = nullptr;       // the bristles, records 0..vorsCount
  int32_t* vorsOrder = nullptr;
  int32_t vorsCount = -1;      // the last valid bristle
  uint32_t previewTexture = 0; // 256 x 64 stroke preview
  uint8_t savePending = 0;     // the brush must be written to disk
  int32_t group = 0;           // category
  _definekeybase hotkey;
  uint8_t noPickSwatch = 0;    // the eyedropper of this brush shows no pick swatch
  int32_t arrange = 0;         // position inside its category
  int32_t resId = 0;           // used by double brushes and previews

  // A default brush whose controls carry ids 0..29.
  _brush();
  // Copied, moved and destroyed out of line (brush.cpp), as the settings are.
  _brush(const _brush&);
  _brush(_brush&&) noexcept;
  _brush& operator=(const _brush&);
  _brush& operator=(_brush&&) noexcept;
  ~_brush();

  // Resets to the defaults of a new brush. Keeps the controls, the hardness
  // curve, the gradient, the preset lists, the preset name and the current
  // preset.
  void init();
  // Applies preset i, or -1 for the saved state.
  void changePreset(int i);
  static void copyBrush(_brush* from, _brush* to);
  // Active sources of control i among the nine stroke sources (perspective
  // is not counted); 0 when it is off.
  int numOfEnabledCtrl(int i) const;
  // The painting colour: red, green, blue 0..255 of c with the brush's own
  // alpha.
  void setColor(_rgbaf c);
  // Scales the opacity range by f, at most to the limit.
  void opacityChange(float f);
  // Repairs colour amount, hale, size, opacity and transparency.
  void nanFix();

  // ---- Settings files (".dat") ----
  // Writes the settings file through a temporary file; false (and the old
  // file kept) when it cannot be written.
  bool saveBrush(const wchar_t* path);
  // Reads a settings file into the brush: 1 when it was read, 0 when it
  // could not be opened or is damaged (then the brush is unchanged).
  int loadBrush(const wchar_t* path);
  void saveBrush_sections(FILE* f);
  void saveBrush_sectionMain(FILE* f);
  void saveBrush_sectionPresets(FILE* f);
  void saveBrush_Preset(_brushsettings* p, FILE* f);

  // ---- Dynamics and preview files (".cdat", ".pdat", ".idat") ----
  bool saveBrushCtrl(const wchar_t* path);
  // 1 when read, 0 when it cannot be opened or is damaged (controls unchanged).
  int loadBrushCtrl(const wchar_t* path);
  bool saveBrushPreview(const wchar_t* path);
  bool saveBrushCirclefadePreview(const wchar_t* path);
  // Decode into previewPixels / iconPixels; safe on the loader thread.
  bool loadBrushPreview(const wchar_t* path);
  bool loadBrushCirclefadePreview(const wchar_t* path);
  // Main thread: uploads both pixel buffers and frees them.
  void putPreviewDataToTextures();

  // ---- Derived data (derived_brush_data.cpp) ----
  // Creates the falloff icon texture and the preview texture.
  void initTextures();
  // Releases the derived buffers and both textures; returns false.
  bool destructor();
  // Builds the falloff table, the falloff icon and the shader falloff, and
  // has the GPU engine upload the main brush's falloff.
  void makeCircleFade();
  // The shader falloff image and factor, when painting goes to the GPU.
  void makeCircleBufForShaders();
  // Opacity factor at distance of a small built-in round dab of dabSize.
  float circHard(float distance, float dabSize) const;
  // Seeds the random generator for a stroke and draws every control's
  // per-stroke random value.
  void calculateRandStrokeValue();
  // After a stroke: the texture list's next texture, a random texture size
  // and offset.
  void calculateRandTextureValue();
  // Sets `aftcor` from the controls of this brush and its painting partner.
  void calculateAftcor();
  // Each main-loop turn: true once the stabiliser's release delay has
  // passed (the postponed release is due then, and no longer pending).
  bool calcReleaseDelay();
  // The fixed end of the rope stabiliser's spring, in document pixels; kept
  // by the stroke engine's rope stabiliser, read by the rope's overlay.
  double springAnchor[2] = {0, 0};
  // Sets resId from relPath.
  void getWri();
  // Scales the size of the painting brush by k, kept within 1 and its limit,
  // with the partner that follows its size (brush_size_change.cpp).
  void sizeChange(float k, bool regenerate);
  // Resizing by dragging: the drag-resize tool (the stroke engine's pen
  // lifted), and each pointer move of it.
  void dragResizeStart();
  void dragResizeMove();
  // Turns bristles on and places them; nothing when they are on already.
  void changeBrmode();
  // Whether the brush stamps colour forms.
  bool isColorBrform();
  // Paints the brush's sample stroke with the stroke engine into its
  // preview texture (the flag has no effect); makeBrushPreview is the same.
  void makeBrushPreviewBlack(bool flag);
  void makeBrushPreview();
  void loadDefaultBrush();
  // Writes the factory copy into the category's "Default/" folder (not for
  // partners, folders and separators).
  void SaveDefaultBrush();
  // Deletes the four files, the factory copy and the partner's files.
  void deleteBrushFiles();

  // ---- Bristles (bristles.cpp) ----
  // Places the bristles of the CPU dab (or the GPU one when the GPU draws
  // bristles); nothing when bristles are off.
  void genVors();
  void genVorsShad();
  // With bristles and the dirty flag on, makes the dirt colour the average
  // paint of the bristles and returns the dirty flag; false otherwise.
  bool dirtyForBristle();
  // The same averaging without the two flags; false when there are no bristles.
  bool dirtyForBristleAverage();
};

// The falloff table: entry i is the opacity at distance sqrt(i) / 200 of the
// radius, for i up to kFalloffLast.
constexpr int kFalloffLast = 40000;
constexpr int kFalloffAllocated = 40100;
void makeFalloffTable(const _graphminibase& curve, float* table);
// The 64 x 64 RGBA falloff icon: white, alpha the falloff (the table when
// the hardness curve is on, else the built-in edge at the brush's hardness).
void makeFalloffIcon(const _brushsettings& b, const float* table, uint8_t* rgba);
// The 256 x 256 shader falloff; returns its factor, 1.1 / the mean.
float makeShaderFalloff(const _graphminibase& curve, uint16_t* image);
// The brush angle in radians for the current pen state.
float getBrushAngle();

// Preview picture sizes.
constexpr int kPreviewWidth = 256, kPreviewHeight = 64;
constexpr int kIconSide = 64;
