// A document as a PSD file: its layers bottom first, folders as layer groups
// (a divider record below the members, the group record above them), mask
// layers as the layer masks of the layers below them, a coloured background
// as a layer of its own, the composite as the merged image, and the
// resolution and current layer in the image resources.
//
// Contents: blend keys | image resources | building the file | entry points
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/paper_texture.h"
#include "document/solo_layer.h"
#include "document/tile_grid.h"
#include "files/autosave.h"
#include "files/background_save.h"
#include "files/psd.h"
#include "files/psd_document.h"
#include "foundation/background_save.h"
#include "foundation/colours.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/progress_box.h"
#include "platform/message_boxes.h"

using namespace tilegrid;

namespace {

// The index is the blend mode number: psdBlendKey reads the table forwards and psdBlendMode
// searches it backwards, so the order must not change. Keys are four characters long and the
// padding space counts, as in "mul ".
constexpr const char* kBlendKeys[27] = {"norm", "diss", "dark", "mul ", "idiv", "lbrn", "dkCl",
                                        "lite", "scrn", "div ", "lddg", "lgCl", "over", "sLit",
                                        "hLit", "vLit", "lLit", "pLit", "hMix", "diff", "smud",
                                        "fsub", "fdiv", "hue ", "sat ", "colr", "lum "};
// The importer's isDivider looks for this text in records that carry no section data, so the two
// must stay in step.
constexpr const char* kDividerName = "</Layer group>";

// High byte first, as the file stores numbers; bits above the low 16 are dropped. 300 gives 0x01,
// 0x2C.
void put16(uint8_t* p, int v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

// The layer slot at every stack position (kNoLayer where there is none).
std::vector<int> slotsByArrange(const _DOCUMENT& d) {
  std::vector<int> out(size_t(std::max(0, d.layersCount)), kNoLayer);
  for (int s = 0; s < kLayerSlots; ++s) {
    // Slots that are not in state 0 or whose position is out of range are passed over. If two
    // slots claim one position, the higher slot wins.
    const int a = d.layers[s].arrange;
    if (a >= 0 && a < d.layersCount && d.layers[s].state == 0) out[size_t(a)] = s;
  }
  return out;
}

// Whether the paper texture gives a layer of its own in the pass.
bool texturePass(const _DOCUMENT& d, bool under) {
  // canvasTexture and getSubFoldsNum share this test, so the target index counts the under texture
  // exactly when its record is written.
  const _doctex& t = d.paperTexture;
  return t.enabled && (under ? t.underOn : t.overOn) && t.paperData && t.width > 0 && t.height > 0;
}

// The visibility the file records: in solo view the one saved before it.
bool realVisible(const _DOCUMENT& d, int slot) {
  return _sololayer::getRealLayerVisible(d.docIndex, slot);
}

// The pixels of a tile the writer may read.
const uint8_t* tileOf(const _DOCUMENT& d, int slot, int index, bool inBackground) {
  // May be null for a tile without pixels; callers skip it and keep the value they filled the
  // plane with.
  return inBackground ? mthr.saver.tileForWriter(slot, index) : d.layers[slot].tiles[index].pixels;
}

// count pixels R, G, B, A as A, R, G, B; with opaque the A is 255.
static_assert(std::endian::native == std::endian::little, "pixels are turned as little-endian words");
// Bytes 11 22 33 44 load as 0x44332211; shifting left by 8 and bringing the top byte round gives
// 0x33221144, stored as 44 11 22 33. With opaque, the OR forces that first byte to FF. memcpy
// keeps the word access free of alignment demands.
void toArgb(const uint8_t* s, uint8_t* o, size_t count, bool opaque = false) {
  const uint32_t fill = opaque ? 0xFFu : 0u;
  for (size_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, s + i * 4, 4);
    v = (v << 8) | (v >> 24) | fill;
    std::memcpy(o + i * 4, &v, 4);
  }
}

// Holds a reference to the document, which must outlive it. pixels and mask fill a record the
// caller owns, while background and canvasTexture append a record of their own or do nothing.
class Exporter {
 public:
  Exporter(const _DOCUMENT& d, bool inBackground) : d_(d), background_(inBackground) {
    lab_ = d.isColorModeLAB();
  }

