// A PSD file as a document. The whole layer list is planned first (dividers
// dropped, folders given their members, a mask layer above every masked
// layer) and checked against the document's slots and the tile grid; only a
// file that passes changes a document.
//
// Contents: names | planning | building the document | entry points
#include <glib.h>

#include <algorithm>
#include <new>
#include <cstring>
#include <vector>

#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/new_document.h"
#include "document/tile_grid.h"
#include "files/psd.h"
#include "files/psd_document.h"
#include "foundation/background_save.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/progress_box.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

using namespace tilegrid;

namespace {

// Where a record's pixels may lie: the grid holds 10240 pixels left of and
// above the canvas origin and 55296 right of and below it.
constexpr int64_t kGridBefore = gridMargin;
constexpr int64_t kGridAfter = int64_t(gridPixels) - gridMargin;

// One layer of the document to be built.
struct Planned {
  int record = 0;        // index into the file's layers
  bool isMask = false;   // the mask of the layer planned before it
  int parentRecord = -1; // the record of the containing folder
};

bool isDivider(const psdlib::Layer& l) {
  if (l.isSection) return l.folderType == psdlib::kDivider;
  return l.name.find("</Layer group>") != std::string::npos || l.name.find("</Layer set>") != std::string::npos;
}

bool rectOnGrid(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return left >= -kGridBefore && top >= -kGridBefore && right <= kGridAfter && bottom <= kGridAfter;
}

// Grid placement of a rectangle's first tile: the first tile column and the
// pixel offset of the rectangle inside it.
void placement(int32_t at, int& firstTile, int& inTile) {
  if (at > 0) {
    firstTile = gridMargin / tileSize + at / tileSize;
    inTile = at % tileSize;
  } else {
    firstTile = gridMargin / tileSize;
    inTile = at;
  }
}

// Reasons of the import itself, beside the reader's codes.
enum : int { kTooManyLayers = 100, kOffTheGrid = 101, kNoLayers = 102 };

// What the artist reads when a file is refused: the two colour messages
// of old, otherwise "Error opening file" and the reason.
std::wstring message(int code) {
  if (code == psdlib::kBadColorMode) return L"Can not load file. Wrong Color Mode";
  if (code == psdlib::kBadDepth) return L"Can not load file. Wrong Color Depth. Corvendale support only 8bit per channel";
  const wchar_t* why = L"the file is damaged";
  switch (code) {
    case psdlib::kCannotOpen: why = L"the file cannot be opened"; break;
    case psdlib::kShortRead: why = L"the file cannot be read whole"; break;
    case psdlib::kBadSignature: why = L"the file is not a PSD file of version 1"; break;
    case psdlib::kNoBlendSignature: why = L"a layer record is damaged"; break;
    case psdlib::kBadCompression: why = L"the file uses a compression other than raw and RLE (such as ZIP)"; break;
    case psdlib::kTruncated: why = L"the file is truncated"; break;
    case psdlib::kTooLarge: why = L"the picture is larger than the canvas limit"; break;
    case kTooManyLayers: why = L"too many layers for one document"; break;
    case kOffTheGrid: why = L"a layer lies too far outside the canvas"; break;
    case kNoLayers: why = L"the file holds no layers"; break;
    default: break;
  }
  return std::wstring(L"Error opening file: ") + why;
}

// Plans the document's layers; a reason when the file needs more slots than
// a document has or puts pixels outside the grid.
int plan(const psdlib::Psd& p, std::vector<Planned>& out, std::vector<int>& slotOfRecord) {
  const int n = int(p.layers.size());
  std::vector<int> parent(size_t(n), -1);
  for (int k = 0; k < n; ++k) {
    if (!isDivider(p.layers[size_t(k)])) continue;
    int depth = 1;
    for (int j = k + 1; j < n; ++j) {
      const psdlib::Layer& l = p.layers[size_t(j)];
      if (isDivider(l)) ++depth;
      else if (l.isSection) --depth;
      if (depth == 0) {
        for (int m = k + 1; m < j; ++m) parent[size_t(m)] = j;
        break;
      }
    }
  }
  slotOfRecord.assign(size_t(n), -1);
  for (int k = 0; k < n; ++k) {
    const psdlib::Layer& l = p.layers[size_t(k)];
    if (isDivider(l)) continue;
    if (!l.isSection && !l.imageData.empty() &&
        !rectOnGrid(l.left, l.top, int64_t(l.left) + l.width(), int64_t(l.top) + l.height()))
      return kOffTheGrid;
    slotOfRecord[size_t(k)] = int(out.size());
    out.push_back(Planned{k, false, parent[size_t(k)]});
    if (l.hasMask) {
      if (!rectOnGrid(l.maskLeft, l.maskTop, l.maskRight, l.maskBottom)) return kOffTheGrid;
      out.push_back(Planned{k, true, parent[size_t(k)]});
    }
    if (int(out.size()) > kLayerSlots - 1) return kTooManyLayers;
  }
  return out.empty() ? int(kNoLayers) : int(psdlib::kOk);
}

// The record's pixels into a fresh layer, tile by tile; wholly transparent
// tiles stay unallocated.
void putPixels(const psdlib::Layer& r, _layer& l) {
  int column = 0, row = 0, ox = 0, oy = 0;
  placement(r.left, column, ox);
  placement(r.top, row, oy);
  l.offsetX = gridMargin - ox;
  l.offsetY = gridMargin - oy;
  const int w = r.width(), h = r.height();
  if (r.imageData.size() < size_t(w) * size_t(h) * 4) return;
  for (int ty = 0; ty * tileSize < h; ++ty)
    for (int tx = 0; tx * tileSize < w; ++tx) {
      const int x0 = tx * tileSize, y0 = ty * tileSize;
      const int bw = std::min(tileSize, w - x0), bh = std::min(tileSize, h - y0);
      bool any = false;
      for (int y = 0; y < bh && !any; ++y) {
        const uint8_t* s = r.imageData.data() + (size_t(y0 + y) * size_t(w) + size_t(x0)) * 4;
        for (int x = 0; x < bw; ++x)
          if (s[size_t(x) * 4]) {
            any = true;
            break;
          }
      }
      if (!any) continue;
      uint8_t* t = l.tileForWrite(column + tx, row + ty);
      for (int y = 0; y < bh; ++y) {
        const uint8_t* s = r.imageData.data() + (size_t(y0 + y) * size_t(w) + size_t(x0)) * 4;
        uint8_t* o = t + size_t(y) * tileSize * 4;
        for (int x = 0; x < bw; ++x, s += 4, o += 4) {
          if (!s[0]) continue;
          o[0] = s[1];
          o[1] = s[2];
          o[2] = s[3];
          o[3] = s[0];
        }
      }
    }
}

void putMask(const psdlib::Layer& r, _layer& l) {
  const uint8_t flags = r.maskFlags;
  l.isMask = 1;
  l.maskLinked = (flags & 1) ? 0 : 1;
  l.visible = (flags & 2) ? 0 : 1;
  l.maskBlack = ((flags & 4) == 0 && r.maskDefaultColor != 0) ? 0 : 1;
  const std::vector<uint8_t>* plane = nullptr;
  for (const psdlib::ChannelInfo& c : r.channelInfos)
    if (c.id == -2) plane = &c.data;
  const int w = r.maskRight - r.maskLeft, h = r.maskBottom - r.maskTop;
  if (!plane || w <= 0 || h <= 0 || plane->size() < size_t(w) * size_t(h)) return;
  int column = 0, row = 0, ox = 0, oy = 0;
  placement(r.maskLeft, column, ox);
  placement(r.maskTop, row, oy);
  l.offsetX = gridMargin - ox;
  l.offsetY = gridMargin - oy;
  for (int ty = 0; ty * tileSize < h; ++ty)
    for (int tx = 0; tx * tileSize < w; ++tx) {
      const int x0 = tx * tileSize, y0 = ty * tileSize;
      const int bw = std::min(tileSize, w - x0), bh = std::min(tileSize, h - y0);
      uint8_t* t = l.tileForWrite(column + tx, row + ty);
      for (int y = 0; y < bh; ++y) {
        const uint8_t* s = plane->data() + size_t(y0 + y) * size_t(w) + size_t(x0);
        uint8_t* o = t + size_t(y) * tileSize * 4;
        for (int x = 0; x < bw; ++x, o += 4) o[0] = o[1] = o[2] = s[x], o[3] = 255;
      }
    }
}

// The colour mode of Lab files.
constexpr int32_t kLabMode = 9;

// A Lab file's colours as RGB, through the LAB tables: the layers' pixels
// (alpha first) and the merged image (alpha last). Masks are grey values
// and stay.
void labToRgb(psdlib::Psd& p) {
  for (psdlib::Layer& l : p.layers)
    for (size_t i = 0; i + 3 < l.imageData.size(); i += 4) {
      uint8_t* s = l.imageData.data() + i;
      uint8_t px[4] = {s[1], s[2], s[3], s[0]};
      _mlab::LAB2RGB_table(px);
      s[1] = px[0], s[2] = px[1], s[3] = px[2];
    }
  for (size_t i = 0; i + 3 < p.mergedImage.size(); i += 4) _mlab::LAB2RGB_table(p.mergedImage.data() + i);
}

// A Lab file is converted when the LAB tables exist; without them its
// channels cannot be read as colours.
int convertColourMode(psdlib::Psd& p) {
  if (p.colorMode != kLabMode) return psdlib::kOk;
  if (!_mlab::haveTables()) return psdlib::kBadColorMode;
  labToRgb(p);
  return psdlib::kOk;
}

}  // namespace

