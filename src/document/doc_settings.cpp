// Copying, comparing and applying a document's settings. Applying converts
// the layers when the colour mode crosses between RGB and LAB, fixes the
// background colour, records one undo step and redraws the document.
//
// Contents: copies | comparison | applying
#include "document/doc_settings.h"

#include <atomic>

#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/change.h"
#include "foundation/lab_tables.h"
#include "foundation/trycatch.h"
#include "platform/message_boxes.h"
#include "ui/redraw.h"

_docset docsetSaved;

namespace {

// RGB, G and B of a colour; alpha is not a setting of the background.
bool sameRgb(_rgba a, _rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Converts every pixel of every allocated tile of a layer in place; alpha
// stays.
void convertLayer(_layer& l, bool toLab) {
  if (!l.tiles) return;
  for (int i = 0; i < tilegrid::gridSlots; ++i) {
    uint8_t* p = l.tiles[i].pixels;
    if (!p) continue;
    uint8_t* end = p + tilegrid::tileBytes;
    if (toLab)
      for (; p < end; p += 4) _mlab::RGB2LAB_table(p);
    else
      for (; p < end; p += 4) _mlab::LAB2RGB_table(p);
  }
}

}  // namespace

// ---- Copies ------------------------------------------------------------------

void copyTextureSettings(_doctex& to, const _doctex& from) {
  to.enabled = from.enabled;
  to.textureIndex = from.textureIndex;
  to.size = from.size;
  to.sizeValue = from.sizeValue;
  to.contrast = from.contrast;
  to.brightness = from.brightness;
  to.offsetX = from.offsetX;
  to.offsetY = from.offsetY;
  to.overOpacity = from.overOpacity;
  to.underOpacity = from.underOpacity;
  to.invert = from.invert;
  to.mirrored = from.mirrored;
  to.overOn = from.overOn;
  to.underOn = from.underOn;
  to.overBlend = from.overBlend;
  to.underBlend = from.underBlend;
}

void equateDocsets(_docset* to, const _docset* from) {
  if (!to || !from || to == from) return;
  to->bgColor = from->bgColor;
  to->bgMode = from->bgMode;
  to->colorMode = from->colorMode;
  copyTextureSettings(to->tex, from->tex);
}

void equateDocsets(_docset* to) {
  if (!to || !doc) return;
  const _DOCUMENT& d = doc[cd];
  to->bgColor = d.bgColor;
  to->bgMode = d.bgMode;
  to->colorMode = d.colorMode;
  copyTextureSettings(to->tex, d.paperTexture);
}

void equateDocsets_cd(const _docset* from) {
  if (!from || !doc) return;
  _DOCUMENT& d = doc[cd];
  d.bgColor = from->bgColor;
  d.bgMode = from->bgMode;
  d.colorMode = from->colorMode;
  copyTextureSettings(d.paperTexture, from->tex);
}

void equateDocsets_cd_texonly(const _docset* from) {
  if (!from || !doc) return;
  copyTextureSettings(doc[cd].paperTexture, from->tex);
}

// ---- Comparison ------------------------------------------------------------------

bool isEqualeDocsets(const _docset* a, _docset* b, const std::wstring& texName) {
  const _doctex& x = a->tex;
  _doctex& y = b->tex;
  if (x.enabled != y.enabled) return false;
  y.textureIndex = 0;
  for (int i = 0; i < numberOfTextures && size_t(i) < texturef.size(); ++i)
    if (texturef[size_t(i)].name == texName) {
      y.textureIndex = i;
      break;
    }
  return y.overBlend == x.overBlend && y.overOn == x.overOn && y.underOn == x.underOn &&
         y.textureIndex == x.textureIndex && y.invert == x.invert && y.mirrored == x.mirrored &&
         y.size == x.size && y.underBlend == x.underBlend && y.sizeValue.val == x.sizeValue.val &&
         y.underOpacity.val == x.underOpacity.val && y.brightness.val == x.brightness.val &&
         y.contrast.val == x.contrast.val && y.overOpacity.val == x.overOpacity.val &&
         y.offsetX.val == x.offsetX.val && y.offsetY.val == x.offsetY.val;
}

// ---- Applying ------------------------------------------------------------------------

void _DOCUMENT::changeDocSet(const _docset& s, bool recordUndo, bool adjustBackground) {
  _trail trail("changeDocSet");
  if (!layers) return;
  if (sameRgb(s.bgColor, bgColor) && s.bgMode == bgMode && s.colorMode == colorMode &&
      paperTexture.compare(&docsetSaved.tex))
    return;
  const int newMode = s.colorMode, oldMode = colorMode;
  // Pixels cross between RGB and LAB through the tables of the LAB mode
  // involved; without memory for them nothing is changed rather than
  // pixels left in the wrong mode.
  const int labMode = newMode != 0 ? newMode : oldMode;
  if (labMode == 1) _mlab::createTables_LAB();
  if (labMode == 2) _mlab::createTables_CvdLAB();
  if (newMode != oldMode && !_mlab::haveTables()) {
    MessageBoxW(0, L"The colour mode cannot be changed: the LAB colour tables are not available.",
                L"", 0);
    return;
  }
  const int oldBgMode = bgMode;
  const _rgba oldBgColor = bgColor;

  bundle.slots.assign(size_t(layersCount), kNoLayer);
  for (int a = 0; a < layersCount; ++a) bundle.slots[size_t(a)] = findId(a);
  // Every tile of the layers is converted, also those off the canvas: the
  // step keeps each layer's whole tile range (x1 -333).
  if (recordUndo) ctrlz.makeBufBundle(-333, 0, canvas.width, canvas.height, kUndoDocSettings, bundle.slots);

  const bool crosses = (oldMode == 0) != (newMode == 0);
  if (newMode != oldMode) {
    if (crosses) {
      if (recordUndo) ctrlz.addBufBundle(true);
      for (int slot : bundle.slots) {
        if (slot < 0 || slot >= kLayerSlots || layers[slot].isMask) continue;
        convertLayer(layers[slot], oldMode == 0);
      }
      if (recordUndo) ctrlz.addBufBundle(false);
    }
    colorMode = newMode;
    if (this == &doc[cd]) {
      _mlab::useMode(newMode);
      _mlab::changeMaincolor(oldMode, newMode);
    }
  }

  bgColor = s.bgColor;
  bgMode = s.bgMode;
  if (adjustBackground && crosses) {
    uint8_t px[4] = {bgColor.r, bgColor.g, bgColor.b, 255};
    if (newMode == 0)
      _mlab::LAB2RGB_table(px);
    else
      _mlab::RGB2LAB_table(px);
    bgColor = _rgba{px[0], px[1], px[2], bgColor.a};
  }
  if (isColorModeLAB()) {
    if (bgMode == 0) bgColor = _rgba{255, 128, 128, bgColor.a};
    if (bgMode == 1) bgColor = _rgba{0, 128, 128, bgColor.a};
  } else if (bgMode == 1) {
    bgColor = _rgba{0, 0, 0, bgColor.a};
  }

  if (recordUndo) ctrlz.addDocSet(oldMode, oldBgMode, oldBgColor, docsetSaved.tex);

  if (!bundle.lock) bundle.slots.assign(1, currentLayer);

  for (int a = 0; a < layersCount; ++a) {
    const int slot = findId(a);
    if (slot < 0) continue;
    layers[slot].makePreviewTexture(false);
  }
  layers[currentLayer].makePreviewTexture(false);
  // The painting engine's copy of the current layer takes the converted bytes.
  if (crosses && this == &doc[cd]) noteLayerPixels(docIndex, currentLayer);

  if (paperTexture.enabled)
    paperTexture.makeData(paperTexture.size);
  else
    remakeUnderlayerInstant();

  canvas.putx1 = 0;
  canvas.putx2 = canvas.width;
  canvas.puty1 = 0;
  canvas.puty2 = canvas.height;
  needUpload.store(1);
  for (int id : {4, 8, 9}) markWndDirty(id);
}
