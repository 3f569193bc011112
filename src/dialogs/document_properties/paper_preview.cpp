// The paper-texture preview of the new-document window.
#include "dialogs/document_properties/paper_preview.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "stb_image.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

_nftex nftex;

namespace {

// Turns a percentage into an offset around 100, rounded to whole percent: 100 gives 0, 150 gives
// 0.5, 0 gives -1.
float tone(float percent) { return float(int(percent + 0.5f) - 100) / 100.0f; }

// Zeroing the handle makes a second call harmless and tells makeTex to generate a new texture.
void deleteTexture(uint32_t& t) {
  if (t != 0 && glIsTexture(t)) glDeleteTextures(1, &t);
  t = 0;
}

// The program must already be in use. A name the shader lacks gives location -1, which glUniform
// ignores.
void uniform1f(GLuint p, const char* name, float v) { glUniform1f(glGetUniformLocation(p, name), v); }
void uniform1i(GLuint p, const char* name, int v) { glUniform1i(glGetUniformLocation(p, name), v); }

// Back to the new-document window, which edits its own settings again.
void showNewDocument() {
  if (!wnd) return;
  _wnd& w = wnd[kWndFileNew];
  w.shown = 1;
  w.dirty = 1;
  showMenuWnd(kWndFileNew, int(w.x), int(w.y));
  if (irf) irf->activeWnd = kWndFileNew, irf->modalOpen = 1;
  // Start pointed the chooser at `edited`; without this it would go on writing there after the
  // preview has closed.
  quickTargets.newDocument = &newfile.settings;
}

}  // namespace

// The longer document side is fitted first, then the scale is cut if the other side overflows. A
// 1000 x 500 document in a 400 x 300 frame gets k 0.4, size 400 x 200 and y 50; at 1000 x 900 the
// height would be 360, so k drops to 1/3 and x is about 33.
_previewfit fitPreview(float fw, float fh, float docWidth, float docHeight) {
  _previewfit f;
  // Written as negations so that NaN is refused too. The result then has zero size, which draw
  // takes as nothing to show.
  if (!(docWidth > 0) || !(docHeight > 0) || !(fw > 0) || !(fh > 0)) return f;
  if (docWidth > docHeight) {
    f.k = fw / docWidth;
    if (docHeight * f.k > fh) f.k = fh / docHeight;
  } else {
    f.k = fh / docHeight;
    if (docWidth * f.k > fw) f.k = fw / docWidth;
  }
  f.w = docWidth * f.k, f.h = docHeight * f.k;
  f.x = (fw - f.w) / 2, f.y = (fh - f.h) / 2;
  return f;
}

