// The paper texture of a document, repeated over the canvas: blended under
// the layers when the background is filled, over the finished image when
// it is saved, and sampled by brush dabs. And the document-tab preview.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _doctex {
 public:
  int32_t docIndex = -100;      // the document it belongs to; -100 none
  uint32_t glTexture = 0;       // the scaled texture for the canvas renderer's over pass
  uint8_t enabled = 0;
  uint8_t* brushData = nullptr; // width x height grey bytes toned for the current brush
  uint8_t* paperData = nullptr; // width x height x the texture's channel count
  int32_t textureIndex = 0;     // into the texture library
  int32_t width = 0, height = 0;
  int32_t size = 512;           // the scaled texture's longer side
  _property sizeValue{512, 512, 0, 4096};
  _property contrast{100, 100, 0, 200};
  _property brightness{100, 100, 0, 200};
  _property offsetX{0, 0, 0, 1}, offsetY{0, 0, 0, 1};  // fractions of width and height
  _property overOpacity{1, 1, 0, 1};
  _property underOpacity{1, 1, 0, 1};
  uint8_t invert = 0;
  int32_t offsetXPx = 0, offsetYPx = 0;  // the offsets in pixels
  uint8_t mirrored = 0;         // every second repetition is flipped
  uint8_t overOn = 0;
  uint8_t underOn = 1;
  int32_t overBlend = 12;
  int32_t underBlend = 3;

  _doctex() = default;
  ~_doctex() { destroy(); }
  _doctex(const _doctex&) = delete;
  _doctex& operator=(const _doctex&) = delete;

  // The defaults for document `index`; releases nothing and keeps paperData.
  void init(int index);
  // Deletes the GL texture and frees both buffers.
  void destroy();
  // Scales the chosen library texture to longer side `size` into paperData
  // and glTexture, rebuilds the underlayer when the under pass is on, then
  // the brush bytes. Main thread, GL context current.
  void makeData(int size);
  void makeDataBrush(int size);
  // Weakens a dab value by the paper at canvas (x, y) with the current
  // brush's paper mode and strength.
  void calculate(int x, int y, float& value) const;
  // Blends the under (or over) pass into [x1, x2) x [y1, y2) of a
  // full-canvas buffer of the document.
  // Whether addOverlayLayer changes any pixel: under (or over) on, with a texture.
  bool overlays(bool under) const;
  void addOverlayLayer(uint8_t* buffer, int x1, int y1, int x2, int y2, bool under);
  static void addOverlayLayer_coreTHREAD(int k);
  bool compare(const _doctex* other) const;
  void doEnable();
  void doDisable();
  // Restores the paper-texture window's settings from a copy saved when it
  // opened, rebuilding or switching the texture as the difference asks.
  void cancelDocprop(const _doctex* saved);

  // The texel (u, v) that canvas (x, y) shows, with the offsets, the
  // repetition and its mirroring; width and height must be positive.
  void texel(int x, int y, int* u, int* v) const;
  // Bytes per texel of paperData: the library texture's channel count.
  int channels() const;

 private:
  bool chooseTexture(int size);
};

// The small picture of a document shown in the document tabs.
// Set by the program: draws the canvas of the current document under the
// projection the caller set, as the window shows it.
inline void (*previewCanvasHook)() = nullptr;

class _docmenuprev {
 public:
  uint32_t glTexture = 0;
  int32_t docIndex = 0;
  int32_t width = 0, height = 0;

  ~_docmenuprev() { destroy(); }
  void destroy();
  void deleteTexture() { destroy(); }
  // Renders the current document into a picture fitted into size x size.
  void makeTexture(float size);
};
