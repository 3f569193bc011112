// The six dock columns at the screen edges: 0..2 on the left counted from the
// edge inwards, 3..5 on the right likewise.
#pragma once
#include <cstdint>

#include "foundation/types.h"

constexpr int kMargSlots = 20;  // windows one column can hold

class _marg {
 public:
  // Field order is the stored record's (140 bytes); workspace files keep it raw.
  float x = 0, y = 0;
  float w = 200;
  float h = 0;
  int32_t ids[kMargSlots];
  int32_t count = 0;
  _rgbaf fillColor{};
  uint8_t reserved[16] = {};
  int32_t number = 0;
  int32_t shine = -3;  // insertion mark: -3 none, -2 a new column, else the entry

  _marg();
  void placeWndsSmart(int keep);
  void placeWnds() { if (!isEmpty()) placeWndsSmart(-1); }
  void placeWndsSmart_brushGroupOpen(int section);
  void resize();
  void position();  // recomputes x, y, h from the number and the neighbours
  void draw();
  void drawShines();
  int findWndBiId(int id) const;
  bool isEmpty() const { return count <= 0; }
  float getWndHeight(int id) const;
  static bool isWndScroller(int id);
  // Docks window id at entry pos (count appends); refuses (false, nothing
  // changed) when the column is full, the window is docked already or the
  // id is not a window.
  bool insertWnd(int id, int pos);
  // Takes window id out of the column; false when it was not in it.
  bool removeWnd(int id);
  // Repairs a record read from a layout file so that every later use stays in
  // bounds: the count into 0..20, unknown or repeated ids dropped, the number
  // into 0..5. Returns false when something had to be repaired.
  bool sanitize(int expectedNumber);

 private:
  int stack();  // stacks the windows from the top; returns the stack height
};
static_assert(sizeof(_marg) == 140, "the stored column record is 140 bytes");

// The screen height the columns may use.
int margWindowHeight();
