// The drawing-script recorder and player `_script` (global `script`): while
// recording, every recordable command appends a typed action after it acted;
// playback replays one action per main-loop turn onto the current document,
// also onto a canvas of another size, and the position follows the
// document's undo and redo.
//
// Files: script_record.cpp (state machine, stroke action), script_brush.cpp
// (brush actions), script_state.cpp (colour, aids, view flip, clone, quick
// mask), script_layers.cpp (layer, hierarchy and document-settings actions),
// script_play.cpp (playback, undo and redo), script_file.cpp (script files),
// script_texts.cpp (the panel's action texts), script_select.cpp (selection
// and fill actions), script_colour.cpp (the colour-correction action).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aids/guides.h"
#include "aids/mirror.h"
#include "brush/brush.h"
#include "foundation/types.h"
#include "script/script_ops.h"

struct _docset;

// An integer pair of an action (fill-while-drawing marks).
struct _vec2i {
  int32_t x = 0, y = 0;
};

// One recorded action; a new entry holds zeros and empty lists.
struct _action {
  int32_t type = 0;       // a `_actiontype`
  int32_t subtype = 0;    // the type's sub-operation or small value
  int32_t slot = 0;       // brush slot: stroke and brush-parameter actions
  float penValue = 0;     // stroke: the tablet's per-stroke word
  int32_t seed = 0;       // stroke: its random seed
  float texScaleRand = 0; // stroke: texture scale drawn for it; not kept in files
  int32_t texOffX = 0;    // stroke: random texture offsets
  int32_t texOffY = 0;
  uint8_t step = 0;       // 1: the action made a step in the document's history
  int32_t bristleSeed = 0;
  float texScale = 0;
  int32_t segCount = 0;
  std::vector<int32_t> segments;
  std::vector<_point> points;
  std::vector<int32_t> ivals;
  std::vector<float> fvals;
  std::vector<_vec2i> pairs;
  std::vector<double> dvals;
  std::wstring text;      // `kLayerOpRename`: the new name
};

// A corrected position of a stroke point.
struct _acttmpstr {
  double x = 0, y = 0;
  uint8_t set = 0;
};

// One stacking position of the hierarchy snapshot.
struct _scriptLayersHir {
  int32_t parent = -1;    // arrange of the containing folder, -1 top level
  uint8_t mask = 0;
  uint8_t clipping = 0;
  uint8_t visible = 1;
  uint8_t folder = 0;
  uint8_t flagA = 0;
  uint8_t textLayer = 0;
  float opacity = 1;
  int32_t blend = 0;
  uint8_t maskLink = 1;
  uint8_t lock = 0;
  uint8_t preserveOpacity = 0;
  std::wstring name;
  uint8_t open = 1;
};

// Bounds that every replayed value is checked against.
namespace scriptlimits {
constexpr int kMaxLayers = 299;          // layers a made canvas may hold
constexpr int kMaxSegments = 1000;       // the engine's segment list
constexpr int kMaxCanvasSide = 30000;
constexpr int kBlendModes = 27;
constexpr int kControls = 30;
constexpr int kMaxStops = 20;
}  // namespace scriptlimits

class _script {
 public:
  std::vector<_scriptLayersHir> hirs;
  std::vector<std::unique_ptr<_docset>> docsets;
  std::vector<int32_t> links;
  bool stopAtReset = false;
  std::wstring fileName;
  bool saved = false;
  int32_t pos = 0;
  int32_t count = 0;
  int32_t mode = 1;  // 0 playing, 1 idle, 3 recording
  float playTime = 0;
  std::vector<_action> actions;
  _property position{0, 0, 0, 1};
  _property speed{1, 1, 0, 1};
  int32_t slot = -1;
  float recWidth = 0;
  float recHeight = 0;
  bool fitCanvas = true;
  bool fitBrush = true;
  bool stopRequest = false;
  bool restoreStroke = true;
  bool present = false;
  bool restoreAtEnd = false;
  bool makeCanvas = false;
  bool areaPicked = false;
  uint8_t lastFlip = 0;
  int32_t curPoint = 0;
  std::vector<_acttmpstr> tmpPoints;
  std::vector<_vec2i> fillMarks;
  std::vector<int32_t> brushes;
  std::vector<_brush> sbrushes;
  std::vector<_brush> refBrushes;
  std::vector<_brush> savedBrushes;
  // Per slot: playback replaced the library brush and keeps the user's copy
  // in savedBrushes; only these slots are given back.
  std::vector<uint8_t> savedTaken;
  _guides guides;
  int32_t guidesMode = -1;
  _mirror mirror;
  // A brush new to the script, and its partner, as the stroke being recorded
  // found them at its press (index -1: none kept). The stroke is written
  // when it ends, and by then it has changed the brush: a colour-mixing
  // brush holds the paint it picked up on its way.
  struct _brushatpress {
    int32_t index = -1;
    _brushsettings settings;
  };
  _brushatpress atPress[2];
  std::vector<int32_t> iargs = std::vector<int32_t>(10, 0);
  std::vector<float> fargs = std::vector<float>(10, 0.0f);