  // The record covers whole tiles of the layer's box, not the tight bounds of the paint. The
  // caller must rule out an empty box first. Box limits are inclusive, hence the +1: tiles 2 to 4
  // make 3 columns.
  void pixels(int slot, psdlib::Layer& r) {
    const _layer& l = d_.layers[slot];
    const _tilebox& box = l.minmaxtile;
    const int columns = box.maxX - box.minX + 1, rows = box.maxY - box.minY + 1;
    const int w = columns * tileSize, h = rows * tileSize;
    // Grid pixels become canvas pixels by taking off the layer's offset, the reverse of the
    // importer's placement. A box starting left of the offset gives a negative left, which is
    // valid. The product is 64-bit so that it is narrowed only after the subtraction.
    r.setOffset(int32_t(int64_t(box.minX) * tileSize - l.offsetX), int32_t(int64_t(box.minY) * tileSize - l.offsetY));
    r.setSize(w, h);
    // Zero fill makes tiles without pixels fully transparent, so the loop can simply skip them.
    r.imageData.assign(size_t(w) * size_t(h) * 4, 0);
    for (int ty = 0; ty < rows; ++ty)
      for (int tx = 0; tx < columns; ++tx) {
        // Tiles are numbered row by row, with 1 << gridShift tiles to a grid row.
        const int index = (box.minX + tx) + ((box.minY + ty) << gridShift);
        const uint8_t* t = tileOf(d_, slot, index, background_);
        if (!t) continue;
        for (int y = 0; y < tileSize; ++y) {
          uint8_t* o = r.imageData.data() + ((size_t(ty) * tileSize + size_t(y)) * size_t(w) + size_t(tx) * tileSize) * 4;
          const uint8_t* s = t + size_t(y) * tileSize * 4;
          if (!lab_) {
            toArgb(s, o, tileSize);
            continue;
          }
          for (int x = 0; x < tileSize; ++x, o += 4, s += 4) {
            // Conversion works on a copy because the table call changes its argument, and the
            // document's tile must stay Lab. Pixels with alpha 0 skip the conversion and keep
            // their stored bytes.
            uint8_t p[4] = {s[0], s[1], s[2], s[3]};
            if (p[3]) _mlab::LAB2RGB_table(p);
            o[0] = p[3];
            o[1] = p[0];
            o[2] = p[1];
            o[3] = p[2];
          }
        }
      }
  }

  // The mask layer directly above the layer at arrange, if any, as its mask.
  void mask(int arrange, const std::vector<int>& byArrange, psdlib::Layer& r) {
    r.hasMask = false;
    r.maskData.clear();
    r.maskTop = r.maskLeft = r.maskBottom = r.maskRight = 0;
    if (arrange + 1 >= int(byArrange.size())) return;
    const int m = byArrange[size_t(arrange + 1)];
    if (m == kNoLayer || !d_.layers[m].isMask) return;
    const _layer& l = d_.layers[m];
    r.hasMask = true;
    // One value serves both the area outside the mask rectangle and the tiles inside it that hold
    // no pixels, so the mask has no seam at its edge.
    const uint8_t empty = l.maskBlack ? 0 : 255;
    r.maskDefaultColor = empty;
    // Bit 0 is the inverse of linked and bit 1 the inverse of visible, as putMask reads them back.
    // A linked but hidden mask gives 2, an unlinked visible one 1.
    r.maskFlags = uint8_t((l.maskLinked ? 0 : 1) | (realVisible(d_, m) ? 0 : 2));
    const _tilebox& box = l.minmaxtile;
    // A mask without tiles is still exported: hasMask stays true, the rectangle stays zero and the
    // default colour is all it carries.
    if (box.empty()) return;
    const int columns = box.maxX - box.minX + 1, rows = box.maxY - box.minY + 1;
    const int w = columns * tileSize, h = rows * tileSize;
    r.maskLeft = int32_t(int64_t(box.minX) * tileSize - l.offsetX);
    r.maskTop = int32_t(int64_t(box.minY) * tileSize - l.offsetY);
    r.maskRight = r.maskLeft + w;
    r.maskBottom = r.maskTop + h;
    r.maskData.assign(size_t(w) * size_t(h), empty);
    for (int ty = 0; ty < rows; ++ty)
      for (int tx = 0; tx < columns; ++tx) {
        const uint8_t* t = tileOf(d_, m, (box.minX + tx) + ((box.minY + ty) << gridShift), background_);
        if (!t) continue;
        for (int y = 0; y < tileSize; ++y) {
          uint8_t* o = r.maskData.data() + (size_t(ty) * tileSize + size_t(y)) * size_t(w) + size_t(tx) * tileSize;
          const uint8_t* s = t + size_t(y) * tileSize * 4;
          // The tile holds four bytes per pixel and the mask plane one, so s advances by four for
          // each step of o.
          for (int x = 0; x < tileSize; ++x, s += 4) o[x] = uint8_t(getBufGammacor(s));
        }
      }
  }

