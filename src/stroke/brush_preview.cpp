// The brush preview: the real stroke engine paints a short S-shaped stroke
// with the brush (and its double-brush partner) into the top-left 256 x 64
// pixels of document 0's stroke buffer, and the result becomes the brush's
// preview texture, the picture the brush lists show.
#include "stroke/brush_preview.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

#include "aids/mirror.h"
#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "brush/painting_engine.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/wrap_around.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/blend_modes.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"
#include "ui/window_ids.h"

namespace {

// Alpha is 0 but the pixel is not all zeros, so clearing has to copy it pixel by pixel and cannot
// fill with zero bytes.
constexpr uint16_t kClearPixel[4] = {0, 1, 0, 0};

// Clears from the top-left corner, cut to the canvas so that a larger area cannot write past a row
// or the buffer.
void clearArea(_DOCUMENT& d, int w, int h) {
  w = std::min(w, d.canvas.width);
  h = std::min(h, d.canvas.height);
  for (int y = 0; y < h; ++y) {
    uint16_t* row = d.ldataf + size_t(y) * size_t(d.canvas.width) * 4;
    for (int x = 0; x < w; ++x) std::memcpy(row + size_t(x) * 4, kClearPixel, sizeof kClearPixel);
  }
}

// The brush's form, or null when its index is outside the list. The pointer leads into brformf, so
// it holds only while that list is not resized.
_brform* formOf(_brush& b) {
  return b.formIndex >= 0 && b.formIndex < int(brformf.size()) ? &brformf[size_t(b.formIndex)] : nullptr;
}

// Everything the preview changes that the program relies on afterwards.
struct _previewsaved {
  // The first members are filled by position in makeBrushPreviewBlack, so their order here and the
  // list there must change together. Brush sizes and pickUp are kept outside it.
  int32_t cd, cm, currentBrush;
  _brush* brush;
  _brform* brform;
  _rgbaf maincolor;
  int32_t dabLimit[2];
  uint8_t seamless, dilur, gpuPaused;
  float pressure = 0, strokeWord = 0;
  _rgbaf dirtColor{};
  bool dirtAveraged = false;
};

// Step 8 and 9 of the preview: the program as it was, after a preview that
// ended or failed.
void restore(_brush& self, const _previewsaved& s, float size0, float size1, int partner) {
  cd = s.cd;
  currentBrush = s.currentBrush;
  for (_mazok& e : mazok) {
    e.resetAfterStroke();
    for (int k = 0; k < 4; ++k) e.strokeRect[k] = e.stepRect[k] = e.lastDabRect[k] = kEmptyRect[k];
  }
  makePreviewBlackNOWfl = 0;
  maincolor = s.maincolor;
  // The engines' turn limits were raised for the preview, so that the sample stroke is not held to
  // the usual number of dabs.
  mazok[0].maxDabsPerTurn = s.dabLimit[0];
  mazok[1].maxDabsPerTurn = s.dabLimit[1];
  seaml.on = s.seamless;
  dilurfl = s.dilur;
  shad.gpuPaused = s.gpuPaused;
  if (wacom) {
    wacom->pressure = s.pressure;
    wacom->strokeWord = s.strokeWord;
  }
  markWndDirty(kWndBrush);
  markWndDirty(kWndBrushes);

  // Sizes back: the drawn brush was scaled to the limit.
  auto clearBristles = [](_brush& b) {
    if (!b.vors) return;
    for (int i = 0; i <= b.vorsCount; ++i) b.vors[i].flag = 0;
  };
  selectEngine(cm, &self, formOf(self));
  clearBristles(self);
  // sizeChange takes a factor, so the old size is divided by the present one: a brush of 120 drawn
  // at 30 is scaled by 4. Sizes up to 30 were never reduced, and a brush that kept its size gets
  // the factor 1.
  if (size0 > 30 && self.size.val > 0) self.sizeChange(size0 / self.size.val, true);
  if (partner >= 0) {
    _brush& p = brushf[size_t(partner)];
    selectEngine(1, &p, formOf(p));
    if (size1 > 30 && p.size.val > 0) p.sizeChange(size1 / p.size.val, true);
    clearBristles(p);
    p.formsPack.current = 0;
  }
  // Both preview brushes are put right while selected; only then does the caller's own engine and
  // brush come back, followed by the colour, which reads the maincolor restored above.
  selectEngine(s.cm, s.brush, s.brform);
  setBrushColor(maincolor.r, maincolor.g, maincolor.b);
  // The dirt the sample stroke mixed is not the brush's.
  if (self.dirty) self.dirtColor = s.dirtColor;
  if (s.dirtAveraged) setBrushColor(self.dirtColor.r, self.dirtColor.g, self.dirtColor.b);
  self.formsPack.current = 0;
}

}  // namespace

