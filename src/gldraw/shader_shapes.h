// The shader-based interface drawing layer `shirf`: rounded rectangles and
// buttons, capsules, circles and rings, tinted textures, one-channel masks,
// texture regions and texture previews, drawn by GLSL programs on the shared
// unit quad of vertex attribute 0.
//
// The layer keeps one projection, one base and one model matrix (4 x 4
// floats, column-major, element 12 the x translation); a program's uniform
// "VP" receives projection x model, so a model matrix that translates by
// (x, y) and then scales by (w, h) covers the pixels x..x+w, y..y+h. While the
// layer is disabled (no OpenGL 3.2, or a program failed to load) every shape
// returns without drawing; callers that can draw either way test `enabled`.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _gradientmini;

// Program slots of `_mshadersirf::programs`, as init loads them.
enum : int {
  kProgRect = 1,
  kProgCapsule = 2,
  kProgRecttex = 3,
  kProgScircle = 4,
  kProgCanvas = 5,
  kProgTexpreview = 6,
  kProgFillTexture = 7,
  kProgShinel = 8,
  kProgKaleidoscope = 9,
  kProgOnebppasalpha = 10,
  kProgTexregion = 11,
  kProgPaperPreview = 12,
  kProgSlots = 13,  // slot 0 is not used
};

// a x b of two column-major 4 x 4 matrices.
void sirfMultiply(const float a[16], const float b[16], float out[16]);
// The 256 RGBA32F texels of the slider-gradient texture: texel 0 the stop
// count n; texels 1..n (extra value, position, flag, 0) and n+1..2n (red,
// green, blue, alpha) of the stops in order of position; the rest 0.
void sliderGradTexels(const _gradientmini& g, float out[256 * 4]);

class _mshadersirf {
 public:
  bool enabled = false;
  uint32_t programs[kProgSlots] = {};
  float projection[16];
  float base[16];
  float model[16];
  uint32_t sliderGradTexture = 0;  // 1-D, 256 texels; 0 until init succeeds
  // The canvas view with only some of its steps (kCanvas* of
  // gldraw/shader_loading.h), built on first use; programs[kProgCanvas]
  // has them all. 0 where not built yet, kProgCanvas's where it failed.
  uint32_t canvasVariants[16] = {};

  // All three matrices start as the identity.
  _mshadersirf();

  // Loads the programs from the installed "/Sdata/Shadersirf/" and the
  // built-in sources (shader_loading.cpp), all but those built on first use
  // (see program); leaves `enabled` telling whether the layer can be used.
  void init();
  // The canvas program for the steps a frame needs: the variant of exactly
  // those steps, built on first use, or the program of all of them when the
  // variant cannot be built.
  uint32_t canvasProgram(unsigned features);
  // The program of a slot; those of tools and dialogs that may never open
  // (fill texture, layer highlight, kaleidoscope, paper preview) are built
  // here on first use. 0 while the layer is disabled or when the program
  // does not build (its missing file reported once).
  uint32_t program(int slot);

  // ---- Matrices ----
  // The projection of a width x height target with the origin at the top
  // left (y down); also rewrites the base matrix.
  void prepareOrtho(float x, float y, float width, float height);
  // The same with the origin at the bottom left (y up), for textures.
  void prepareOrtho_ForRenderToTexture(float x, float y, float width, float height);
  void resetMatrix();
  void sirfTranslate(float x, float y);
  void sirfScale(float x, float y);
  void sirfRotate(float degrees);
  // Uploads projection x model as "VP" of the program, which must be in use.
  void completeMatrix(uint32_t program);

  // ---- The slider gradient ----
  // Uploads the sliders' gradient (the interface's, kept with the theme).
  void createSlidersGradTexture(const _gradientmini& gradient);

  // ---- Shapes (interface units of the current window unless said) ----
  void drawRect(float x, float y, float w, float h, _rgbaf colour, bool frame, bool frameOnly,
                int inset);
  // Pixel coordinates: the rounded button, its shade a vertical blend.
  void drawRectPhInvert(float x, float y, float w, float h, _rgbaf colour, float shade,
                        bool invert);
  void drawRectPh(float x, float y, float w, float h, _rgbaf colour, float shade);
  // Pixel coordinates: the hover highlight.
  void drawRect_colorDodge(float x, float y, float w, float h, float alpha);
  // A window's background and its outline at the origin of the target.
  void drawRectFilletShapka(float w, float h, _rgbaf colour);
  void drawRectFilletShapkaFrame(float w, float h, _rgbaf colour);
  void drawCapsule(float x, float y, float w, float h, _rgbaf colour, float vertGrad);
  void drawCapsuleGrad(float x, float y, float w, float h, _rgbaf colour, float vertGrad);
  void drawCapsuleVert(float x, float y, float w, float h, _rgbaf colour);
  // A disc of radius r about (x, y), or a ring frameWidth pixels wide.
  void drawCircle(float x, float y, float r, _rgbaf colour, float frameWidth, bool writeAlpha);
  // A round handle at document point (x, y) of the current document's view.
  void drawCircleController_color(float x, float y, float size, _rgbaf colour, bool filled);
  // Composes with the model matrix as the caller left it.
  void drawRectTextured(float x, float y, float w, float h, float angle, _rgbaf colour,
                        bool red, int texture);
  void drawTexpreview(float x, float y, float w, float h, int index, float opacity);
  // k is the caller's scale.
  void drawOnebpptex(float x, float y, float w, float h, uint32_t texture, _rgbaf colour,
                     float k);
  void drawOnebpptex(float x, float y, float w, float h, float angle, uint32_t texture,
                     _rgbaf colour, float k);
  void drawTexRegion(float x, float y, float w, float h, uint32_t texture, float texWidth,
                     float texHeight, float opacity, float k);

 private:
  // The common start of a shape: false when nothing may be drawn.
  bool begin(int slot);
  // model = base, translated to (x, y) and scaled to (w, h), uploaded.
  void placeQuad(uint32_t program, float x, float y, float w, float h);
  void drawQuad();
  void end();
  void oneChannel(float x, float y, float w, float h, uint32_t texture, _rgbaf colour, float k);
};