  void background(psdlib::Psd& p) {
    if (d_.bgMode == 0) return;
    uint8_t c[4] = {0, 0, 0, 255};
    // In Lab the neutral value of the two colour channels is 128, so 0, 128, 128 is the Lab form
    // of black; zeros there would give a tint.
    if (d_.bgMode == 1 && lab_) c[1] = c[2] = 128;
    if (d_.bgMode != 1) c[0] = d_.bgColor.r, c[1] = d_.bgColor.g, c[2] = d_.bgColor.b;
    if (lab_) _mlab::LAB2RGB_table(c);
    psdlib::Layer r;
    r.setName("Background");
    r.setOffset(0, 0);
    r.setSize(p.width, p.height);
    r.imageData.resize(size_t(p.width) * size_t(p.height) * 4);
    for (size_t i = 0; i < r.imageData.size(); i += 4) {
      r.imageData[i] = 255;
      r.imageData[i + 1] = c[0];
      r.imageData[i + 2] = c[1];
      r.imageData[i + 3] = c[2];
    }
    p.layers.push_back(std::move(r));
  }

  // The paper texture of the pass as a layer of the document's size, named
  // "Canvas Texture", with the pass's blend mode and opacity.
  void canvasTexture(psdlib::Psd& p, bool under) {
    if (!texturePass(d_, under)) return;
    const _doctex& t = d_.paperTexture;
    const int ch = t.channels();
    psdlib::Layer r;
    r.setName("Canvas Texture");
    r.setOffset(0, 0);
    r.setSize(p.width, p.height);
    r.imageData.assign(size_t(p.width) * size_t(p.height) * 4, 0);
    uint8_t* o = r.imageData.data();
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x, o += 4) {
        int u = 0, v = 0;
        t.texel(x, y, &u, &v);
        const uint8_t* s = t.paperData + (size_t(u) + size_t(t.width) * size_t(v)) * size_t(ch);
        // One value is spread over three colours first, then overwritten by what the texture has.
        // A two-channel texel 200, 128 becomes 200, 200, 200 with alpha 128, written as 128, 200,
        // 200, 200.
        uint8_t c[4] = {s[0], s[0], s[0], 255};
        if (ch == 2) c[3] = s[1];
        if (ch >= 3) c[1] = s[1], c[2] = s[2];
        if (ch == 4) c[3] = s[3];
        if (lab_) {
          // Textures with one or two channels hold lightness alone; without the neutral 128 their
          // grey would be read as colour by the table.
          if (ch <= 2) c[1] = c[2] = 128;
          _mlab::LAB2RGB_table(c);
        }
        o[0] = c[3];
        o[1] = c[0];
        o[2] = c[1];
        o[3] = c[2];
      }
    const int mode = under ? t.underBlend : t.overBlend;
    // Only modes 3, 5, 12 and 13 ("mul ", "lbrn", "over", "sLit") keep their key; any other mode
    // is written as normal.
    r.setBlendModeKey(mode == 3 || mode == 5 || mode == 12 || mode == 13 ? psdBlendKey(mode) : "norm");
    const float opacity = std::clamp(under ? t.underOpacity.val : t.overOpacity.val, 0.0f, 1.0f);
    r.setOpacity(uint8_t(int(opacity * 255.0f)));
    p.layers.push_back(std::move(r));
  }