// Turns 16-bit stroke pixels into an RGBA picture of preview size, which `out` must have room for.
// rowPixels is the width of the source buffer, which may be wider than the picture. The global
// blend mode is swapped for the brush's during the work and put back at the end.
void previewPictureFromStroke(const uint16_t* stroke, int rowPixels, int mode, uint8_t* out) {
  const int savedMode = blendmode.load();
  blendmode.store(mode);
  std::memset(out, 0, size_t(kPreviewWidth) * kPreviewHeight * 4);
  for (int r = 0; r < kPreviewHeight; ++r) {
    const uint16_t* src = stroke + size_t(r) * size_t(rowPixels) * 4;
    uint8_t* dst = out + size_t(r) * kPreviewWidth * 4;
    for (int c = 0; c < kPreviewWidth; ++c, src += 4, dst += 4) {
      const float a = float(src[3]) / 65535.0f;
      if (a <= 0) continue;
      blendf(src, dst, 1, 0, 0);
      // The alpha comes from the stroke itself, whatever blendf left there: 65535 gives 255 and
      // 32768 gives 127. Pixels without paint stay fully transparent.
      dst[3] = uint8_t(std::min(255.0f, 255 * a));
    }
  }
  blendmode.store(savedMode);
}

void _brush::makeBrushPreview() { makeBrushPreviewBlack(false); }