void _nftex::Start() {
  if (!wnd) return;
  active = 1;
  _wnd& fileNew = wnd[kWndFileNew];
  fileNew.shown = 0;
  _wnd& w = wnd[kWndDocprop];
  // The layout pass comes before w.w is read for centring below.
  w.layoutOnly = 1;
  w.drawObjects();
  w.layoutOnly = 0;
  const float x = float(WindowWidth) / 2 - Scale(kWndDocprop) * w.w / 2;
  showMenuWnd(kWndDocprop, int(x), 100);
  if (fileNew.edits.size() > 2) {
    docWidth = std::round(fileNew.edits[1].number);
    docHeight = std::round(fileNew.edits[2].number);
  }
  // Only the colour mode and background come from the new document; the texture settings carry
  // over from the last preview.
  edited.bgMode = newfile.settings.bgMode;
  edited.colorMode = newfile.settings.colorMode;
  edited.bgColor = newfile.settings.bgColor;
  equateDocsets(&saved, &edited);
  // The texture panel's chooser for the new document writes into these.
  quickTargets.newDocument = &edited;
  makeTex(edited.tex.size);
  // Clearing the picture and its size first means a missing or unreadable file leaves a preview
  // without a picture, not one with stale measurements.
  deleteTexture(pictureTex);
  picWidth = picHeight = 0;
  FILE* f = _wfopen(getExePath(L"/Defaults/nfpic.png"), L"rb");
  if (!f) return;
  int pw = 0, ph = 0, n = 0;
  unsigned char* px = stbi_load_from_file(f, &pw, &ph, &n, 4);
  std::fclose(f);
  if (!px) return;
  glGenTextures(1, &pictureTex);
  glBindTexture(GL_TEXTURE_2D, pictureTex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // The minifying filter reads mipmaps, so without this step the texture would be incomplete and
  // could not be sampled.
  glGenerateMipmap(GL_TEXTURE_2D);
  stbi_image_free(px);
  picWidth = pw, picHeight = ph;
}

void _nftex::makeTex(int size) {
  _doctex& t = edited.tex;
  if (t.textureIndex < 0 || t.textureIndex >= numberOfTextures || t.textureIndex >= int(texturef.size()) ||
      !texturef[size_t(t.textureIndex)].grey)
    t.textureIndex = 0;
  // With no library textures the index has just been set to 0, so this test must precede the
  // lookup.
  if (texturef.empty() || numberOfTextures <= 0) return;
  int w = 0, h = 0;
  texturef[size_t(t.textureIndex)].getTextureWidthHeightByScale(size, w, h);
  if (w <= 0 || h <= 0) return;
  t.size = size, t.width = w, t.height = h;
  // Offsets are stored as fractions of the texture, so they are worked out again for each size:
  // 0.25 of a 512 wide texture is 128.
  t.offsetXPx = int(float(w) * t.offsetX.val);
  t.offsetYPx = int(float(h) * t.offsetY.val);
  if (paperTex == 0) {
    glGenTextures(1, &paperTex);
    glBindTexture(GL_TEXTURE_2D, paperTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  }
  scaleTextureGL(t.textureIndex, w, h, nullptr, tone(t.brightness.val), tone(t.contrast.val), t.invert != 0, 0,
                 t.mirrored != 0, t.channels(), &paperTex);
  // draw compares only this index, so a change of size, brightness, contrast or inversion alone
  // needs its own makeTex call.
  builtIndex = t.textureIndex;
}

void _nftex::draw(float top) {
  if (!wnd || !irf) return;
  const _wnd& w = wnd[kWndDocprop];
  const float s = Scale(kWndDocprop);
  // The frame in window units: a 400 x 500 window with top 100 gives 360 x 330 at (20, 110).
  const float fx = 20, fy = 10 + top, fw = w.w - 40, fh = w.h - 60 - (10 + top);
  if (fw <= 0 || fh <= 0) return;
  drawRectSimple(fx, fy, fw, fh, irf->themeColors[kThemeBGROUND]);
  // The chooser may have picked another library texture meanwhile.
  if (edited.tex.textureIndex != builtIndex) makeTex(edited.tex.size);
  // The frame is passed in pixels, so f.k is screen pixels per document pixel.
  const _previewfit f = fitPreview(fw * s, fh * s, docWidth, docHeight);
  const _doctex& t = edited.tex;
  // Mirroring only changes how the paper repeats.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, paperTex);
  const GLint wrap = t.mirrored ? GL_MIRRORED_REPEAT : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  builtMirror = t.mirrored;
  const GLuint p = shirf.program(kProgPaperPreview);
  if (!p || !shirf.enabled || notRealDrawFl || f.w <= 0 || f.h <= 0) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  // Alpha writes are masked off so the window's own alpha stays as it is; the mask is restored
  // after the draw.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glUseProgram(p);
  shirf.resetMatrix();
  // Translation comes before scaling, so the offset stays in pixels and is not multiplied by the
  // picture size.
  shirf.sirfTranslate(fx * s + f.x, fy * s + f.y);
  shirf.sirfScale(f.w, f.h);
  shirf.completeMatrix(p);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, pictureTex);
  uniform1i(p, "pictex", 1);
  uniform1f(p, "picotn", picHeight > 0 ? float(picWidth) / float(picHeight) : 1.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, paperTex);
  uniform1i(p, "tex", 0);
  uniform1f(p, "vwid", f.w);
  uniform1f(p, "vhei", f.h);
  // Paper measurements shrink with the document to keep the grain in proportion: 512 wide at k 0.4
  // covers 204.8 pixels.
  uniform1f(p, "texwid", float(t.width) * f.k);
  uniform1f(p, "texhei", float(t.height) * f.k);
  uniform1f(p, "texoffsetx", float(t.offsetXPx) * f.k);
  uniform1f(p, "texoffsety", float(t.offsetYPx) * f.k);
  uniform1i(p, "bpp", t.channels());
  uniform1i(p, "colormode", edited.colorMode);
  uniform1i(p, "enableUnderlay", t.underOn);
  uniform1i(p, "enableOverlay", t.overOn);
  uniform1i(p, "botblendmode", t.underBlend);
  uniform1i(p, "topblendmode", t.overBlend);
  uniform1f(p, "botopacity", t.underOpacity.val);
  uniform1f(p, "topopacity", t.overOpacity.val);
  // In Lab the neutral value of the two colour channels is 128, so white is (1, 128/255, 128/255)
  // and black differs only in its first channel.
  const bool lab = edited.colorMode != 0;
  float bg[3] = {1, 1, 1};
  if (edited.bgMode == 0) {
    if (lab) bg[1] = bg[2] = 128 / 255.0f;
  } else if (edited.bgMode == 1) {
    bg[0] = 0;
    bg[1] = bg[2] = lab ? 128 / 255.0f : 0;
  } else {
    bg[0] = edited.bgColor.r / 255.0f, bg[1] = edited.bgColor.g / 255.0f, bg[2] = edited.bgColor.b / 255.0f;
  }
  glUniform4f(glGetUniformLocation(p, "bgcolor"), bg[0], bg[1], bg[2], 1.0f);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glUseProgram(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// newfile.settings is not touched. Restoring `edited` matters for the next Start, which keeps its
// texture settings, and builtIndex -1 matches no library texture.
void _nftex::cancel() {
  active = 0;
  deleteTexture(paperTex);
  deleteTexture(pictureTex);
  builtIndex = -1;
  equateDocsets(&edited, &saved);
  showNewDocument();
}

// `edited` keeps its values, so the next preview begins with the texture confirmed here.
void _nftex::confirm() {
  active = 0;
  deleteTexture(paperTex);
  deleteTexture(pictureTex);
  builtIndex = -1;
  equateDocsets(&newfile.settings, &edited);
  showNewDocument();
}
