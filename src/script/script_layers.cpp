// Layer operations (`kActionLayer`), the layer hierarchy snapshot
// (`kActionHierarchy`), the document settings (`kActionDocSettings`) and the
// new canvas before a playback. Layers are named by their stacking position
// and found again with findId.
#include <algorithm>
#include <cmath>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/layer.h"
#include "document/layer_actions.h"
#include "document/layer_merge.h"
#include "document/new_document.h"
#include "document/wrap_around.h"
#include "foundation/trycatch.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "script/script.h"
#include "script/script_hooks.h"
#include "ui/redraw.h"

namespace {

// Values a sub-operation records before the layer selection it may append.
struct _layerop {
  int8_t values = 0;
  bool bundle = false;
};
constexpr _layerop kLayerOps[kLayerOpCount] = {
    {1, false}, {0, false}, {1, false}, {5, false}, {0, true},  {0, false}, {0, false},
    {0, false}, {0, false}, {1, false}, {0, false}, {0, true},  {2, false}, {2, false},
    {0, true},  {3, true},  {4, true},  {1, true},  {2, false}, {0, false}, {0, false},
    {0, true},  {0, false}, {0, false}, {0, false}, {0, false}, {0, false}, {0, true},
    {0, true},  {0, true},  {1, true},  {0, false}, {2, true},  {2, true}};

bool liveSlot(const _DOCUMENT& d, int slot) {
  return d.layers && slot >= 0 && slot < kLayerSlots && d.layers[slot].arrange >= 0;
}

int arrangeOf(const _DOCUMENT& d, int slot) { return liveSlot(d, slot) ? d.layers[slot].arrange : -1; }

_DOCUMENT& current() { return doc[cd]; }

void layersChanged() { markWndDirty(kWndLayers); }

}  // namespace

void _script::writeBundle(_action& a) const {
  _DOCUMENT& d = current();
  const int n = std::max(1, d.bundle.cnum());
  a.ivals.push_back(n);
  if (d.bundle.slots.empty()) {
    a.ivals.push_back(arrangeOf(d, d.currentLayer));
    return;
  }
  for (int s : d.bundle.slots) a.ivals.push_back(arrangeOf(d, s));
}

bool _script::readBundle(const _action& a, size_t from) const {
  _DOCUMENT& d = current();
  if (from >= a.ivals.size()) return false;
  const int n = a.ivals[from];
  if (n < 1 || n > d.layersCount || from + 1 + size_t(n) > a.ivals.size()) return false;
  std::vector<int32_t> slots;
  for (int i = 0; i < n; ++i) {
    const int s = d.findId(a.ivals[from + 1 + size_t(i)]);
    if (!liveSlot(d, s)) return false;
    slots.push_back(s);
  }
  d.bundle.reset();
  d.bundle.slots = slots;
  return true;
}

void _script::addRecord_layerOperation() {
  _trail trail("addRecord_layerOperation");
  _DOCUMENT& d = current();
  _action& a = fresh(kActionLayer, 1);
  const int op = iargs[0];
  a.subtype = op;
  if (op < 0 || op >= kLayerOpCount) return;
  const _layerop& spec = kLayerOps[op];
  for (int i = 0; i < spec.values; ++i) a.ivals.push_back(iargs[size_t(1 + i)]);
  switch (op) {
    case kLayerOpReorder:
      // The parent folder is recorded by its stacking position.
      a.ivals[2] = a.ivals[2] < 0 ? -1 : arrangeOf(d, a.ivals[2]);
      break;
    case kLayerOpOpacity:
      a.fvals = {fargs[0]};
      break;
    case kLayerOpMove:
      if (d.ctrlz.bufs && d.ctrlz.pos > 0) {
        const _ctrlzbuf& b = d.ctrlz.bufs[d.ctrlz.pos - 1];
        a.ivals = {b.v[2] - b.v[0], b.v[3] - b.v[1]};
      }
      break;
    case kLayerOpMoveSelected:
      // The bundle drag's record holds the current layer's offsets before and after.
      if (d.ctrlz.bufs && d.ctrlz.pos > 0 && d.ctrlz.bufs[d.ctrlz.pos - 1].kind == kUndoBundleMove) {
        const _ctrlzbuf& b = d.ctrlz.bufs[d.ctrlz.pos - 1];
        a.ivals = {b.v[2], b.v[0], b.v[3], b.v[1]};
      }
      break;
    case kLayerOpSelectedParams:
      a.fvals = {fargs[0]};
      break;
    case kLayerOpRename:
      if (liveSlot(d, d.currentLayer)) a.text = d.layers[d.currentLayer].name;
      break;
    default:
      break;
  }
  if (op == kLayerOpPreserveOpacity || op == kLayerOpVisible || op == kLayerOpMaskLink || op == kLayerOpSeamless ||
      op == kLayerOpRename || op == kLayerOpSolo || op == kLayerOpIsolate)
    a.step = 0;
  if (spec.bundle) writeBundle(a);
}