// Saves the program's state, points the engine at document 0, paints the sample stroke, turns it
// into the texture and wipes the buffer. The painting is inside the try block, so the state is
// restored after a failure too.
void _brush::makeBrushPreviewBlack(bool) {
  if (script && script->mode == 3) return;  // a recorded script never sees the preview
  if (!doc || !previewlayer) return;
  _trail trail("makeBrushPreviewBlack");
  _DOCUMENT& d0 = doc[0];
  // Document 0 holds the mixing pad; until it has a canvas the preview gets one of its own size.
  if (!d0.isOpen() || d0.canvas.width < kPreviewWidth || d0.canvas.height < kPreviewHeight)
    d0.init(kPreviewWidth, kPreviewHeight, 1);

  // Must be filled before the globals below are changed, since restore puts back exactly these
  // values.
  _previewsaved s{cd, cm, currentBrush, brush, brform, maincolor,
                  {mazok[0].maxDabsPerTurn, mazok[1].maxDabsPerTurn}, seaml.on, dilurfl, shad.gpuPaused};
  if (wacom) s.pressure = wacom->pressure, s.strokeWord = wacom->strokeWord;
  const float size0 = size.val;
  // The partner gets a stroke of its own only if it is not linked, its index is valid and it is
  // not this very brush. Otherwise partner is -1 and its pass is skipped.
  const bool twin = doubleOn && !follow[0] && partnerCopy >= 0 && partnerCopy < int(brushf.size()) &&
                    &brushf[size_t(partnerCopy)] != this;
  const int partner = twin ? partnerCopy : -1;
  const float size1 = twin ? brushf[size_t(partner)].size.val : 0;
  const uint8_t pickUpWas = pickUp;

  makePreviewBlackNOWfl = 1;
  cd = 0;
  // The engine takes the double-brush links from the selected list entry:
  // while it paints, that is the previewed brush.
  if (this >= brushf.data() && this < brushf.data() + brushf.size()) currentBrush = int32_t(this - brushf.data());
  previewlayer->canvasWidth = uint32_t(d0.canvas.width);
  previewlayer->canvasHeight = uint32_t(d0.canvas.height);
  shad.gpuPaused = 1;
  pickUp = 0;
  seaml.on = 0;
  dilurfl = 0;
  if (d0.mirror) d0.mirror->on = 0;
  mazok[0].maxDabsPerTurn = mazok[1].maxDabsPerTurn = 9999;
  maincolor = _rgbaf{255, 255, 255, 255};
  if (isBristle && dirty) s.dirtAveraged = dirtyForBristle();
  // Read after dirtyForBristle, so restore brings back the dirt colour as that call left it,
  // without what the sample stroke mixes in.
  s.dirtColor = dirtColor;

  try {
    clearArea(d0, kPreviewWidth, kPreviewHeight);
    const int order[2] = {partner, -2};  // the partner first, then the brush itself
    for (int which : order) {
      if (which == -1) continue;
      _brush& b = which >= 0 ? brushf[size_t(which)] : *this;
      selectEngine(which >= 0 ? 1 : 0, &b, formOf(b));
      const float limit = (b.tipKind == 2 || isBristle) ? 42.426f : 30.0f;
      // Only brushes above the limit are scaled down: with limit 30, size 120 gets the factor
      // 0.25.
      if (b.size.val > limit) b.sizeChange(limit / b.size.val, true);
      setBrushColor(255, 255, 255);

      _mazok& e = mazok[size_t(cm)];
      // A quarter of the size is left free at both ends: size 30 runs from x 7.5 to 248.5. The
      // inner points lie 8 pixels above and below the middle line, which makes the S, and the
      // pressure goes from 0 to 1 and back.
      const float S = b.size.val, K = 0.25f * S;
      const double xs[7] = {K, K, K, 256.0 / 3, 512.0 / 3, 256 - K, 256 - K};
      const double ys[7] = {32, 32, 32, 24, 40, 32, 32};
      const float ps[7] = {0, 0, 0, 1, 1, 0, 0};
      for (int i = 0; i < 7; ++i) {
        _point& p = e.points[i];
        p = _point{};
        p.x = xs[i], p.y = ys[i], p.pressure = ps[i], p.speed = 0.5f, p.tilt = 60, p.seed = 1;
      }
      e.runs.clear();
      // Points 0 to 6 must be written before this, as the engine is now told that they are there.
      e.pointsPublished.store(6);
      e.pointsReady = 6;
      e.pointsDrawn = 0;
      e.formCacheSize += 0.0001f;
      for (int pass = 0; pass < 6; ++pass) {
        if (wacom) wacom->pressure = 1.0f;
        const int32_t after = aftcor;
        if (aftcor == 1) aftcor = 2;
        e.strokeRange(-1);
        const int64_t before = e.pointsDrawn;
        e.bezierDraw(*previewlayer);
        // If a pass drew no point, the count is moved on by hand, so the next pass does not try
        // the same point again.
        if (e.pointsDrawn == before) e.pointsDrawn++;
        aftcor = after;
        if (wacom) wacom->pressure = 0;
      }
    }
    selectEngine(cm, s.brush, s.brform);
    if (brush && brush->doubleOn) {
      const int32_t* r = mazok[0].strokeRect;
      // The partner's mask is wiped only now, after the main brush has painted, and within the
      // area that the main stroke covered.
      mazok[1].clearMask(r[0], r[1], r[2], r[3]);
    }

    uint8_t picture[kPreviewWidth * kPreviewHeight * 4];
    previewPictureFromStroke(d0.ldataf, d0.canvas.width, blendMode, picture);
    if (!previewTexture && !iconTexture) initTextures();
    if (previewTexture) {
      glBindTexture(GL_TEXTURE_2D, previewTexture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPreviewWidth, kPreviewHeight, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, picture);
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    // Drawing dabs asks for an upload of the document. The sample stroke is wiped just below, so
    // the request is withdrawn.
    d0.needUpload.store(0);

    // The stroke buffer is clear again wherever the stroke reached.
    for (const _mazok& e : mazok) {
      // The rectangle's far edges belong to it, hence the 1 added. This has to happen before
      // restore, which empties the rectangles.
      const int x2 = std::min(e.strokeRect[2] + 1, d0.canvas.width);
      const int y2 = std::min(e.strokeRect[3] + 1, d0.canvas.height);
      if (x2 > 0 && y2 > 0) clearArea(d0, x2, y2);
    }
    clearArea(d0, kPreviewWidth, kPreviewHeight);
  } catch (...) {
    mtry.myCatch("drawPreviewBlack");
  }
  // pickUp is a member of this brush and not part of the saved globals, so it is put back
  // separately, also after a failure.
  pickUp = pickUpWas;
  restore(*this, s, size0, size1, partner);
}
