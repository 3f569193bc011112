// Layer pixels in the native format: the run-length row coding shared by
// the preview, the tiles and the paper texture; the tile record; and layers
// carried as one PNG or as a colour and an alpha JPEG.
//
// Contents: run-length coding | tiles | PNG layer data | JPG layer data
#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "files/cvd_format.h"
#include "files/files_globals.h"
#include "files/image_files.h"
#include "foundation/background_save.h"
#include "foundation/lab_tables.h"
#include "foundation/worker_pool.h"
#include "stb_image.h"

using namespace tilegrid;

// ---- Run-length coding -------------------------------------------------------------

int _cvd::packRle(const uint8_t* source, std::vector<uint8_t>& out, int rows, int width,
                  bool literalRuns) {
  if (rows <= 0 || width <= 0) {
    out.clear();
    return 0;
  }
  // Worst case: every byte its own two-byte packet.
  out.resize(size_t(rows) * 2 + size_t(rows) * size_t(width) * 2);
  uint8_t* lengths = out.data();
  uint8_t* o = out.data() + size_t(rows) * 2;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* row = source + size_t(r) * size_t(width);
    const uint8_t* start = o;
    // The pending literal: litCount bytes from row[litFrom], at most 128.
    int litFrom = 0, litCount = 0;
    const auto flushLiteral = [&] {
      if (litCount == 0) return;
      *o++ = uint8_t(litCount - 1);
      std::memcpy(o, row + litFrom, size_t(litCount));
      o += litCount;
      litCount = 0;
    };
    int x = 0;
    while (x < width) {
      const uint8_t v = row[x];
      int n = 1;
      while (x + n < width && n < 127 && row[x + n] == v) ++n;
      // A pair inside a literal costs the same two bytes there and saves the
      // next literal's header; a single byte always joins the literal.
      if (!literalRuns || n >= 3 || (n == 2 && litCount == 0)) {
        flushLiteral();
        *o++ = uint8_t(int8_t(1 - n));  // a single byte: a literal of one
        *o++ = v;
      } else {
        for (int k = 0; k < n; ++k) {
          if (litCount == 128) flushLiteral();
          if (litCount == 0) litFrom = x + k;
          ++litCount;
        }
      }
      x += n;
    }
    flushLiteral();
    const size_t len = size_t(o - start);
    // A row length is an unsigned 16-bit word: rows of noise wider than
    // about 65,000 bytes (32,767 without literal runs) cannot be stored.
    if (len > 0xFFFF) {
      out.clear();
      return -1;
    }
    lengths[r * 2] = uint8_t(len >> 8);
    lengths[r * 2 + 1] = uint8_t(len);
  }
  out.resize(size_t(o - out.data()));
  return int(out.size());
}

int _cvd::unpackRle(const uint8_t* source, int sourceBytes, uint8_t* destination, int rows, int width,
                    int64_t* written) {
  if (written) *written = 0;
  if (rows <= 0 || width <= 0) return 0;
  const int64_t head = int64_t(rows) * 2;
  if (head > sourceBytes) return -1;
  int64_t total = head;
  for (int r = 0; r < rows; ++r) total += (source[r * 2] << 8) | source[r * 2 + 1];
  if (total > sourceBytes) return -1;

  // Each row decodes from its own bytes into its own width: a run is cut at
  // the end of its row, and a row whose packets do not come to exactly its
  // width, or that has bytes left after them, makes the whole block damaged.
  const uint8_t* s = source + head;
  int64_t produced = 0;
  bool rowsWhole = true;
  for (int r = 0; r < rows; ++r) {
    const int len = (source[r * 2] << 8) | source[r * 2 + 1];
    const uint8_t* const sEnd = s + len;
    uint8_t* const row = destination + int64_t(r) * int64_t(width);
    int64_t o = 0;
    while (s < sEnd && o < width) {
      const int h = *s++;
      if (h < 128) {
        // h + 1 literal bytes, cut at the end of the row's bytes and of the row.
        const int64_t n = std::min<int64_t>({h + 1, sEnd - s, width - o});
        if (n < h + 1) rowsWhole = false;
        std::memcpy(row + o, s, size_t(n));
        s += n;
        o += n;
      } else if (h > 128) {
        if (s >= sEnd) break;
        const int64_t n = std::min<int64_t>(257 - h, width - o);
        if (n < 257 - h) rowsWhole = false;
        std::memset(row + o, *s++, size_t(n));
        o += n;
      }
    }
    if (o != width || s != sEnd) rowsWhole = false;
    produced += o;
    s = sEnd;
  }
  if (written) *written = produced;
  return rowsWhole ? int(total) : -1;
}

// ---- Tiles ---------------------------------------------------------------------------

const uint8_t* _cvd::tileAt(int slot, int index) const {
  if (inBackground) return mthr.saver.tileForWriter(slot, index);
  return doc[docIndex].layers[slot].tiles[index].pixels;
}

