// The crop tool: a frame drawn on the canvas, edited with eight handles or
// moved, then confirmed: the canvas becomes the frame. Without
// `deleteOutside` the crop is a canvas resize and every pixel outside
// survives in the tiles; with it the pixels outside are deleted from every
// plain layer and mask, as one undo step (`kUndoCrop`). A frame may reach
// beyond the canvas, which then grows on that side.
//
// The interface feeds it canvas points; the drawing of the frame and the
// pointer roles live with the program's tool handling.
#pragma once
#include <cstdint>

class _DOCUMENT;
class _ctrlzbuf;

// Pointer roles while a frame is active (the global `tool`).
constexpr int kCropToolMove = 66;
constexpr int kCropToolHandle = 65;

class _crop {
 public:
  float x1 = 0, y1 = 0;  // the first corner, where the drag started
  float x2 = 0, y2 = 0;  // the opposite corner; not normalised
  bool active = false;   // a finished frame is shown and can be edited
  bool dragging = false; // a new frame is being drawn
  bool deleteOutside = false;

  // The tool is chosen: with an active selection its bounds become the
  // active frame at once. False when a recording script refuses the tool.
  bool onToolChoose(_DOCUMENT& d);
  // Left press at canvas point (x, y): starts a new frame unless one is
  // active or being drawn, or a script records.
  void startSelect(float x, float y);
  // While a new frame is drawn: its second corner follows the pointer,
  // square with Shift, clamped to the canvas.
  void dragTo(const _DOCUMENT& d, float x, float y, bool shift);
  // Left release: a drawn frame becomes active.
  void endSelect();

  // The role a pointer at canvas point (x, y) takes over an active frame:
  // kCropToolMove, or kCropToolHandle with the handle (0..3 corners from
  // (x1, y1) clockwise, 4..7 edge middles y1, x2, y2, x1) and its cursor.
  struct _hover {
    int tool = kCropToolMove;
    int handle = -1;
    int cursor = 8;
  };
  _hover hover(float x, float y, float halfSize, bool mirrored) const;
  // A drag step d of the role: moves the frame or the handle's edges; with
  // Shift a corner handle keeps the frame square.
  void drag(int tool, int handle, float dx, float dy, bool shift);

  // Confirms: crops to the normalised frame; a frame under 32 pixels on a
  // side is dropped. True when the canvas changed.
  bool makeCrop(_DOCUMENT& d);
  void cancel() { active = dragging = false; }

  // The frame normalised and truncated: left, top, right, bottom.
  void normalised(int& left, int& top, int& right, int& bottom) const;
};

extern _crop crop;

// The interface text of the options bar's check button for `deleteOutside`.
constexpr int kCropDeleteOutsideText = 849;

// The largest canvas side a crop may make.
int cropSizeLimit();
// The restorer of `kUndoCrop`.
void restoreCropWithDelete(_DOCUMENT& d, const _ctrlzbuf& b, bool back);