// ---- Names ------------------------------------------------------------------------------

std::wstring psdNameToWide(const std::string& stored) {
  std::string name = stored.substr(0, stored.find('\0'));
  std::wstring out;
  if (g_utf8_validate(name.data(), gssize(name.size()), nullptr)) {
    glong count = 0;
    gunichar* u = g_utf8_to_ucs4_fast(name.data(), glong(name.size()), &count);
    if (u) {
      out.assign(reinterpret_cast<const wchar_t*>(u), size_t(count));
      g_free(u);
      return out;
    }
  }
  for (unsigned char c : name) out.push_back(wchar_t(c));
  return out;
}

// ---- Entry points -----------------------------------------------------------------------

void getDpiFromPsd() {
  _trail trail("getDpiFromPsd");
  if (!doc || !doc[cd].isOpen()) return;
  _DOCUMENT& d = doc[cd];
  if (d.psdResourcesLen <= 1 || !d.psdResources) return;
  psdlib::walkResources(d.psdResources, size_t(d.psdResourcesLen), [&](int id, size_t at, size_t size) {
    if (id != 0x03ED || size != 16) return true;
    const int dpi = (d.psdResources[at] << 8) | d.psdResources[at + 1];
    if (dpi > 0) d.dpi = dpi;
    return false;
  });
}

