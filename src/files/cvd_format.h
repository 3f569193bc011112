// The native document file ".cvd": a header, an image section with a
// flattened preview, a resource section with the document's settings and a
// layer section with every layer's properties, text and tiles.
//
// Every section and record is an int32 tag, an int32 length and that many
// bytes (little-endian). The writer streams the file in one pass into a
// temporary file beside the target, patching each length by seeking back,
// and renames it over the target only after a complete, checked write. The
// reader checks every count, size and offset against the file and the
// document model and reads the whole file into a staging copy first: a file
// that fails a check is refused with a message and changes nothing.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aids/kaleidoscope.h"
#include "aids/ruler_states.h"
#include "foundation/types.h"
#include "text/mtext.h"

namespace cvdtag {
constexpr int32_t magic = 100202;
constexpr int32_t version = 243;
constexpr int32_t imageSection = 80701, resourceSection = 40302, layerSection = 90106;
// Resource records.
constexpr int32_t layerCount = 1000, currentLayers = 1009, colourMode = 1010, resolution = 1011,
                  rulerStates = 1012, paperSettings = 1016, paperRle = 1017, paperPng = 1018,
                  paperJpg = 1019, statistics = 1020, kaleidoscope = 1021;
// Layer property records, then the pixel records.
constexpr int32_t layerName = 1010, layerMask = 1011, layerFlags = 1012, layerFolder = 1013,
                  maskEmpty = 10112, layerText = 1014;
constexpr int32_t pixelsRle = 1020, pixelsPng = 1021, pixelsJpg = 1022;
// Text records.
constexpr int32_t textBlock = 10500, textLine = 10501, textRun = 10502;
}  // namespace cvdtag

// The writer's coding choice, set once at start-up.
struct _cvdCompress {
  int32_t layerMode = 0;          // 0 run-length tiles and a preview, 1 PNG layers, 2 JPG layers
  int32_t texturePng = 0;         // 1: the paper texture also as PNG
  int32_t layerJpgQuality = 90;
  int32_t textureJpgQuality = 95;
  int32_t jpgKeepLab = 0;         // 0: Lab colours are converted to RGB for JPEG coding
};

// One layer as read from a file, before it replaces a document's layer.
struct _cvdlayer {
  std::wstring name;
  int32_t x = 0, y = 0;            // position minus the canvas origin
  float opacity = 1;
  uint8_t isMask = 0, clipping = 0, preserve = 0, visible = 1, maskLinked = 1, locked = 0;
  int32_t blend = 0;
  _rgba label{180, 180, 180, 255};
  uint8_t isFolder = 0, open = 1;
  int32_t parent = -1;             // stack position of the containing folder
  uint8_t maskBlack = 0;
  uint8_t isText = 0;
  _mtext text;
  std::vector<std::pair<int32_t, std::unique_ptr<uint8_t[]>>> tiles;  // index, 65,536 bytes
  _cvdlayer() = default;
};

// The paper texture named or carried by a document file.
struct _cvdtexture {
  int32_t tag = 0;                 // the record that carried it; 0 none
  uint8_t on = 0;
  std::wstring folder, name;
  int32_t fileLength = 0;
  int32_t width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;     // grey, or R, G, B interleaved; empty when not carried
};

// Everything a file holds, checked and decoded, before it changes a document.
struct _cvdstage {
  int32_t count = 0, current = 0, reference = 0;
  int32_t colorMode = 0, bgMode = 0;
  _rgba bgColor{255, 255, 255, 255};
  int32_t dpi = 72;
  bool haveRulers = false;
  uint8_t rulerOn = 0, mirrorOn = 0;
  int32_t guidesMode = -1;
  _rulerstates rulers;
  bool havePaper = false;
  float paperSize = 512, contrast = 0, brightness = 0, overOpacity = 1, underOpacity = 1;
  uint8_t invert = 0, mirrored = 0, overOn = 0, underOn = 1;
  float offsetX = 0, offsetY = 0;
  int32_t overBlend = 12, underBlend = 3;
  _cvdtexture texture;
  bool haveStats = false;
  int32_t openings = 1, strokes = 0, days = 1, month = 0, day = 1;
  double activeTime = 0, openTime = 0;
  bool haveKalei = false;
  _kalei kalei;
  std::vector<_cvdlayer> layers;
};

class _cvd {
 public:
  const std::wstring* path = nullptr;
  FILE* file = nullptr;
  int64_t pos = 0;                 // running byte position
  int32_t docIndex = 0;
  int32_t inBackground = 0;
  uint8_t onlyImage = 0;
  int32_t fileTileSize = 128;
  int32_t fileGridSize = 512;
  int32_t version = 0;
  std::vector<uint8_t> preview;    // R, G, B, 255 per pixel, read with onlyImage
  int32_t width = 0, height = 0;

  // ---- Writing (cvd_format.cpp) ----
  // Writes document index to path through a temporary file; true when the
  // file is complete and in place. A failure shows "Can not write file "
  // and the path, except on the background thread, whose controller reports.
  bool saveFile(const std::wstring& target, int index);
  bool writeImageSection();
  bool writeResourceSection();
  bool writeLayersSection();