int _cvd::write_tileData(int slot, int index) {
  const uint8_t* t = tileAt(slot, index);
  planeBuf.resize(tileBytes);
  // Four planes of 128 rows: red, green, blue, alpha.
  for (int c = 0; c < 4; ++c) {
    uint8_t* plane = planeBuf.data() + c * tilePixels;
    for (int i = 0; i < tilePixels; ++i) plane[i] = t[i * 4 + c];
  }
  const int size = packRle(planeBuf.data(), codedBuf, 4 * tileSize, tileSize, true);
  if (size < 0) return writeOk = false, 0;
  putInt(size);
  put(codedBuf.data(), size_t(size));
  return 4 + size;
}

bool _cvd::read_tileData(int64_t end, std::unique_ptr<uint8_t[]>& tile) {
  int32_t size = 0;
  if (!getInt(size, end)) return false;
  // A tile codes to at most 512 rows of 256 bytes and their lengths.
  constexpr int32_t maxCoded = 4 * tileSize * 2 + 4 * tileSize * tileSize * 2;
  if (size <= 0 || size > maxCoded || size > end - pos)
    return fail(L"a tile's data size does not fit its record");
  codedBuf.resize(size_t(size));
  if (!get(codedBuf.data(), size, end)) return false;
  // No clearing first: a block that decodes whole has written every byte,
  // and any other is refused.
  planeBuf.resize(tileBytes);
  int64_t written = 0;
  const int stated = unpackRle(codedBuf.data(), size, planeBuf.data(), 4 * tileSize, tileSize, &written);
  if (stated != size || written != tileBytes)
    return fail(L"a tile's decoded size differs from its stated size");
  tile.reset(new uint8_t[tileBytes]);
  uint8_t* t = tile.get();
  const uint8_t* red = planeBuf.data();
  const uint8_t* green = red + tilePixels;
  const uint8_t* blue = green + tilePixels;
  const uint8_t* alpha = blue + tilePixels;
  for (int i = 0; i < tilePixels; ++i) {
    t[i * 4] = red[i];
    t[i * 4 + 1] = green[i];
    t[i * 4 + 2] = blue[i];
    t[i * 4 + 3] = alpha[i];
  }
  return true;
}

// ---- PNG and JPG layer data ------------------------------------------------------------------

namespace {

// The layer's tile box as a picture: tiles side by side, missing ones 0.
bool layerPicture(const _cvd& c, int slot, int& x0, int& y0, int& w, int& h, std::vector<uint8_t>& out) {
  const _tilebox& b = doc[c.docIndex].layers[slot].minmaxtile;
  if (b.empty()) return false;
  x0 = std::clamp(b.minX, 0, gridTiles - 1);
  y0 = std::clamp(b.minY, 0, gridTiles - 1);
  const int x1 = std::clamp(b.maxX, x0, gridTiles - 1), y1 = std::clamp(b.maxY, y0, gridTiles - 1);
  w = (x1 - x0 + 1) * tileSize;
  h = (y1 - y0 + 1) * tileSize;
  out.assign(size_t(w) * size_t(h) * 4, 0);
  for (int ty = y0; ty <= y1; ++ty)
    for (int tx = x0; tx <= x1; ++tx) {
      const uint8_t* t = c.tileAt(slot, tx + (ty << gridShift));
      if (!t) continue;
      for (int row = 0; row < tileSize; ++row)
        std::memcpy(&out[(size_t((ty - y0) * tileSize + row) * size_t(w) + size_t((tx - x0) * tileSize)) * 4],
                    t + row * tileSize * 4, tileSize * 4);
    }
  return true;
}

// The stated box of a PNG or JPG layer record, checked against the grid.
bool boxFits(int x0, int y0, int w, int h) {
  return x0 >= 0 && y0 >= 0 && w > 0 && h > 0 && w % tileSize == 0 && h % tileSize == 0 &&
         x0 + w / tileSize <= gridTiles && y0 + h / tileSize <= gridTiles &&
         size_t(w) * size_t(h) <= kMaxPicturePixels;
}

// Cuts an R, G, B, A picture of the box into tiles, dropping transparent ones.
void pictureToTiles(const uint8_t* rgba, int x0, int y0, int w, int h, _cvdlayer& layer) {
  for (int ty = 0; ty < h / tileSize; ++ty)
    for (int tx = 0; tx < w / tileSize; ++tx) {
      std::unique_ptr<uint8_t[]> t(new uint8_t[tileBytes]);
      bool any = false;
      for (int row = 0; row < tileSize; ++row) {
        const uint8_t* src = rgba + (size_t(ty * tileSize + row) * size_t(w) + size_t(tx * tileSize)) * 4;
        std::memcpy(t.get() + row * tileSize * 4, src, tileSize * 4);
        for (int i = 3; i < tileSize * 4 && !any; i += 4) any = src[i] != 0;
      }
      if (any) layer.tiles.emplace_back((x0 + tx) + ((y0 + ty) << gridShift), std::move(t));
    }
}

}  // namespace