void _script::layerMoveCorrect(int x0, int y0) {
  if (mode != 0 || pos < 0 || pos >= count) return;
  const _action& a = actions[size_t(pos)];
  if (a.type != kActionLayer || a.subtype != kLayerOpMove || a.ivals.size() < 2) return;
  _DOCUMENT& d = current();
  if (!liveSlot(d, d.currentLayer)) return;
  _layer& l = d.layers[d.currentLayer];
  l.offsetX = int64_t(std::lround(double(widthRatio()) * a.ivals[0])) + x0;
  l.offsetY = int64_t(std::lround(double(heightRatio()) * a.ivals[1])) + y0;
}

void _script::play_layerOperation() {
  _trail trail("play_layerOperation");
  playLayerOperation(actions[size_t(pos)]);
  current().solo.calcOnChangeLayerIso(true);
}

void _script::playLayerOperation(_action& a) {
  _DOCUMENT& d = current();
  if (!d.layers) return;
  const int op = a.subtype;
  if (op < 0 || op >= kLayerOpCount) return;
  const _layerop& spec = kLayerOps[op];
  if (a.ivals.size() < size_t(spec.values)) return;
  const size_t bundleAt = size_t(spec.values);
  if (spec.bundle && op != kLayerOpReorderSelected && op != kLayerOpMoveSelected && op != kLayerOpSolo &&
      op != kLayerOpIsolate && !readBundle(a, bundleAt))
    return;
  auto bundleReset = [&d] { d.bundle.reset(); };
  switch (op) {
    case kLayerOpNew:
      if (a.ivals[0] == 0) newLayer();
      if (a.ivals[0] == 1) newFolder();
      if (a.ivals[0] == 2) newMaskLayer();
      break;
    case kLayerOpDelete:
      deleteLayer();
      break;
    case kLayerOpSelect: {
      const int s = d.findId(a.ivals[0]);
      if (!liveSlot(d, s)) return;
      d.ctrlz.changeLayer(s);
      d.changeLayer(s);
      break;
    }
    case kLayerOpReorder: {
      const int from = a.ivals[0], to = a.ivals[1];
      const bool folder = a.ivals[3] != 0;
      const int ref = a.ivals[4] < 0 ? -1 : d.findId(a.ivals[4]);
      if (!liveSlot(d, d.findId(from)) || !liveSlot(d, d.findId(to))) {
        MessageBoxW(0, L"Can not swap layers", L"Error", 0);
        return;
      }
      d.ctrlz.swapLayers(from, to, ref);
      d.ctrlz.clippingAdd();
      if (folder) {
        d.swapFoldersArrange(from, to, ref);
      } else {
        d.swapLayersArrange(from, to, ref, true);
      }
      int parent = -1;
      if (a.ivals[2] != -1) {
        parent = d.findId(a.ivals[2]);
        if (!liveSlot(d, parent) || !d.layers[parent].isFolder) parent = -1;
      }
      if (liveSlot(d, d.currentLayer) && d.currentLayer != parent) d.layers[d.currentLayer].parent = parent;
      d.clippingCorrect();
      break;
    }
    case kLayerOpMergeDown:
      collapseLayer(d);
      bundleReset();
      break;
    case kLayerOpDuplicate:
      duplicateLayer(d);
      break;
    case kLayerOpFolderOpen:
      if (liveSlot(d, d.currentLayer) && d.layers[d.currentLayer].isFolder) {
        d.ctrlz.foldClose();
        d.layers[d.currentLayer].open = d.layers[d.currentLayer].open ? 0 : 1;
        layersChanged();
      }
      break;
    case kLayerOpMergeVisible:
      d.ctrlAltShiftE();
      break;
    case kLayerOpOpacity: {
      if (a.fvals.empty() || !(a.fvals[0] >= 0 && a.fvals[0] <= 1)) return;
      if (!liveSlot(d, d.currentLayer)) return;
      const float v = a.fvals[0];
      d.ctrlz.changeLayerOpacity(v);
      d.layers[d.currentLayer].opacity = v;
      if (d.layers[d.currentLayer].isFolder) {
        d.rebuildUnder = 1;
      } else {
        d.refreshMinMaxTiles(d.currentLayer);
      }
      layersChanged();
      break;
    }
    case kLayerOpBlendMode: {
      const int m = a.ivals[0];
      if (m < 0 || m >= scriptlimits::kBlendModes || !liveSlot(d, d.currentLayer)) return;
      d.ctrlz.changeBlmode(m);
      d.layers[d.currentLayer].blendmode = m;
      d.setPutsMinmaxtile(d.currentLayer);
      d.needUpload.store(1);
      layersChanged();
      break;
    }
    case kLayerOpClipping:
      clippingLayerOnOff();
      break;
    case kLayerOpPreserveOpacity:
      preserveLayerOpacityOnOff();
      bundleReset();
      break;
    case kLayerOpVisible: {
      const int s = d.findId(a.ivals[0]);
      if (!liveSlot(d, s)) return;
      d.layers[s].visible = a.ivals[1] != 0 ? 1 : 0;
      d.layerVisible(s, a.ivals[1] != 0);
      break;
    }
    case kLayerOpMove: {
      if (!liveSlot(d, d.currentLayer)) return;
      _layer& l = d.layers[d.currentLayer];
      const int64_t x0 = l.offsetX, y0 = l.offsetY;
      d.ctrlz.moveLayerBefore(int(x0), int(y0));
      const double dx = double(widthRatio()) * a.ivals[0], dy = double(heightRatio()) * a.ivals[1];
      if (!(std::abs(dx) < 1e7 && std::abs(dy) < 1e7)) return;
      l.offsetX = x0 + std::lround(dx);
      l.offsetY = y0 + std::lround(dy);
      const int mask = d.layerHaveMask(d.currentLayer);
      if (liveSlot(d, mask) && d.layers[mask].maskLinked) {
        d.layers[mask].offsetX += l.offsetX - x0;
        d.layers[mask].offsetY += l.offsetY - y0;
      }
      d.ctrlz.moveLayerAfter(int(l.offsetX), int(l.offsetY));
      d.refresh();
      break;
    }
    case kLayerOpDeleteSelected:
      d.deleteLayersBundle();
      bundleReset();
      break;
    case kLayerOpReorderSelected: {
      if (!readBundle(a, 3)) return;
      const int first = a.ivals[0], second = a.ivals[1];
      if (!liveSlot(d, d.findId(first))) return;
      d.swapLayersArrangeBundle(first, second);
      bundleReset();
      break;
    }
    case kLayerOpMoveSelected: {
      if (!readBundle(a, 4) || !liveSlot(d, d.currentLayer)) return bundleReset();
      const double dx = double(widthRatio()) * (double(a.ivals[2]) - a.ivals[0]);
      const double dy = double(heightRatio()) * (double(a.ivals[3]) - a.ivals[1]);
      if (!(std::abs(dx) < 1e7 && std::abs(dy) < 1e7)) return bundleReset();
      d.ctrlz.moveLayerBundleBefore();
      // The keyboard step's path moves the bundle to an exact offset, unsnapped.
      const uint8_t keyb = lsnap.keybMove;
      const float kx = lsnap.keybX, ky = lsnap.keybY;
      lsnap.keybMove = 1;
      lsnap.keybX = float(-std::lround(dx)), lsnap.keybY = float(-std::lround(dy));
      d.bundle.layersMoveMove(0, 0);
      lsnap.keybMove = keyb, lsnap.keybX = kx, lsnap.keybY = ky;
      d.ctrlz.moveLayerBundleAfter();
      d.refresh();
      bundleReset();
      break;
    }
    case kLayerOpFlip:
      flipLayers(d, a.ivals[0] != 0, true);
      bundleReset();
      break;
    case kLayerOpMaskLink: {
      const int s = d.findId(a.ivals[0]);
      if (!liveSlot(d, s) || !d.layers[s].isMask) return;
      d.layers[s].maskLinked = a.ivals[1] != 0 ? 1 : 0;
      layersChanged();
      break;
    }
    case kLayerOpSeamless:
      seaml.onOff();
      break;
    case kLayerOpClear:
      clearCurrentLayerContent();
      break;
    case kLayerOpGroup:
      d.groupLayersToFolder();
      break;
    case kLayerOpUngroup:
      d.ungroupFolder();
      break;
    case kLayerOpDuplicateFolder:
      duplicateFolder(d);
      break;
    case kLayerOpMergeFolder:
      mergeGroup(d);
      break;
    case kLayerOpInvert:
      invertLayer(d);
      break;
    case kLayerOpDropDown:
      dropToDownLayer(d);
      break;
    case kLayerOpDropDownSelected:
      dropToDownLayerBundle(d);
      bundleReset();
      break;
    case kLayerOpClearSelected:
      clearCurrentLayerContent_bundle();
      bundleReset();
      break;
    case kLayerOpDuplicateSelected:
      duplicateBundle(d);
      bundleReset();
      break;
    case kLayerOpSelectedParams: {
      const int which = a.ivals[0];
      if (a.fvals.empty() || (which != 0 && which != 1)) return;
      const float v = a.fvals[0];
      if (which == 0 && !(v >= 0 && v <= 1)) return;
      if (which == 1 && !(v >= 0 && v < scriptlimits::kBlendModes)) return;
      d.changeBundle_Params(which, v);
      bundleReset();
      break;
    }
    case kLayerOpRename:
      if (!liveSlot(d, d.currentLayer)) return;
      d.layers[d.currentLayer].name = a.text;
      layersChanged();
      break;
    case kLayerOpSolo:
    case kLayerOpIsolate: {
      if (a.ivals[0] == 0) {
        if (op == kLayerOpSolo) d.solo.exitFromSolo();
        if (op == kLayerOpIsolate) d.solo.exitFromIsolate();
        break;
      }
      const int s = d.findId(a.ivals[1]);
      if (!liveSlot(d, s) || !readBundle(a, 2)) return;
      if (op == kLayerOpSolo) d.solo.enterToSolo(s);
      if (op == kLayerOpIsolate) d.solo.enterToIsolate(s, false, true);
      bundleReset();
      break;
    }
    default:
      break;
  }
}

