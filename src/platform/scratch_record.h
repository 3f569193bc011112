// The program-wide scratch record `gtemp`: working values that operations of
// different subsystems hand to each other or to their worker threads. It is
// unguarded: members are written on the main thread before the thread that
// reads them is started or signalled, and left alone while that work runs.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/types.h"

class _globtemp {
 public:
  double moveX = 0, moveY = 0;    // the current layer's grid offsets at a move's press
  uint8_t sideFl = 0;             // bipolar slider side (1 upper); refine-edge wave; lasso
  uint8_t placeImageFl = 0;       // files are being placed into the document as layers
  int32_t operation = 0;          // move axis lock (0 y, 1 x, 2 undecided); 23454 holds
                                  // back the lasso's automatic action during a replay
  std::wstring path;              // the file the background save writes
  uint8_t* buf1 = nullptr;        // image resize source; the flattened under-layer target
  uint8_t* buf2 = nullptr;        // image resize target
  uint8_t flag = 0;
  uint8_t reopenFl = 0;           // the next image load replaces the current document
  _rectd lassoRect{-1, 0, 0, 0};  // x1 -1: none
  uint8_t flag2 = 0;
  uint8_t greyViewFl = 0;         // the canvas, navigator and reference draw in grey
  uint8_t quietFl = 0;            // no progress box (mixing pad, workspace saving)
};