  _script();
  ~_script();
  _script(const _script&) = delete;
  _script& operator=(const _script&) = delete;

  // ---- Recording (script_record.cpp) ----
  void init();
  // True while recording, after telling the user; the caller then does nothing.
  bool deny();
  void addRecord(int type);
  void startRecord();
  // Ends a recording: the script is present and rewound.
  void stopRecord();
  void removeCtrlzed();
  void addRecord_Stroke();
  void addTmpStroke();
  void colorAfterCtrlz();
  // At the press of every brush stroke while recording: keeps the brush and
  // its partner as they start the stroke when the script has no copy of
  // them yet, so that a replay starts the stroke with the same paint.
  void keepBrushesAtPress();
  // The seed the stroke being replayed was recorded with.
  int32_t strokeSeedToReplay() const;

  // ---- Brush actions (script_brush.cpp) ----
  void addRecord_BrushChange();
  void addRecord_changeBrushParam(int number, float oldValue, float newValue);
  int compareBrushParams();
  int compareCtrls();
  void addRecord_resetBrushToStart();
  void play_BrushChange();
  void play_changeBrushParam();
  void play_resetBrushToStart();

  // ---- Colour, aids, view flip, clone, quick mask (script_state.cpp) ----
  void addRecord_setMainColor();
  void addRecord_pickAreaColor();
  void addRecord_changeGuidesParam();
  void addRecord_changeMirParam();
  void addRecord_reverse();
  void addRecord_clone();
  void addRecord_qmask();
  void play_setMainColor();
  void play_pickAreaColor();
  void play_changeGuidesParam();
  void play_changeMirParam();
  void play_reverse();
  void play_clone();
  void play_qmask();

  // ---- Layers, hierarchy, document settings (script_layers.cpp) ----
  void addRecord_layerOperation();
  void play_layerOperation();
  void layerMoveCorrect(int x0, int y0);
  void addRecord_hir();
  void play_hir();
  void addRecord_docset();
  void play_docset();
  void createCanvas();

  // ---- Playback, undo and redo (script_play.cpp) ----
  void play();
  void play_Stroke();
  // Gives back the library brushes that playback replaced.
  void restoreBrushesAtEnd();
  void changeParamWhilePlay(int param);
  void undo();
  void redo();
  void subundo();
  void subredo();
  bool canStepBack() const;
  // The panel's step button: one action, then playback stops.
  void playStep();

  // ---- Script files (script_file.cpp) ----
  // Writes the script through a temporary file; false (with a message) when
  // it could not be written.
  bool save(const std::wstring& path);
  // Asks for a name (".cvnscript" added when missing) and saves; `saved`
  // only when the file was written.
  bool saveAs();
  // Reads a script file (an empty path asks for one). The current script is
  // replaced only by a file read whole; a damaged file, an unknown version
  // or a file that cannot be opened is reported and changes nothing.
  bool load(const std::wstring& path);
  // A library brush for slot s, whose brush the library does not have.
  void replaceByOverBrush(int s);

  // ---- The panel's texts (script_texts.cpp) ----
  std::wstring getActionText(int index) const;

  // ---- Selections and fills (script_select.cpp) ----
  void addRecord_selectOperation();
  void addRecord_fillOperation();
  void play_selectOperation();
  void play_fillOperation();
  // A confirmed transform or quick move, scaled by rw and rh.
  void playTransform(const _action& a, float rw, float rh);

  // ---- Colour correction (script_colour.cpp) ----
  void addRecord_colorcorrection();
  // Appends a curve's record to the list of the action at `pos` from *at.
  void graphminibaseToParamf(const _graphminibase* g, int* at);
  // Reads a curve's record of the action at `pos` from *at; false when the
  // list does not hold it.
  bool graphminibaseFromParamf(_graphminibase* g, int* at) const;
  // Sets colour correction's state from a correction action; false (and
  // nothing changed) when the action's list is damaged.
  bool applyColorcorrection(const _action& a) const;
  void play_colorcorrection();

 private:
  // The action at `pos`, growing the list to hold it.
  _action& slotAt(int index);
  // Writes a fresh action of `type` at `pos` (grown as needed) and returns it.
  _action& fresh(int type, uint8_t step);
  // Advances past an action written by a writer that moves the position itself.
  void advance();
  void followPosition();
  // Canvas-size ratios of a replay (1 without fitting or a recorded size).
  float widthRatio() const;
  float heightRatio() const;
  bool fitting() const;
  void writeBundle(_action& a) const;
  // Restores the document's layer selection from the values from index `from`;
  // false when the record is broken.
  bool readBundle(const _action& a, size_t from) const;
  void playLayerOperation(_action& a);
  bool validSlot(int s) const { return s >= 0 && s < int(brushes.size()) && s < int(sbrushes.size()) &&
                                       s < int(refBrushes.size()) && s < int(savedBrushes.size()); }
  bool libraryIndex(int s, int& index) const;
  _brush startingCopy(int index) const;
  void ensureSavedFlags();
};