 private:
  const _DOCUMENT& d_;
  bool background_;
  bool lab_ = false;
};

// Cuts the converted name at its first zero byte, as psdNameToWide does when reading.
std::string narrowName(const std::wstring& name) {
  std::string out = dialogText(name);
  const size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}

}  // namespace

// ---- Blend keys -------------------------------------------------------------------------

const char* psdBlendKey(int mode) { return mode >= 0 && mode < 27 ? kBlendKeys[mode] : "norm"; }

const char* psdRecordBlendKey(const _layer& l) {
  // The stack composites a folder's members straight onto what lies below
  // it, whatever mode the folder itself carries: pass-through.
  return l.isFolder ? "pass" : psdBlendKey(l.blendmode);
}

int psdBlendMode(const std::string& key, int fallback) {
  // "pass" is not in the table. It maps to mode 0, so a folder written by psdRecordBlendKey comes
  // back as normal.
  if (key == "pass") return 0;
  for (int m = 0; m < 27; ++m)
    if (key == kBlendKeys[m]) return m;
  return fallback;
}

// ---- Image resources --------------------------------------------------------------------

int getSubFoldsNum(int docIndex) {
  // Predicts the record index without building the file, so it must follow the record order of
  // buildPsdFromDocument. Example: a background, layer A, its mask, then B inside a folder. B is
  // at position 2; the mask takes off 1, the folder's divider and the background add 1 each,
  // giving 3, after Background, A and the divider.
  const _DOCUMENT& d = doc[docIndex];
  int t = d.currentLayer;
  if (t < 0 || t >= kLayerSlots) return 0;
  // A mask has no record of its own, so the layer it belongs to, one position lower, stands for
  // it.
  if (d.layers[t].isMask) {
    t = d.findId(d.layers[t].arrange - 1);
    if (t == kNoLayer) return 0;
  }
  const int at = d.layers[t].arrange;
  int index = at;
  const std::vector<int> byArrange = slotsByArrange(d);
  for (int a = 0; a < at && a < int(byArrange.size()); ++a) {
    const int s = byArrange[size_t(a)];
    if (s == kNoLayer) {
      --index;
      continue;
    }
    if (d.layers[s].isFolder) ++index;
    if (d.layers[s].isMask) --index;
  }
  // A folder containing t lies above it and was not met by the loop below at, yet its divider is
  // written beneath t.
  for (int s : byArrange)
    if (s != kNoLayer && d.layers[s].isFolder && d.layerInFolder(t, s)) ++index;
  if (d.layers[t].isFolder) ++index;
  if (d.bgMode != 0) ++index;
  if (texturePass(d, true)) ++index;
  return index;
}

void createImageResources(int docIndex) {
  _DOCUMENT& d = doc[docIndex];
  const int target = getSubFoldsNum(docIndex);
  // A length of 1 means there is no block to patch; the export and getDpiFromPsd likewise use a
  // block only when its length exceeds 1.
  if (d.psdResourcesLen == 1) return;
  if (d.psdResourcesLen == 0 || !d.psdResources) {
    // Two records: 12 bytes of head and 16 of data, then 12 and 2, making 42. The resolution and
    // target fields are left zero here and filled by the walk below.
    static const uint8_t block[42] = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16, 0, 0,
                                      0,   0,   0,   1,   0,    2,    0, 0, 0, 0, 0, 1,  0, 2,
                                      '8', 'B', 'I', 'M', 0x04, 0x00, 0, 0, 0, 0, 0, 2,  0, 0};
    delete[] d.psdResources;
    d.psdResources = new uint8_t[42];
    std::memcpy(d.psdResources, block, 42);
    d.psdResourcesLen = 42;
  }
  uint8_t* b = d.psdResources;
  // Patches a new or a kept block in place, so its length never changes. The size checks keep
  // put16 inside the record's data. Returning true carries the walk on, as both records are
  // wanted.
  psdlib::walkResources(b, size_t(d.psdResourcesLen), [&](int id, size_t at, size_t size) {
    if (id == 0x03ED && size == 16) {
      put16(b + at, d.dpi);
      put16(b + at + 8, d.dpi);
    } else if (id == 0x0400 && size == 2) {
      put16(b + at, target);
    }
    return true;
  });
}

