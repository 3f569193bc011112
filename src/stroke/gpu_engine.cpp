// The GPU painting engine: its programs, work textures, modes and the test
// of whether the current tool and brush may paint on the GPU.
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "aids/mirror.h"
#include "brush/brush.h"
#include "brush/double_brush.h"
#include "brush/brush_globals.h"
#include "brush/tip_forms.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "platform/gl_utils.h"
#include "gldraw/shader_loading.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// Tools that change the layer or canvas under a stroke (by id).
constexpr int kToolBrush = 1;
constexpr int kToolMoveLayer = 14;
constexpr int kToolFreeTransform = 33;
constexpr int kToolCrop = 64;
constexpr int kToolDragCopy = 79;

// Below this size a brush paints on the CPU when the preferences ask so.
constexpr float kSmallBrushSize = 40.f;

// Squeeze controls of the brush, by control index.
constexpr int kCtrlSqueezeX = 18;
constexpr int kCtrlSqueezeY = 19;
constexpr int kCtrlColorAmount = 2;
constexpr int kCtrlHueShift = 14;
constexpr int kCtrlSaturationShift = 15;
constexpr int kCtrlBrightnessShift = 16;

// The formats the engine renders into, checked once per `init`.
struct _targetformat {
  GLenum format;
  const char* name;
};
constexpr _targetformat kTargetFormats[] = {
    {GL_RGBA16, "RGBA16"}, {GL_RGBA8, "RGBA8"}, {GL_RGB8, "RGB8"},
    {GL_R8, "R8"},         {GL_R16, "R16"},
};

}  // namespace

void _mshaders::preinit() {
  static const float corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
  if (quadBuffer == 0) glGenBuffers(1, &quadBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Loading is costly; a second start-up in the same context keeps the
  // programs that loaded completely.
  const std::wstring folder = getExePath(L"/Sdata/Shaders/");
  if (folder != loadedFrom_ || !glIsProgram(progCircle)) loadPrograms(folder);
}

void _mshaders::loadPrograms(const std::wstring& folder) {
  uint32_t* all[] = {&progCircle, &progBlendgrab, &progBlendcalc, &progVors,
                     &progSimple, &progBlur,      &progCanvas,    &progCorners,
                     &progHybr,   &progMtolay,    &progVorsPa,    &progPickarea};
  loadedFrom_.clear();
  for (uint32_t* p : all) {
    if (*p) glDeleteProgram(*p);
    *p = 0;
  }
  shadersReady = 1;
  computeReady = 1;
  if (!myGetGLversionSupport(3, 2)) {
    shadersReady = 0;
    computeReady = 0;
    return;
  }
  noImageBarrier = myGetGLversionSupport(4, 2) ? 0 : 1;

  struct _fragment {
    uint32_t* field;
    const wchar_t* stem;
  };
  const _fragment fragments[] = {
      {&progCircle, L"circle"}, {&progBlendgrab, L"blendgrab"}, {&progBlendcalc, L"blendcalc"},
      {&progSimple, L"simple"}, {&progBlur, L"blur"},           {&progCanvas, L"canvas"},
      {&progCorners, L"corners"}, {&progHybr, L"hybr"},        {&progMtolay, L"mtolay"},
      {&progPickarea, L"pickarea"},
  };
  for (const _fragment& f : fragments) {
    const bool ownVertex = f.field == &progCanvas;
    if (!loadShader(*f.field, f.stem, ownVertex, folder)) {
      std::fprintf(stderr, "GPU painting off: program %ls did not build\n", f.stem);
      shadersReady = 0;
      computeReady = 0;
      return;
    }
  }

  if (!myGetGLversionSupport(4, 3)) {
    computeReady = 0;
    loadedFrom_ = folder;
    return;
  }
  const bool vors = loadShader_comp(progVors, L"vors", folder);
  const bool vorsPa = loadShader_comp(progVorsPa, L"vors_pa", folder);
  if (!vors || !vorsPa) computeReady = 0;
  // "vors" binds 33 units: they must fit the combined limit, and its
  // samplers the compute stage's own.
  GLint combined = 0, computeUnits = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &combined);
  glGetIntegerv(GL_MAX_COMPUTE_TEXTURE_IMAGE_UNITS, &computeUnits);
  GLint samplers = 0;
  if (vors) {
    GLint uniforms = 0;
    glGetProgramiv(progVors, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
      GLint size = 0;
      GLenum type = 0;
      char name[64];
      glGetActiveUniform(progVors, GLuint(i), sizeof(name), nullptr, &size, &type, name);
      if (type == GL_SAMPLER_2D || type == GL_SAMPLER_1D || type == GL_IMAGE_2D) samplers += size;
    }
  }
  if (combined < 34 || samplers > computeUnits) computeReady = 0;
  loadedFrom_ = folder;
}

