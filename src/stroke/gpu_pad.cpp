// The mixing pad, document 0, painted by the GPU engine: the engine keeps
// only the user document's tile grid, so the pad keeps four textures of its
// own and they stand in tile 0 while the pad is the document worked on.
// The pad must fit that one tile; a larger one paints on the CPU.
#include <GL/glew.h>

#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "platform/gl_utils.h"
#include "stroke/mshaders.h"

namespace {

constexpr int kT = _mshaders::kTileSide;

void forget(uint32_t& name) {
  myDeleteTexture(name);
  name = 0;
}

bool padOpen() { return doc && doc[0].isOpen(); }

}  // namespace

void _mshaders::deleteMixerTextures() {
  // The user document's textures go back first, so that none is lost.
  if (padSwapped_) returnFromMixer(false);
  for (uint32_t* t : {&mixerStrokeTexture, &mixerUnderTexture, &mixerLayerTexture,
                      &mixerMaskTexture, &savedStrokeTexture, &savedUnderTexture,
                      &savedLayerTexture, &savedMaskTexture})
    forget(*t);
}

void _mshaders::initMixerTextures() {
  if (!Enable(0)) return;
  deleteMixerTextures();
  makeEmptyTexture(mixerStrokeTexture, GL_RGBA16, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(mixerLayerTexture, GL_RGBA8, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(mixerUnderTexture, GL_RGB8, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(mixerMaskTexture, GL_R16, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  for (uint32_t* t : {&mixerStrokeTexture, &mixerLayerTexture, &mixerUnderTexture,
                      &mixerMaskTexture})
    clearTexture(t);
}

void _mshaders::enterToMixer(bool newBuffer) {
  if (!Enable(0) || !doc) return;
  cd = 0;
  if (!padOpen()) return;
  _DOCUMENT& pad = doc[0];
  // Each document reads its stroke back into its own buffer.
  if (newBuffer) pad.clearLdataf();
  if (padSwapped_ || strokeTextures.empty() || mixerStrokeTexture == 0 ||
      !padFits(pad.canvas.width, pad.canvas.height))
    return;
  savedStrokeTexture = strokeTextures[0];
  savedUnderTexture = underTextures[0];
  savedLayerTexture = layerTextures[0];
  savedMaskTexture = maskTextures[0];
  strokeTextures[0] = mixerStrokeTexture;
  layerTextures[0] = mixerLayerTexture;
  underTextures[0] = mixerUnderTexture;
  maskTextures[0] = mixerMaskTexture;
  padSwapped_ = true;
}

void _mshaders::returnFromMixer(bool newBuffer) {
  // The user document's stroke buffer was never the pad's: nothing to make
  // anew for it.
  (void)newBuffer;
  if (!padSwapped_) return;
  padSwapped_ = false;
  if (strokeTextures.empty()) return;
  strokeTextures[0] = savedStrokeTexture;
  underTextures[0] = savedUnderTexture;
  layerTextures[0] = savedLayerTexture;
  maskTextures[0] = savedMaskTexture;
  savedStrokeTexture = savedUnderTexture = savedLayerTexture = savedMaskTexture = 0;
}

void _mshaders::onLoadMixer(int documentIndex) {
  if (!Enable(0) || !doc) return;
  if (padSwapped_) returnFromMixer(false);
  for (uint32_t* t : {&mixerStrokeTexture, &mixerUnderTexture, &mixerLayerTexture,
                      &mixerMaskTexture})
    forget(*t);
  cd = 0;
  // The pad's own grid, built and filled as any document's; its tile 0
  // becomes the pad's textures and the rest of it goes.
  if (padOpen() && padFits(doc[0].canvas.width, doc[0].canvas.height)) {
    buildingPad_ = true;
    docInit();
    buildingPad_ = false;
    if (!strokeTextures.empty()) {
      mixerStrokeTexture = strokeTextures[0];
      mixerLayerTexture = layerTextures[0];
      mixerUnderTexture = underTextures[0];
      mixerMaskTexture = maskTextures[0];
      strokeTextures[0] = layerTextures[0] = underTextures[0] = maskTextures[0] = 0;
    }
    deleteTileTextures();
  }
  if (documentIndex > 0 && documentIndex < kDocumentCount && doc[documentIndex].isOpen()) {
    cd = documentIndex;
    docInit();
  }
  cd = 0;
}

void _mshaders::reloadPad() {
  if (!padOpen() || cd <= 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return;
  const int back = cd;
  onLoadMixer(back);
  cd = back;
}