int loadPsdFormatOnlyImageResource(const std::wstring& path) {
  _trail trail("loadPsdFormatOnlyImageResource");
  psdlib::Psd p;
  if (!p.loadPsdOnlyImagedata(path) || !doc || !doc[cd].isOpen()) return 0;
  if (p.mergedImage.size() != size_t(p.width) * size_t(p.height) * 4) return 0;
  if (convertColourMode(p) != psdlib::kOk) {
    MessageBoxW(0, message(psdlib::kBadColorMode).c_str(), L"Error", 0);
    return 0;
  }
  _DOCUMENT& d = doc[cd];
  d.layers[d.currentLayer].loadFonNotInvert(p.width, p.height, p.mergedImage.data());
  return 1;
}

int loadPsdFormat(const std::wstring& path) {
  _trail trail("loadPsdFormat");
  mthr.saver.waitForFileSaving_withHDD();
  if (gtemp.placeImageFl) return loadPsdFormatOnlyImageResource(path);
  drawProgressBar(0, 1, 300, 100, loc ? locText(620) : L"");
  psdlib::Psd p;
  int code = psdlib::kOk;
  try {
    code = p.loadPsd(path);
  } catch (const std::bad_alloc&) {
    // Nothing is changed yet: say so and leave the documents as they are.
    mtry.addToStrLabel("loadPsd0");
    const std::wstring text = L"Error opening psd - init. See details in " + crashLogFolder();
    MessageBoxW(0, text.c_str(), L"Error", 0);
    gtemp.reopenFl = 0;
    return 0;
  }
  if (code == psdlib::kOk) code = convertColourMode(p);
  std::vector<Planned> planned;
  std::vector<int> slotOfRecord;
  if (code == psdlib::kOk) code = plan(p, planned, slotOfRecord);
  if (code != psdlib::kOk || !doc) {
    gtemp.reopenFl = 0;
    MessageBoxW(0, message(code).c_str(), L"Error", 0);
    return 0;
  }
  mtry.addToStrLabel("1");

  // The document: the current one when it is this file, untouched or to be
  // replaced; otherwise a new one.
  _DOCUMENT& old = doc[cd];
  const bool reuse = !old.isOpen() || old.path == path || old.modified == 1 || gtemp.reopenFl;
  gtemp.reopenFl = 0;
  if (reuse) {
    old.docIndex = cd;
    old.newCanvas(p.width, p.height, L"load");
    if (!old.isOpen()) {
      MessageBoxW(0, L"Error opening file", L"Error", 0);
      return 0;
    }
  } else if (newDoc(p.width, p.height, L"load") < 0) {
    MessageBoxW(0, L"Too many documents. Please close some", L"Warning", 0);
    return 0;
  }
  mtry.addToStrLabel("3");
  _DOCUMENT& d = doc[cd];
  if (!p.resources.empty()) {
    delete[] d.psdResources;
    d.psdResources = new uint8_t[p.resources.size()];
    std::memcpy(d.psdResources, p.resources.data(), p.resources.size());
    d.psdResourcesLen = int32_t(p.resources.size());
    getDpiFromPsd();
  }
  if (!p.colorModeData.empty()) {
    delete[] d.psdExtra;
    d.psdExtra = new uint8_t[p.colorModeData.size()];
    std::memcpy(d.psdExtra, p.colorModeData.data(), p.colorModeData.size());
    d.psdExtraLen = int32_t(p.colorModeData.size());
  }

  const int count = int(planned.size());
  for (int j = 1; j < count; ++j) {
    d.layers[j].arrange = j;
    d.layers[j].init(p.width, p.height, j);
  }
  d.layersCount = count;
  for (int j = 0; j < count; ++j) {
    const Planned& pl = planned[size_t(j)];
    const psdlib::Layer& r = p.layers[size_t(pl.record)];
    _layer& l = d.layers[j];
    drawProgressBar(j, count, 300, 100, loc ? locText(620) : L"");
    mtry.addToStrInt("lay_i", pl.record, true);
    l.parent = pl.parentRecord >= 0 ? slotOfRecord[size_t(pl.parentRecord)] : kNoParent;
    if (pl.isMask) {
      l.name = L"Mask";
      putMask(r, l);
      continue;
    }
    l.name = psdNameToWide(r.name);
    l.isFolder = r.isSection ? 1 : 0;
    l.open = r.folderType == psdlib::kOpenFolder ? 1 : 0;
    if (!l.isFolder) putPixels(r, l);
    l.opacity = float(r.opacity) / 255.0f;
    l.visible = (r.flags & 2) ? 0 : 1;
    l.preserveopacity = (r.flags & 1) ? 1 : 0;
    l.blendmode = psdBlendMode(r.blendModeKey, l.blendmode);
    l.clipping = r.clipping ? 1 : 0;
  }
  mtry.addToStrLabel("6");
  const int target = p.targetLayer >= 1 && p.targetLayer < int(slotOfRecord.size())
                         ? slotOfRecord[size_t(p.targetLayer)]
                         : -1;
  d.currentLayer = target > 0 ? target : 0;
  d.refLayer = d.currentLayer;
  d.bundle.slots.assign(1, d.currentLayer);
  d.path = path;
  const size_t slash = path.find_last_of(L"/\\");
  d.name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  d.modified = 0;

  d.fillUnderlayerByBgc();
  d.remakeUnderlayerInstant();
  for (int a = 0; a < d.layersCount; ++a) {
    _layer& l = d.layers[d.findId(a)];
    l.calculateMinmaxtileAll();
    l.calculateOpt();
    l.optSetFullBox();
    l.makePreviewTexture(false);
  }
  d.refresh();
  return 1;
}