void _script::addRecord_hir() {
  _DOCUMENT& d = current();
  fresh(kActionHierarchy, 0);
  const int n = std::clamp(d.layersCount, 0, kLayerSlots);
  hirs.assign(size_t(n), _scriptLayersHir());
  for (int i = 0; i < n; ++i) {
    const int s = d.findId(i);
    if (!liveSlot(d, s)) continue;
    const _layer& l = d.layers[s];
    _scriptLayersHir& h = hirs[size_t(i)];
    h.parent = l.parent < 0 ? -1 : arrangeOf(d, l.parent);
    h.mask = l.isMask;
    h.clipping = l.clipping;
    h.visible = l.visible;
    h.folder = l.isFolder;
    h.flagA = 0;
    h.textLayer = l.isText;
    h.opacity = l.opacity;
    h.blend = l.blendmode;
    h.maskLink = l.maskLinked;
    h.lock = l.locked;
    h.preserveOpacity = l.preserveopacity;
    h.name = l.name;
    h.open = l.open;
  }
}

void _script::play_hir() {
  _DOCUMENT& d = current();
  bool same = int(hirs.size()) == d.layersCount;
  for (size_t i = 0; same && i < hirs.size(); ++i) {
    const int s = d.findId(int(i));
    if (!liveSlot(d, s)) {
      same = false;
      break;
    }
    const _layer& l = d.layers[s];
    const _scriptLayersHir& h = hirs[i];
    if ((l.isFolder != 0) != (h.folder != 0) || (l.clipping != 0) != (h.clipping != 0) ||
        (l.isMask != 0) != (h.mask != 0) || (l.visible != 0) != (h.visible != 0)) {
      same = false;
      break;
    }
    const bool parentMatches =
        (l.parent == -1 && h.parent == -1) ||
        (l.parent >= 0 && l.parent < kLayerSlots && liveSlot(d, l.parent) &&
         d.layers[l.parent].arrange == h.parent);
    if (!parentMatches) same = false;
  }
  if (!same)
    MessageBoxW(0,
                L"Wrong layers order! The order of the layers (or: masks, clippings, folders "
                L"open-close, layers visibility) does not match the order that was during recording.",
                L"Warning", 0);
}