  // ---- Reading (cvd_format.cpp) ----
  // Reads a whole file into document index (a new document when it is not
  // the one to reuse) and finishes it; with onlyImage set reads only the
  // header and preview. 1 success, 0 failure with a message shown.
  int loadFile(const std::wstring& source, int index);
  // As loadFile without the finishing steps (the mixing pad).
  int loadFileSimple(const std::wstring& source, int index);
  int readHeaderSection();
  int readImageSection();
  int readResourceSection();
  int readLayersSection();

  // ---- Pixel coding (cvd_tiles.cpp) ----
  // Codes rows x width bytes; out is resized to the coded length. Runs of
  // equal bytes are repeat packets; with literalRuns the bytes between them
  // go as literal packets of up to 128, else each as a packet of its own
  // (two bytes a byte, as PSD files are written). Returns the coded length,
  // or -1 when a row codes to more than 65,535 bytes.
  static int packRle(const uint8_t* source, std::vector<uint8_t>& out, int rows, int width,
                     bool literalRuns = false);
  // Decodes a block of sourceBytes coded bytes into rows x width bytes, each
  // row from its own coded bytes. Runs are cut at the end of their row.
  // Returns the bytes the block states (2 x rows + the row lengths), or -1
  // when that is more than sourceBytes or a row's packets do not decode to
  // exactly width bytes.
  // written, when given, receives the bytes the packets produced: rows x
  // width for a well-formed block.
  static int unpackRle(const uint8_t* source, int sourceBytes, uint8_t* destination, int rows,
                       int width, int64_t* written = nullptr);
  int write_tileData(int slot, int index);
  // The tile the writer stores for slot and grid index: on the background
  // thread the save's snapshot of the current layer, else the live tile.
  const uint8_t* tileAt(int slot, int index) const;
  bool read_tileData(int64_t end, std::unique_ptr<uint8_t[]>& tile);
  int write_layerData_Png(int slot);
  bool read_layerData_Png(int64_t end, _cvdlayer& layer);
  int write_layerData_Jpg(int slot);
  bool read_layerData_Jpg(int64_t end, _cvdlayer& layer);
  int write_bufferAsPng(const uint8_t* pixels, int w, int h, int channels);

  // ---- Resource and text records (cvd_records.cpp) ----
  int write_Rstates();
  bool read_Rstates(int64_t end);
  int write_CanvasTexture();
  bool read_CanvasTexture(int64_t end);
  int write_CanvasTextureDATA(int32_t tag);
  bool read_CanvasTextureDATA(int32_t tag, int64_t end);
  void write_docStats();
  bool read_docStats(int64_t end);
  void write_kalei();
  bool read_kalei(int64_t end);
  int write_layerText(int slot);
  bool read_layerText(int64_t end, _cvdlayer& layer);
  void convertOldMasks();
  // The paper texture of the staged file: finds or imports it into the
  // texture library and chooses it. False with error set when the texture
  // cannot be imported; the document is then left without it.
  bool applyTexture();

  // ---- Low-level records (cvd_format.cpp) ----
  bool put(const void* data, size_t bytes);
  bool putInt(int32_t v) { return put(&v, 4); }
  bool putFloat(float v) { return put(&v, 4); }
  bool putDouble(double v) { return put(&v, 8); }
  bool putByte(uint8_t v) { return put(&v, 1); }
  bool putWstring(const std::wstring& text);
  // Starts a record: tag and a length placeholder; returns where the
  // placeholder is. endRecord patches it with the bytes written since.
  int64_t beginRecord(int32_t tag);
  bool endRecord(int64_t lengthAt);
  bool patchLength(int64_t lengthAt);

  // Reads bytes that must end at or before end; false (error set) past it.
  bool get(void* data, int32_t bytes, int64_t end);
  bool getInt(int32_t& v, int64_t end) { return get(&v, 4, end); }
  bool getFloat(float& v, int64_t end) { return get(&v, 4, end); }
  bool getDouble(double& v, int64_t end) { return get(&v, 8, end); }
  bool getByte(uint8_t& v, int64_t end) { return get(&v, 1, end); }
  bool getWstring(std::wstring& text, int64_t end);
  // A record head inside [pos, end): tag and a length that fits; the
  // record's end is returned in recordEnd.
  bool getRecord(int32_t& tag, int64_t& recordEnd, int64_t end);
  bool seekTo(int64_t at);
  bool fail(const std::wstring& message);

  bool writeOk = true;        // every byte written so far reached the file
  int64_t fileSize = 0;       // of the file being read
  std::wstring error;         // the first fault met while reading or writing
  _cvdstage stage;            // what the reader has checked so far
  std::vector<uint8_t> planeBuf, codedBuf;  // one tile or picture at a time

 private:
  bool writeLayerEntry(int slot);
  bool readLayerEntry(int64_t end, _cvdlayer& layer);
  int readFile(const std::wstring& source, int index, bool finish);
  bool commit(int index);
};

// ---- Entry points ----
// Saves the current document on the main thread; true when written.
bool saveCvdFormat(const std::wstring& path);
// Opens a file into the current document slot or a new document; 1 success.
int loadCvdFormat(const std::wstring& path);
// Writes a file's preview into the current layer of the current document.
int loadCvdFormatOnlyImageResource(const std::wstring& path);

// A texture folder or name that a file may create under "Brush/Textures/":
// one non-empty path component, not "." or "..", without separators or
// control characters.
bool cvdSafeName(const std::wstring& part);