// ---- Building the file -----------------------------------------------------------------

bool buildPsdFromDocument(int docIndex, psdlib::Psd& p, bool inBackground) {
  const _DOCUMENT& d = doc[docIndex];
  p.width = d.canvas.width;
  p.height = d.canvas.height;
  p.channelCount = 3;
  p.colorMode = 3;
  // Copies the block, so createImageResources must have run before this for the resolution and
  // target to be current.
  if (d.psdResources && d.psdResourcesLen > 1) p.resources.assign(d.psdResources, d.psdResources + d.psdResourcesLen);
  if (d.psdExtra && d.psdExtraLen > 1) p.colorModeData.assign(d.psdExtra, d.psdExtra + d.psdExtraLen);

  // The composite as the merged image: byte 0 is ignored, then R, G, B.
  const size_t count = size_t(p.width) * size_t(p.height);
  if (d.renderdata) {
    p.mergedImage.resize(count * 4);
    const bool lab = d.isColorModeLAB();
    if (!lab) {
      toArgb(d.renderdata, p.mergedImage.data(), count, true);
      if (inBackground) mthr.saver.renderDataInUse.store(0);
    } else {
      // The Lab path takes a plain copy first so that the render data is released before the slow
      // conversion, which then works on the copy.
      std::copy(d.renderdata, d.renderdata + count * 4, p.mergedImage.begin());
      if (inBackground) mthr.saver.renderDataInUse.store(0);
    }
    for (size_t i = 0; lab && i < count * 4; i += 4) {
      uint8_t* px = p.mergedImage.data() + i;
      _mlab::LAB2RGB_table(px);
      // Moves the colours up one byte, last first so that none is overwritten: 10, 20, 30, a
      // becomes 255, 10, 20, 30.
      px[3] = px[2];
      px[2] = px[1];
      px[1] = px[0];
      px[0] = 255;
    }
  } else if (inBackground) {
    // The flag is cleared on this path too, so it does not stay set when there was nothing to
    // copy.
    mthr.saver.renderDataInUse.store(0);
  }

  Exporter ex(d, inBackground);
  // Append order is stacking order, bottom first: background, under texture, layers, over texture.
  // getSubFoldsNum relies on it.
  ex.background(p);
  ex.canvasTexture(p, true);
  const std::vector<int> byArrange = slotsByArrange(d);
  std::vector<uint8_t> opened(kLayerSlots, 0);
  psdlib::Layer divider;
  divider.setName(kDividerName);
  divider.setFolderType(psdlib::kDivider);
  for (int i = 0; i < int(byArrange.size()); ++i) {
    const int slot = byArrange[size_t(i)];
    if (slot == kNoLayer) {
      if (!inBackground) MessageBoxW(0, L"Error save layer", L"Error", 0);
      continue;
    }
    if (inBackground) mthr.saver.enterLayer(docIndex, slot);
    else drawProgressBar(i, int(byArrange.size()), 300, 100, loc ? locText(621) : L"");
    const _layer& l = d.layers[slot];
    if (l.isMask) continue;
    // The first member met opens every enclosing folder not yet opened. Going from inner to outer
    // is harmless because the dividers are identical copies. The step limit ends the walk if
    // parent links form a loop.
    for (int f = l.parent, steps = 0; f >= 0 && f < kLayerSlots && steps < kLayerSlots; f = d.layers[f].parent, ++steps)
      if (!opened[size_t(f)]) {
        opened[size_t(f)] = 1;
        p.layers.push_back(divider);
      }
    psdlib::Layer r;
    r.setName(narrowName(l.name));
    // Truncates rather than rounds: 0.5 gives 127.
    r.setOpacity(uint8_t(std::clamp(l.opacity, 0.0f, 1.0f) * 255.0f));
    if (l.isFolder) {
      // Only a folder with no written member reaches this unopened; its divider goes directly
      // below the group record so that the pair is complete.
      if (!opened[size_t(slot)]) {
        opened[size_t(slot)] = 1;
        p.layers.push_back(divider);
      }
      r.setFolderType(l.open ? psdlib::kOpenFolder : psdlib::kClosedFolder);
      r.setVisible(realVisible(d, slot));
      r.setBlendModeKey(psdRecordBlendKey(l));
      ex.mask(i, byArrange, r);
      p.layers.push_back(std::move(r));
      continue;
    }
    if (!l.minmaxtile.empty()) {
      ex.pixels(slot, r);
    } else {
      // A new record defaults to 100 by 100, which would not match an empty plane, so a layer
      // without tiles becomes one transparent pixel.
      r.setOffset(0, 0);
      r.setSize(1, 1);
      r.imageData.assign(4, 0);
    }
    ex.mask(i, byArrange, r);
    r.setLoocking(l.preserveopacity != 0);
    r.setVisible(realVisible(d, slot));
    r.setBlendModeKey(psdRecordBlendKey(l));
    r.clipping = l.clipping ? 1 : 0;
    p.layers.push_back(std::move(r));
  }
  ex.canvasTexture(p, false);
  return true;
}