void _script::play_docset() {
  const _action& a = actions[size_t(pos)];
  if (a.subtype < 0 || a.subtype >= int(docsets.size()) || !docsets[size_t(a.subtype)]) return;
  _DOCUMENT& d = current();
  const _docset& from = *docsets[size_t(a.subtype)];
  equateDocsets(&docsetSaved);
  const float r = fitCanvas && recWidth > 0 ? float(d.canvas.width) / recWidth : 1.0f;
  _docset s;
  equateDocsets(&s, &from);
  const float size = std::min(4096.0f, r * float(from.tex.size));
  if (size >= 1) {
    s.tex.sizeValue.val = size;
    s.tex.size = int32_t(size);
  }
  d.changeDocSet(s, true, true);
}

void _script::createCanvas() {
  const int w = int(recWidth), h = int(recHeight);
  if (w < 1 || h < 1 || w > scriptlimits::kMaxCanvasSide || h > scriptlimits::kMaxCanvasSide) return;
  if (scripthooks.newDoc ? !scripthooks.newDoc(w, h) : newDoc(w, h, L"Untitled") < 0) return;
  _DOCUMENT& d = current();
  d.centerCanvas();
  if (count < 1 || actions.empty() || actions[0].type != kActionHierarchy || hirs.empty()) return;
  const int n = int(hirs.size());
  // The layer limit, and folders that hold only layers below them: a broken
  // hierarchy makes no layers at all.
  if (n > scriptlimits::kMaxLayers) return;
  for (int i = 0; i < n; ++i) {
    const int p = hirs[size_t(i)].parent;
    if (p != -1 && (p < 0 || p <= i || p >= n || !hirs[size_t(p)].folder)) return;
    if (hirs[size_t(i)].blend < 0 || hirs[size_t(i)].blend >= scriptlimits::kBlendModes) return;
  }
  for (int i = 1; i < n; ++i) {
    _layer& l = d.layers[i];
    l.init(w, h, i);
    l.arrange = i;
    l.state = 0;
  }
  d.layersCount = n;
  for (int i = 0; i < n; ++i) {
    const _scriptLayersHir& hr = hirs[size_t(i)];
    const int s = d.findId(i);
    if (!liveSlot(d, s)) continue;
    _layer& l = d.layers[s];
    l.name = hr.name;
    l.opacity = std::isfinite(hr.opacity) ? std::clamp(hr.opacity, 0.0f, 1.0f) : 1.0f;
    l.blendmode = hr.blend;
    l.isMask = hr.mask;
    l.clipping = hr.clipping;
    l.visible = hr.visible;
    l.isFolder = hr.folder;
    l.maskLinked = hr.maskLink;
    l.locked = hr.lock;
    l.preserveopacity = hr.preserveOpacity;
    l.open = hr.open;
    if (hr.parent != -1) l.parent = d.findId(hr.parent);
  }
  d.rebuildUnder = 1;
  d.refresh();
  layersChanged();
}
