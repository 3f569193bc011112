// The text of a text layer: lines of styled letters, the anchor point, the
// rotation and the rotated frame. The layer's pixels are a rasterised copy of
// this model, redrawn after every change (text_raster.cpp); the layout that
// every hit test, drawing and rasterising pass uses is text_layout.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/types.h"

// The unrotated block of a text, canvas pixels: (x1, y1) to (x2, y2).
struct _textrect {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One letter with its style.
struct _msubstr {
  float size = 0;        // points
  _rgbaf color;          // 0..1
  std::wstring family;
  std::wstring style;
  std::wstring text;     // the letter; layout and drawing use its first character
  int32_t fontId = 0;    // entry of the text tool's font cache; 0 until rebound
};

// One line of the block.
struct _mstrings {
  std::vector<_msubstr> runs;
  int32_t align = 0;     // 0 left, 1 centre, 2 right
  // The look of the line while it has no letters.
  float size = 0;
  std::wstring family;
  std::wstring style;
  _rgbaf color;

  // ---- Line metrics (text_layout.cpp), on the fonts the runs are bound to ----
  float getLength() const;
  float getMaxAscender() const;
  float getMaxDescender() const;
  float getHeight() const;
  float getEmptyAscender() const;
  float getEmptyDescender() const;
  float getEmptyHeight() const;
  float getMaxFontsize() const;
};

class _mtext {
 public:
  std::vector<_mstrings> lines;
  int32_t layerIndex = 0;     // slot of the layer holding the text
  int32_t selAnchorLine = 0, selEndLine = 0, selAnchorPos = 0, selEndPos = 0;
  int32_t posX = 0, posY = 0;  // anchor: alignment point, baseline of the first line
  int32_t caretLine = 0, caretPos = 0;
  int32_t layoutOffX = -1, layoutOffY = -1;  // the layer's grid offset when last placed
  float blinkTime = 0;
  bool caretShown = true;
  bool editing = false;
  float caretX = 0, caretY = 0;
  double angle = 0;           // radians; positive turns clockwise on the canvas
  _vec2d corners[4];          // top-left, top-right, bottom-right, bottom-left
  bool nameKept = false;      // the user named the layer; confirming keeps the name
  bool fontMissing = false;   // some run or line names a font that is not installed
  // The document's free transform holds this text's frame; its layer's tiles
  // are empty until the transform ends. Not kept in files.
  bool transforming = false;

  // Empties the text and its edit state; angle, corners, layout offsets,
  // fontMissing and layerIndex stay.
  void init();

  // ---- Layout (text_layout.cpp) ----
  float getMaxLeft() const;
  float getMaxRight() const;
  float calcAddx(int line) const;
  float getSSxpos(int line, int n) const;
  float getSSypos(int line) const;
  float getAllTextWidth() const;
  float getBlockHeight() const;
  // Recomputes `corners`; returns the unrotated block grown by 1.
  _textrect getAllTextRect();
  // Left pad and extra width that glyph overhangs need when rasterising.
  std::pair<int32_t, int32_t> checkAllTextPads() const;
  void calcAngle(float* dx, float* dy, float* w, float* h);
  // Follows the layer's grid offset (offX, offY) when it moved since the
  // text was placed. The overload without arguments reads the layer of the
  // current document.
  void correctPpx(int64_t offX, int64_t offY);
  void correctPpx();
  void checkFontNeNayden();
  std::wstring getTextWstringForLayerName() const;
  // Whether the text's own layer in the current document is a text layer.
  bool isTextLayer() const;

  // ---- Editing (text_edit.cpp); positions are canvas pixels ----
  void startNewText(int x, int y);
  void confirm();
  void onEsc();
  // `kMsgKeyDown` a key press (the keys held are read from the key state);
  // `kMsgMove`, `kMsgLeftDown` and `kMsgLeftUp` at canvas (x, y).
  void getMessage(unsigned msg, float x = 0, float y = 0);
  void onTextClick(float x, float y, bool force);
  void makeSelection(float x, float y);
  void onChangeCursorPos();
  void onInputText(wchar_t ch);
  void addLetter(wchar_t ch);
  void onEnter();
  void deleteSelection(bool rasterise);
  void onChangeAlign(bool withUndo);
  void onChangeFontSize();
  void onChangeFontStyle();
  void onChangeColor();
  void onChangeAllText(int kind, bool withUndo);
  void onChangeForSelection(int kind);
  bool isSelectSame() const;
  bool selectionEmpty() const;
  // The selection with its start first: (ls, ps) to (le, pe).
  void orderedSelection(int& ls, int& ps, int& le, int& pe) const;

  // ---- Display (text_display.cpp) ----
  // Whether canvas (x, y) lies inside the frame, or inside it grown by pad.
  bool isMouseInPrect(float x, float y) const;
  bool isMouseInPrect_pad(float x, float y, float pad) const;
  // The caret blink, `seconds` since the last turn.
  void calculateTimer(double seconds);
  // The caret's segment from its ascender to its descender; stores its
  // baseline point in caretX, caretY. False while no caret shows.
  bool caretSegment(_vec2d& from, _vec2d& to);
  // The selection's highlight, one frame per line (corners in `corners` order).
  struct _quad {
    _vec2d p[4];
  };
  std::vector<_quad> selectionQuads();

  // ---- Rasterising (text_raster.cpp) ----
  // Redraws the text into its layer of the current document.
  void renderTextToLayer();

  // ---- Transform (text_transform.cpp) ----
  // The frame was dragged from `start` to `live` (corners in `corners`
  // order): turn, scale and place the text to follow, then rasterise.
  void confirmTransform(const _vec2d start[4], const _vec2d live[4]);
  // A free transform was asked for: true when it was handled here (refused,
  // or started as a transform of this text).
  bool isSingleDclText_forCut();
  // The document's free transform of this text was confirmed: one undo
  // step, the text rasterised where the frame went, the transform ended.
  void confirmTransform();
  // The transform was cancelled: the text shows where it was.
  void cancelTransform();
  // The image was resized: new size over old size per axis.
  void confirmTransform_forImageResize(float factorX, float factorY);
  void confirmTransform_forImageResize(float factor) { confirmTransform_forImageResize(factor, factor); }
};

// The longest prefix of s, read as UTF-8 code units, before its n-th lead unit.
std::wstring utf8Wsubstr(const std::wstring& s, int n);