int _mshaders::workSizeFor(float maxBrushSize) {
  const int m = int(maxBrushSize);
  if (m <= 1000) return 1024;
  if (m <= 2000) return 2048;
  return 4096;
}

bool _mshaders::targetUsable(uint32_t internalFormat, const char* name) {
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  const GLenum made = glGetError();
  bool ok = made == GL_NO_ERROR;
  if (!ok) {
    std::fprintf(stderr, "GPU painting off: a %s texture cannot be made (GL error 0x%x)\n", name,
                 made);
  } else {
    if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      std::fprintf(stderr, "GPU painting off: cannot render into %s (framebuffer status 0x%x)\n",
                   name, status);
      ok = false;
    }
  }
  glDeleteTextures(1, &t);
  while (glGetError() != GL_NO_ERROR) {
  }
  return ok;
}

bool _mshaders::makeWorkTextures() {
  while (glGetError() != GL_NO_ERROR) {
  }
  const int w = workSize, t = tileSize;
  makeEmptyTexture(blendTexture, GL_RGBA16, w, w, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(cornersTexture, GL_RGBA8, t, t, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(blurTextures[0], GL_RGBA16, w, w, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(blurTextures[1], GL_RGBA16, w, w, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(pickareaTexture, GL_RGBA16, 128, 128, GL_MIRRORED_REPEAT, GL_LINEAR_MIPMAP_LINEAR,
              GL_LINEAR);
  makeEmptyTexture(partnerBlendTexture, GL_RGBA16, w, w, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(blurTextures[2], GL_RGBA16, w, w, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  makeEmptyTexture(blurTextures[3], GL_RGBA16, w, w, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  const GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    std::fprintf(stderr, "GPU painting off: the %d-pixel work textures cannot be made (GL error 0x%x)\n",
                 w, e);
    return false;
  }
  return true;
}

bool _mshaders::isSoftwareRenderer(const char* renderer) {
  if (!renderer) return false;
  const std::string r(renderer);
  return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos;
}

void _mshaders::checkRenderer() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* allow = std::getenv("CORVENDALE_GPU_ON_SOFTWARE_GL");
  softwareRenderer = isSoftwareRenderer(renderer) && !(allow && allow[0] == '1') ? 1 : 0;
  if (softwareRenderer)
    std::fprintf(stderr, "GPU painting off: the OpenGL renderer \"%s\" draws in software\n",
                 renderer);
}

void _mshaders::init() {
  if (!shadersReady) return;
  if (!opt.gpuPaint || softwareRenderer) {
    gpuOn = 0;
    return;
  }
  tileSize = kTileSide;
  workSize = workSizeFor(opt.maxBrushSize.val);
  readBuffer.assign(size_t(kTileSide) * kTileSide * 8, 0);
  bool ok = true;
  for (const _targetformat& f : kTargetFormats) ok = targetUsable(f.format, f.name) && ok;
  ok = ok && makeWorkTextures();
  if (!ok) {
    deleteWorkTextures();
    shadersReady = 0;
    return;
  }
  initMixerTextures();
  reloadPad();
  std::fprintf(stderr, "GPU painting on: work textures of %d pixels\n", workSize);
}

void _mshaders::deleteWorkTextures() {
  myDeleteTexture(blendTexture);
  myDeleteTexture(partnerBlendTexture);
  myDeleteTexture(pickareaTexture);
  myDeleteTexture(formPickTexture);
  myDeleteTexture(cornersTexture);
  for (uint32_t& t : blurTextures) myDeleteTexture(t);
  for (uint32_t& t : mixLevels) myDeleteTexture(t);
  mixLevelSide = 0;
  mixedColourReady = 0;
  myDeleteTexture(blurRowTexture);
  blurRowW = blurRowH = 0;
  myDeleteTexture(blurCellTexture);
  myDeleteTexture(blurCountTexture);
  for (uint32_t& t : blurQuadTextures) myDeleteTexture(t);
  for (uint32_t& t : blurReservoirTextures) myDeleteTexture(t);
  blurQuadSide = 0;
  readBuffer.clear();
  readBuffer.shrink_to_fit();
}

void _mshaders::deleteTileTextures() {
  for (std::vector<uint32_t>* a :
       {&strokeTextures, &layerTextures, &underTextures, &selectTextures, &maskTextures}) {
    for (uint32_t& t : *a) myDeleteTexture(t);
    a->clear();
  }
  tileCols = tileRows = 0;
}

void _mshaders::destroy() {
  deleteMixerTextures();
  deleteTileTextures();
  deleteWorkTextures();
  for (uint32_t* a : {falloffTextures, gradientTextures, bristleTextures})
    for (int k = 0; k < 2; ++k) myDeleteTexture(a[k]);
  for (uint32_t& t : formTextures) myDeleteTexture(t);
  for (uint32_t& t : formColorTextures) myDeleteTexture(t);
  for (uint32_t& t : brushTextures) myDeleteTexture(t);
  myDeleteTexture(paperTexture);
  for (uint32_t& t : dummyImages) myDeleteTexture(t);
  texKey.texture = partnerTexKey.texture = -1;
  bristleStride = bristleTexSize = 0;
}

void _mshaders::onChangedMaxBrushSize() {
  if (!shadersReady) return;
  if (!opt.gpuPaint || softwareRenderer) {
    gpuOn = 0;
    return;
  }
  deleteWorkTextures();
  init();
}

bool _mshaders::Enable(int level) const {
  const bool on = !makePreviewBlackNOWfl && gpuOn && shadersReady && tileSize != 0;
  if (level == 1) return on && !brushUnsupported;
  if (level == 2) return on && !brushUnsupported && computeReady && opt.gpuBristles;
  return on;
}

bool _mshaders::unsupportedFor(const _brush& b) const {
  // The tile grid mirrors the user document: a stroke on the mixing pad,
  // document 0, paints on the GPU only while the pad's own textures stand
  // in tile 0, and on the CPU otherwise.
  if (cd == 0 && !padSwapped_) return true;
  const bool brushTool = maintool == kToolBrush;
  if (brushTool && b.cloneMode) return true;
  if (brushTool && seaml.on) return true;
  if (b.isBristle && doc && doc[cd].mirror && doc[cd].mirror->on) return true;
  if (maintool == kToolFreeTransform || maintool == kToolCrop || maintool == kToolMoveLayer)
    return true;
  if (tool == kToolDragCopy || tool == kToolMoveLayer) return true;
  if (b.isBristle &&
      (b.squeeze.val < 0.99f || b.squeeze2.val < 0.99f || b.numOfEnabledCtrl(kCtrlSqueezeX) ||
       b.numOfEnabledCtrl(kCtrlSqueezeY) || !opt.gpuBristles || !computeReady))
    return true;
  if (adjustmentActive && adjustmentActive()) return true;
  const bool pickPending = this->pickPending();
  // A small brush mixing with the layer stays on the GPU, whose stroke
  // textures it mixes in.
  if (opt.gpuSmall && b.size.val < kSmallBrushSize && !b.ownBlend && !pickPending) return true;
  if (!b.gpuFl) return true;
  if (!dabsDrawable(b)) return true;
  return gpuPaused != 0;
}

bool _mshaders::dabsDrawable(const _brush& b) {
  // Round and form dabs with every colour way of a form, gradients (in
  // RGB and Lab documents), hardness noise, colour pick-up, brush and paper
  // textures, and bristles, each of them mixing colours or blurring, with
  // the layer or not.
  if (b.tipKind != 1 && b.tipKind != 2) return false;
  // Bristles pick up and mix colour in their own program; a partner must
  // be one the dab programs paint.
  if (b.isBristle && !b.doubleOn) return true;
  if (b.hardnessNoise && (b.tipKind != 1 || b.hardnessCurveOn)) return false;
  if (b.cloneMode) return false;
  // A partner, masking or painting, is drawn by the same programs when its
  // own dabs can be (without a double brush of its own); a masking one
  // writes only the mask, so it has no gradient.
  if (b.doubleOn) {
    if (b.partnerCopy < 0 || b.partnerCopy >= int(brushf.size())) return false;
    const _brush& partner = brushf[size_t(b.partnerCopy)];
    if (&partner == &b || partner.doubleOn || !dabsDrawable(partner)) return false;
    if (!partnerPaints(b) && partner.gradientMode != -1) return false;
  }
  return true;
}

void _mshaders::cheackSupportFunc() {
  if (!shadersReady || !gpuOn) return;
  // A stroke keeps the side it started on: its dabs must all land in the
  // same buffer.
  for (const _mazok& e : mazok)
    if (e.penDown.load() || e.pointsDrawn > 0) return;
  brushUnsupported = brush ? unsupportedFor(*brush) : 1;
  if (!remembered_) {
    remembered_ = true;
    lastUnsupported_ = false;
    keptDirectCanvas_ = directCanvas;
  }
  const bool now = brushUnsupported != 0;
  if (now == lastUnsupported_) return;
  lastUnsupported_ = now;
  if (now) {
    keptDirectCanvas_ = directCanvas;
    if (directCanvas) {
      directCanvas = 0;
      if (doc && doc[cd].layers) doc[cd].refresh();
    }
  } else {
    directCanvas = keptDirectCanvas_;
  }
  if (brush) brush->genVors();
  if (supportChanged) supportChanged(now);
}

void _mshaders::clearTexture(uint32_t* texture) {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady || !texture || *texture == 0) return;
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void _mshaders::barrier() const {
  if (noImageBarrier)
    glFlush();
  else
    glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT);
  // A fetch barrier does not order framebuffer writes before later reads of
  // the same texture; the texture barrier does.
  if (GLEW_VERSION_4_5 || GLEW_ARB_texture_barrier) glTextureBarrier();
}
