// One layer slot of a document: a sparse grid of 128 x 128 RGBA tiles, each
// allocated on the first write that touches it, so that memory follows the
// painted area and a layer moves by changing one offset.
#pragma once
#include <cstdint>
#include <string>

#include "document/tile_grid.h"
#include "foundation/types.h"
#include "text/mtext.h"

class _tilepool;

// One grid cell. A null tile of a plain layer reads as transparent, of a mask
// as the mask background.
struct _layertile {
  uint8_t full = 0;            // the tile exists and every alpha byte is 255
  uint8_t* pixels = nullptr;   // tilegrid::tileBytes bytes R, G, B, A, row by row
};

// Tile columns and rows that may hold tiles; minX > maxX means empty. It may
// be larger than needed: writes grow it before they know whether they
// allocate, and freeing a tile does not shrink it.
struct _tilebox {
  int32_t minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
  bool empty() const { return minX > maxX || minY > maxY; }
};

class _layer {
 public:
  uint8_t maskBlack = 0;             // mask background is black (hides) instead of white
  uint8_t isText = 0;                // editable text layer
  _mtext text;
  _rectd layerpixelsRect{-33333, -1, -1, -1};  // cached content rectangle; x1 -33333: none
  uint8_t layerpixelsRectValid = 0;
  int32_t layerpixelsRectOffX = -3333, layerpixelsRectOffY = -3333;
  uint8_t maskLinked = 1;            // a mask moves and is selected with its owner
  uint8_t* liftedPixels = nullptr;   // canvas-sized pixels lifted by the free transform
  uint8_t locked = 0;
  _rectd* optRects = nullptr;        // opaque-tile rectangles in canvas pixels
  int32_t optCount = 0;
  uint8_t optDisabled = 0;           // the current compositing pass must not use optRects
  uint32_t canvasWidth = 0, canvasHeight = 0;
  int64_t offsetX = tilegrid::gridMargin, offsetY = tilegrid::gridMargin;  // grid pixel of canvas (0, 0)
  float opacity = 1.0f;
  _layertile* tiles = nullptr;       // tilegrid::gridSlots cells, slot = column + (row << gridShift);
                                     // from std::calloc, freed with std::free
  _tilebox minmaxtile;
  uint8_t isMask = 0;                // mask of the layer directly below
  uint8_t preserveopacity = 0;
  std::wstring name;
  int32_t id = 0;                    // equals the slot
  int32_t arrange = -2;              // stack position; -1 deleted, -2 never used
  int32_t state = 0;                 // 0 live or never used, 1 deleted and held for undo, 2 freed
  uint8_t visible = 1;
  uint8_t isFolder = 0;
  int32_t parent = -1;               // slot of the directly containing folder
  uint8_t open = 1;
  int32_t blendmode = 0;             // 0..26
  _rgba labelColor{0, 0, 0, 0};
  uint32_t previewTexture = 0;       // GL name of the 128 x 128 thumbnail
  uint8_t clipping = 0;
  _tilepool* tilePool = nullptr;     // the document's free tiles; null: new and delete[]

  _layer() = default;
  ~_layer();
  // The slot owns its tiles; a copy would free them twice.
  _layer(const _layer&) = delete;
  _layer& operator=(const _layer&) = delete;

  // ---- Tiles (layer_tiles.cpp) ----
  // Makes the slot a fresh plain layer. Frees no tiles and leaves `arrange`:
  // the caller frees a reused slot's tiles and sets `arrange` first.
  void init(int width, int height, int id);
  void calculateMinmaxtile(int column, int row);
  void calculateMinmaxtileAll();
  void calculateOpt();
  void deleteTileIfEmpty(int slot);
  void optSetFull(int slot);
  void fillEmptyNULLMaskTile(int slot);
  // The tile at (column, row) for writing: allocated (zero for a plain
  // layer, the background for a mask) when null; the box grows to it.
  uint8_t* tileForWrite(int column, int row);
  // Frees every allocated tile and empties the tile box; the table stays.
  void freeTiles();
  // Recomputes `full` for every slot inside the tile box.
  void optSetFullBox();

  // ---- Whole buffers (layer_pixels.cpp) ----
  // Source buffers are row-major, 4 bytes per pixel, `width` pixels a row.
  // Parts of a write that would leave the tile grid are clipped.
  void loadFon(int width, int height, const uint8_t* src);              // B, G, R, A at (0, 0)
  void loadFonXY(int x, int y, int width, int height, const uint8_t* src);  // B, G, R, A
  void loadFonNotInvert(int width, int height, const uint8_t* src);     // R, G, B, A at (0, 0)
  void insertBufToMaskXY(int x, int y, int width, int height, const uint8_t* src);
  // The content as a new R, G, B, A buffer of its bounds (delete[] by the
  // caller); the outputs stay untouched when there is no content.
  void getImageFromLayer(int* width, int* height, uint8_t** buffer);
  _rectd getLayerpixelsRect();
  _rectd getLayerpixelsRect_Mask();

  // ---- Thumbnail (layer_thumbnail.cpp) ----
  void initPreviewTexture();
  // Remakes the thumbnail; with tellEngine the painting engine also takes a
  // fresh copy of the current layer (callers that upload it themselves, or
  // only redraw thumbnails, say false).
  void makePreviewTexture(bool tellEngine = true);

  // ---- CPU dabs into the current document's stroke buffer (src/stroke/) ----
  // Called on the current layer of doc[cd] with the brush's current values
  // set for the dab; a, the colour's alpha, is 0..1 and r, g, b 0..255.
  void putCircle(float x, float y, float r, float g, float b, float a);           // round_dab.cpp
  void putbrForm(float x, float y, float size, float r, float g, float b, float a);  // form_dab.cpp
  void putCircleVors2(float x, float y, float r, float g, float b, float a);      // bristle_dab.cpp
  // Colour pick-up before a round or form dab (colour_mixing.cpp): the
  // returning forms give the dab colour r, g, b (0..255) and a (0..1); the
  // blur forms fill the stroke engine's blur grid instead.
  _rgbaf blendSaiCircle(float x, float y);
  _rgbaf blendSai(float x, float y, int size);
  void blendSaiCircleBlur(float x, float y);
  void blendSaiBlur(float x, float y, int size);
  _rgbaf afterBlend(float sumR, float sumG, float sumB, float sumA, float total, float count);
};