// ---- Entry points ----------------------------------------------------------------------

bool savePsdFormat(const std::wstring& path) {
  _trail trail("savePsdFormat");
  mthr.saver.waitForFileSaving_withHDD();
  if (!doc || !doc[cd].isOpen()) return false;
  _DOCUMENT& d = doc[cd];
  drawProgressBar(0, 1, 300, 100, loc ? locText(621) : L"");
  createImageResources(cd);
  mtry.addToStrLabel("1");
  // The exporter sizes records from minmaxtile, so the boxes are brought up to date before
  // building.
  for (int s = 0; s < kLayerSlots; ++s)
    if (d.layers[s].state == 0 && d.layers[s].arrange >= 0 && d.layers[s].tiles) d.layers[s].calculateMinmaxtileAll();
  // Without render data buildPsdFromDocument would leave the merged image empty.
  if (!d.renderdata) d.makeRenderData();
  if (d.paperTexture.enabled && d.paperTexture.overOn && d.renderdata) {
    d.paperTexture.addOverlayLayer(d.renderdata, 0, 0, d.canvas.width, d.canvas.height, false);
    d.refresh();
  }
  psdlib::Psd p;
  buildPsdFromDocument(cd, p, false);
  mtry.addToStrLabel("3");
  const int result = p.savePsd(path, psdlib::kRle);
  mtry.addToStrLabel("4");
  if (result != psdlib::kOk) {
    const std::wstring text = L"Can not write file " + path;
    MessageBoxW(0, text.c_str(), L"Error", 0);
    return false;
  }
  return true;
}

// Uses the tile boxes and render data as they stand, and reports failure only through its result,
// with no message box.
bool savePsdFormat_THREAD(const std::wstring& path) {
  _savepsdthread& s = mthr.saver;
  const int index = s.docIndex.load();
  if (!doc || index < 0 || index >= kDocumentCount || !doc[index].isOpen()) {
    // The early exit must clear the flag and release the document itself, since the build that
    // normally clears the flag is not reached.
    s.renderDataInUse.store(0);
    s.releaseDocument();
    return false;
  }
  createImageResources(index);
  psdlib::Psd p;
  buildPsdFromDocument(index, p, true);
  // p now owns copies of everything it writes, so the document is released before the packing and
  // disk work.
  s.releaseDocument();
  return p.savePsd(path, psdlib::kRle) == psdlib::kOk;
}