int _cvd::write_bufferAsPng(const uint8_t* pixels, int w, int h, int channels) {
  std::vector<uint8_t> png;
  if (!pngEncode(pixels, w, h, channels, png)) return writeOk = false, 0;
  putInt(w);
  putInt(h);
  putInt(channels);
  putInt(int32_t(png.size()));
  put(png.data(), png.size());
  return 16 + int(png.size());
}

int _cvd::write_layerData_Png(int slot) {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<uint8_t> pic;
  if (!layerPicture(*this, slot, x0, y0, w, h, pic)) return 0;
  putInt(x0);
  putInt(y0);
  return 8 + write_bufferAsPng(pic.data(), w, h, 4);
}

bool _cvd::read_layerData_Png(int64_t end, _cvdlayer& layer) {
  int32_t x0 = 0, y0 = 0, w = 0, h = 0, channels = 0, size = 0;
  if (!getInt(x0, end) || !getInt(y0, end) || !getInt(w, end) || !getInt(h, end) ||
      !getInt(channels, end) || !getInt(size, end))
    return false;
  if (!boxFits(x0, y0, w, h) || channels != 4) return fail(L"a layer picture lies outside the tile grid");
  if (size <= 0 || size > end - pos) return fail(L"a layer picture's size does not fit its record");
  codedBuf.resize(size_t(size));
  if (!get(codedBuf.data(), size, end)) return false;
  int pw = 0, ph = 0, pn = 0;
  if (!stbi_info_from_memory(codedBuf.data(), size, &pw, &ph, &pn) || pw != w || ph != h)
    return fail(L"a layer picture's decoded size differs from its stated size");
  uint8_t* rgba = stbi_load_from_memory(codedBuf.data(), size, &pw, &ph, &pn, 4);
  if (!rgba) return fail(L"a layer picture cannot be decoded");
  pictureToTiles(rgba, x0, y0, w, h, layer);
  stbi_image_free(rgba);
  return true;
}

int _cvd::write_layerData_Jpg(int slot) {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<uint8_t> pic;
  if (!layerPicture(*this, slot, x0, y0, w, h, pic)) return 0;
  const bool toRgb = doc[docIndex].isColorModeLAB() && !cvdCompress.jpgKeepLab;
  if (toRgb)
    for (size_t i = 0; i < pic.size(); i += 4) _mlab::LAB2RGB_table(&pic[i]);
  std::vector<uint8_t> colour, alpha;
  if (!jpegEncode(pic.data(), w, h, 3, 4, cvdCompress.layerJpgQuality, colour) ||
      !jpegEncode(pic.data() + 3, w, h, 1, 4, cvdCompress.layerJpgQuality, alpha))
    return writeOk = false, 0;
  for (int32_t v : {x0, y0, w, h, 4, cvdCompress.layerJpgQuality, cvdCompress.jpgKeepLab}) putInt(v);
  putInt(int32_t(colour.size()));
  put(colour.data(), colour.size());
  putInt(int32_t(alpha.size()));
  put(alpha.data(), alpha.size());
  return 36 + int(colour.size() + alpha.size());
}

bool _cvd::read_layerData_Jpg(int64_t end, _cvdlayer& layer) {
  int32_t x0 = 0, y0 = 0, w = 0, h = 0, channels = 0, quality = 0, keepLab = -1, size = 0;
  if (!getInt(x0, end) || !getInt(y0, end) || !getInt(w, end) || !getInt(h, end) ||
      !getInt(channels, end) || !getInt(quality, end) || !getInt(keepLab, end))
    return false;
  if (!boxFits(x0, y0, w, h)) return fail(L"a layer picture lies outside the tile grid");
  std::vector<uint8_t> colour, alpha;
  for (int part = 0; part < 2; ++part) {
    if (!getInt(size, end)) return false;
    if (size <= 0 || size > end - pos) return fail(L"a layer picture's size does not fit its record");
    codedBuf.resize(size_t(size));
    if (!get(codedBuf.data(), size, end)) return false;
    int pw = 0, ph = 0;
    if (!jpegDecode(codedBuf.data(), size_t(size), part == 0 ? 3 : 1, part == 0 ? colour : alpha, pw,
                    ph, kMaxPicturePixels))
      return fail(L"a layer picture cannot be decoded");
    if (pw != w || ph != h) return fail(L"a layer picture's decoded size differs from its stated size");
  }
  const bool toLab = keepLab == 0 && stage.colorMode != 0;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    std::memcpy(&rgba[i * 4], &colour[i * 3], 3);
    rgba[i * 4 + 3] = alpha[i];
    if (toLab) _mlab::RGB2LAB_table(&rgba[i * 4]);
  }
  pictureToTiles(rgba.data(), x0, y0, w, h, layer);
  return true;
}
