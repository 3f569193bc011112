// Frame rendering: the canvas as one textured quad per tile through the
// canvas program, with the overlays of the brush tool around it.
#include "app/selection_command_slots.h"
#include "app/frame_rendering.h"
#include "app/liquify_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/aids_slots.h"
#include "app/geometry_slots.h"
#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/colour_slots.h"
#include "app/recording_hooks.h"
#include "app/stroke_overlays.h"
#include "app/fast_export_slots.h"
#include "app/commands.h"
#include "app/file_commands.h"
#include "app/tab_previews.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/paper_texture.h"
#include "document/wrap_around.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_loading.h"
#include "gldraw/overlay_shapes.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/drawn_cursor.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "text/mtext.h"
#include "ui/wnd.h"
#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/options_bar_band.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/window_scale.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/mixer/mixing_pad.h"
#include "panels/colour_library_panel.h"
#include "panels/reference/reference_panel.h"
#include "app/keyboard.h"
#include "foundation/hotkey_ids.h"
#include "gldraw/debug_lines.h"
#include "gldraw/draw_state.h"
#include "ui/buttons.h"
#include "ui/window_ids.h"
#include "platform/x11_window.h"
#include <cmath>

#include <GL/glew.h>
#include <GL/glu.h>

// Sets up OpenGL at start-up, then draws what lies under and over the panels. Both passes begin
// with windowProjection, so window pixels with y running down are the common ground for the
// fixed-function calls and the shader matrices. The pass under the panels takes the canvas from
// the GPU engine when its direct display is on and succeeds, else from the tile textures, and then
// lays the document overlays on top. The pass over the panels adds hints, progress marks and the
// pointer. The shared state is the current document index cd, which render may swap for the length
// of a frame, and the GL state, which the canvas code hands back with blending on and texturing
// off.
std::wstring OpenGlversionString;

// ======== myGlInit ==================================================================

void myGlInit() {
  _trail trail("myGlInit");
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  // Must be set before glewInit: it makes GLEW fetch entry points even where the driver's
  // extension string does not list them.
  glewExperimental = GL_TRUE;
  glewInit();
  shad.preinit();
  // The string is null in a context without the old extension list, and that counts as not found,
  // so the program ends here too.
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!ext || !std::strstr(ext, "EXT_framebuffer_object")) {
    MessageBoxW(0, L"EXT_framebuffer_object extension was not found", L"ERROR", 0);
    std::exit(-1);
  }
  OpenGlversionString = L"OpenGL:    ";
  // The cast through uint8_t keeps a byte above 127 from turning into a negative or huge wide
  // character. A null version leaves just the prefix.
  if (const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
    for (; *v; ++v) OpenGlversionString += wchar_t(uint8_t(*v));
  glGenFramebuffersEXT(1, &g_frameBuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, g_frameBuffer);
  // The new framebuffer has no attachment yet, so an incomplete status is expected here. For that
  // reason the test below ends the program on "unsupported" and not on everything other than
  // "complete".
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT) {
    MessageBoxMy(0, L"GL_FRAMEBUFFER_UNSUPPORTED_EXT!", L"ERROR", 0);
    std::exit(0);
  }
  glClearColor(1, 1, 1, 1);
  glDisable(GL_DEPTH_TEST);
}

// ======== The canvas ================================================================

_tileaxis canvasTileAxis(int i, int n, int tileSize, int canvasSize, float zoom) {
  // The zeroed start matters: a tile that is not the last keeps edge, edgeOffset and canvasExtent
  // at 0.
  _tileaxis a{};
  // The first tile starts half a texel further out and the others are
  // shifted by half a texel, so texel centres meet without seams.
  if (i == 0) {
    // In a 256-texel texture 0.998046875 is 255.5 / 256, so the first tile samples from 0 to 255.5
    // texels.
    a.mult = 0.998046875f, a.plus = 0;
  } else {
    // Here 0.99609375 is 255 / 256 and 0.001953125 is 0.5 / 256, so the span runs from 0.5 to
    // 255.5 texels.
    a.mult = 0.99609375f, a.plus = 0.001953125f;
  }
  // The 255 is fixed, as are the factors above, while tileSize enters just the edge offset. A
  // change of the tile step has to change these constants with it.
  a.texelWidth = 255 * zoom;
  // The last tile also carries where it starts and where the canvas ends, in zoomed pixels. With n
  // = 3, tileSize 255, canvasSize 600 and zoom 2, tile 2 gets edgeOffset (510 + 0.5) * 2 = 1021
  // and canvasExtent 1200.
  if (i == n - 1) {
    a.edge = 1;
    a.edgeOffset = (float(i * tileSize) + 0.5f) * zoom;
    a.canvasExtent = float(canvasSize) * zoom;
    // A single tile is first and last at once: it starts at 0 without the half-texel shift and is
    // 255.5 wide, like the enlarged first quad in renderCanvasNew.
    if (i == 0) {
      a.edgeOffset = 0;
      a.texelWidth = 255.5f * zoom;
    }
  }
  return a;
}

namespace {

void uniform1f(GLuint p, const char* name, float v) { glUniform1f(glGetUniformLocation(p, name), v); }
void uniform1i(GLuint p, const char* name, int v) { glUniform1i(glGetUniformLocation(p, name), v); }

// Brightness of a canvas colour for choosing a black or a white mark.
float markBrightness(const _rgba& c, bool lab) {
  // A Lab document gives its r channel as the brightness directly. Otherwise the weights add up to
  // 1, so the result stays on the channels' own scale: pure green at 255 gives about 150, pure red
  // about 76.
  if (lab) return float(c.r);
  return 0.299f * float(c.r) + 0.587f * float(c.g) + 0.114f * float(c.b);
}

// An opaque background is a clear, which a software renderer fills several
// times faster than it rasterises a quad over the window. A clear ignores
// the viewport (the panels draw the canvas into a part of their texture), so
// it is cut to the viewport, within a scissor box already set; the clear
// colour and the scissor others rely on are kept.
void clearViewport(const _rgbaf& colour) {
  GLint view[4], box[4];
  GLfloat keptColour[4];
  glGetIntegerv(GL_VIEWPORT, view);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, keptColour);
  const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
  // The area is the overlap of viewport and scissor box as corner points. A viewport of 800 by 600
  // at the origin and a box of 200 by 800 at (100, 100) give x 100 to 300 and y 100 to 600.
  int x1 = view[0], y1 = view[1], x2 = view[0] + view[2], y2 = view[1] + view[3];
  if (scissored) {
    x1 = std::max(x1, box[0]), y1 = std::max(y1, box[1]);
    x2 = std::min(x2, box[0] + box[2]), y2 = std::min(y2, box[1] + box[3]);
  }
  // Leaves before any state is touched; a negative size would also be a GL error in glScissor.
  if (x2 <= x1 || y2 <= y1) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x1, y1, x2 - x1, y2 - y1);
  glClearColor(colour.r, colour.g, colour.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(keptColour[0], keptColour[1], keptColour[2], keptColour[3]);
  // The box is put back even when the test was off, since a later user may enable the test and
  // count on the old box.
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissored) glDisable(GL_SCISSOR_TEST);
}

}  // namespace

// renderCanvasNew reads it for both the program choice and the uniform and does not reset it, so
// whoever raises it has to lower it after the render.
bool canvasGreyFl = false;

// Fills the background, sets the uniforms shared by the whole canvas once, then draws one quad for
// each tile. It dereferences doc and irf unchecked, so a caller other than renderCanvas must make
// sure of both, and the projection must already be set in shirf.
void renderCanvasNew() {
  _DOCUMENT& d = doc[cd];
  _canvas& c = d.canvas;
  // Without tiles even the background is left undrawn.
  if (!c.textures) return;
  const _doctex& paper = d.paperTexture;
  const bool paperOn = paper.enabled && paper.overOn && paper.glTexture;
  const float zoom = c.scale;
  // The grid needs a canvas pixel to be more than 8 window pixels wide.
  const bool grid = opt.canvasRenderFlag && zoom > 8;
  // The program of only the steps this frame takes.
  const unsigned steps = (paperOn ? kCanvasPaper : 0u) | (d.colorMode != 0 ? kCanvasLab : 0u) |
                         (canvasGreyFl ? kCanvasGrey : 0u) | (grid ? kCanvasGrid : 0u);
  const GLuint program = shirf.canvasProgram(steps);
  c.pixelizeOnZoom();

  glDisable(GL_TEXTURE_2D);
  const _rgbaf& background = irf->themeColors[kThemeBGROUND];
  glMyColor4f(background);
  if (background.a >= 1) {
    clearViewport(background);
  } else {
    // A translucent background has to blend with what is already there, which a clear cannot do.
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(float(WindowWidth), 0);
    glVertex2f(float(WindowWidth), float(WindowHeight));
    glVertex2f(0, float(WindowHeight));
    glEnd();
  }
  // Placed after the background, so a missing program still gives a filled window, and before the
  // blend and mask changes, so there is nothing to restore.
  if (!program) return;

  // The tiles are opaque and the trimmed edge is discarded: no blending,
  // which spares a software renderer reading the window back.
  glDisable(GL_BLEND);
  // Alpha writes are off, so the tiles leave the target's alpha as the background pass made it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glUseProgram(program);

  const int T = c.texStep;
  const bool seamless = seaml.on != 0;
  const int copies = seamless ? 9 : 1;
  float w = float(c.width) * zoom;
  if (d.mirrorView) w = -w;
  const float h = float(c.height) * zoom;
  // The nine offsets form a 3 by 3 block, row by row, with entry 4 the canvas itself at zero. In a
  // mirrored view w is negative, which merely swaps the order of the left and right copies.
  const float offX[9] = {-w, 0, w, -w, 0, w, -w, 0, w};
  const float offY[9] = {-h, -h, -h, 0, 0, 0, h, h, h};

  uniform1i(program, "tex", 0);
  uniform1f(program, "width", float(c.width));
  uniform1f(program, "height", float(c.height));
  uniform1f(program, "scale", zoom);
  uniform1i(program, "grid", grid ? 1 : 0);
  uniform1f(program, "texsize", float(c.texSize));
  uniform1i(program, "colormode", d.colorMode);
  uniform1i(program, "blackwhiteFl", canvasGreyFl ? 1 : 0);
  uniform1i(program, "dcdtex_enable", paperOn ? 1 : 0);
  if (paperOn) {
    // The channel count comes from the source texture in the list; an index outside the list falls
    // back to one channel.
    const int bpp = paper.textureIndex >= 0 && size_t(paper.textureIndex) < texturef.size()
                        ? texturef[size_t(paper.textureIndex)].channels
                        : 1;
    uniform1f(program, "dcdtex_texture_sizex", float(paper.width));
    uniform1f(program, "dcdtex_texture_sizey", float(paper.height));
    uniform1f(program, "dcdtex_texoffsetx", float(paper.offsetXPx));
    uniform1f(program, "dcdtex_texoffsety", float(paper.offsetYPx));
    uniform1i(program, "dcdtex_topblendmode", paper.overBlend);
    uniform1f(program, "dcdtex_topopacity", paper.overOpacity.val);
    uniform1i(program, "dcdtex_bpp", bpp);
    uniform1i(program, "dcdtex_texture", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, paper.glTexture);
    const GLint wrap = paper.mirrored ? GL_MIRRORED_REPEAT : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // A higher pixelizeZoom switches to hard pixels earlier: 0.9 gives a limit of about 3.1, 0
    // gives 31, and 1 gives 0, which means at every zoom.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    zoom > (1 - opt.pixelizeZoom.val) * 31 ? GL_NEAREST : GL_LINEAR);
    // Unit 0 must be active again before the loop, because the tiles are bound to whichever unit
    // is active.
    glActiveTexture(GL_TEXTURE0);
  }

  for (int n = 0; n < copies; n++) {
    const int copy = seamless ? n : 4;
    for (int j = 0; j < c.texCountY; j++) {
      // The row's values are set once here and stay in the program while the inner loop changes
      // the column's values.
      const _tileaxis ay = canvasTileAxis(j, c.texCountY, T, c.height, zoom);
      uniform1f(program, "multy", ay.mult);
      uniform1f(program, "plusy", ay.plus);
      uniform1f(program, "ty", float(j * T));
      uniform1f(program, "twfy", ay.texelWidth);
      uniform1f(program, "tyf", ay.edgeOffset);
      uniform1f(program, "heightsc", ay.canvasExtent);
      uniform1i(program, "y_edge", ay.edge);
      for (int i = 0; i < c.texCountX; i++) {
        const _tileaxis ax = canvasTileAxis(i, c.texCountX, T, c.width, zoom);
        shirf.resetMatrix();
        // The pan is cut to whole pixels. renderCanvas_obvodka cuts it the same way, so the border
        // stays on the tile edges.
        shirf.sirfTranslate(float(int(c.posx)), float(int(c.posy)));
        shirf.sirfRotate(c.angle);
        if (seamless) shirf.sirfTranslate(offX[copy], offY[copy]);
        // Together with the scale by -1 below, this turns x into width - x, so the mirrored canvas
        // covers the same rectangle.
        if (d.mirrorView) shirf.sirfTranslate(float(c.width) * zoom, 0);
        const float sx = i == 0 ? 0.5f : 0, sy = j == 0 ? 0.5f : 0;
        shirf.sirfScale(zoom * (float(T) + sx), zoom * (float(T) + sy));
        if (d.mirrorView) shirf.sirfScale(-1, 1);
        // After the scale one unit is a whole tile. With T = 255 and zoom 2, tile 1 starts at 510
        // * (1 + 0.5 / 255) = 511 pixels, exactly where the first tile, 255.5 * 2 wide, ends.
        if (i > 0) shirf.sirfTranslate(float(i) + 0.5f / float(T), 0);
        if (j > 0) shirf.sirfTranslate(0, float(j) + 0.5f / float(T));
        shirf.completeMatrix(program);
        uniform1f(program, "multx", ax.mult);
        uniform1f(program, "plusx", ax.plus);
        uniform1f(program, "tx", float(i * T));
        uniform1f(program, "twfx", ax.texelWidth);
        uniform1f(program, "txf", ax.edgeOffset);
        uniform1f(program, "widthsc", ax.canvasExtent);
        uniform1i(program, "x_edge", ax.edge);
        glBindTexture(GL_TEXTURE_2D, c.textures[i + j * c.texCountX]);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      }
    }
  }

  // The overlays that follow use fixed-function drawing with blending, so the program, the blend
  // mode, the texture unit and the colour mask are all put back.
  glUseProgram(0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_TEXTURE_2D);
  // Between seamless copies a border would show as a line through the pattern, so there it depends
  // on its own option.
  if (!seamless || seaml.borderLines) renderCanvas_obvodka();
}

// Holds the null checks that renderCanvasNew relies on. When renderKaleidoscope returns true, the
// plain tiles and their border are skipped.
void renderCanvas() {
  if (!doc || !irf) return;
  if (renderKaleidoscope()) return;
  renderCanvasNew();
}

namespace {
// The document-tab previews draw the canvas as the window does.
const bool previewCanvasSet = (previewCanvasHook = renderCanvas, true);
}  // namespace

void renderCanvas_obvodka() {
  const _canvas& c = doc[cd].canvas;
  // An unturned view at scale 1 has its edges on whole pixels and needs no line.
  if (c.angle == 0 && c.scale == 1) return;
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1);
  // The line has the background's colour and is smoothed, so the stepped edge of a turned or
  // zoomed canvas fades into its surroundings. Mirroring needs no step here, as the rectangle
  // stays the same.
  glMyColor4f(irf->themeColors[kThemeBGROUND]);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(float(int(c.posx)), float(int(c.posy)), 0);
  glRotatef(c.angle, 0, 0, 1);
  glScalef(c.scale, c.scale, 1);
  const float W = float(c.width), H = float(c.height);
  glBegin(GL_LINES);
  glVertex2f(0, 0), glVertex2f(W, 0);
  glVertex2f(0, 0), glVertex2f(0, H);
  glVertex2f(0, H), glVertex2f(W, H);
  glVertex2f(W, 0), glVertex2f(W, H);
  glEnd();
  glPopMatrix();
  glDisable(GL_LINE_SMOOTH);
}

void drawRotateCenter() {
  const float cx = float(WindowWidth / 2), cy = float(WindowHeight / 2);
  _rgbaf a = irf->themeColors[kThemeSELECTION];
  // Lightens the theme colour by half the range, capped at 1: 0.3 becomes 0.8 and 0.7 becomes 1.
  a.r = a.r + 0.5f > 1 ? 1 : a.r + 0.5f;
  a.g = a.g + 0.5f > 1 ? 1 : a.g + 0.5f;
  a.b = a.b + 0.5f > 1 ? 1 : a.b + 0.5f;
  // Four bars of 8 by 2 pixels around the centre. They start 2 pixels away from it on each side,
  // which leaves the middle open.
  const float bars[4][4] = {
      {cx + 2, cy - 1, 8, 2}, {cx - 10, cy - 1, 8, 2}, {cx - 1, cy + 2, 2, 8}, {cx - 1, cy - 10, 2, 8}};
  for (const auto& b : bars) {
    drawRectUnscale(b[0], b[1], b[2], b[3], a);
    drawRectUnscale(b[0], b[1], b[2], b[3], a, 1);
  }
}

void drawCursor() {
  if (denyAction() || tool == kToolEyedropper) return;
  if (!wacom) return;
  // The two options split by pen state: cursorFlag2 allows the mark while the pen is up,
  // cursorFlag4 while it is down. With both off there is no mark.
  if (!wacom->penDown && !opt.cursorFlag2) return;
  if (wacom->penDown && !opt.cursorFlag4) return;
  const float x = mousex, y = mousey;
  const _DOCUMENT& d = doc[cd];
  const _rgba under = d.canvas.pickColorRgba(x, y);
  // White on a brightness up to 127, black above it, so the mark stands out from the canvas colour
  // under the pointer.
  const float k = markBrightness(under, d.isColorModeLAB()) <= 127 ? 1.0f : 0.0f;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glColor4f(k, k, k, 0.8f);
  // An arrow with its tip on the pointer. It is filled and then outlined because line smoothing
  // acts on the outline and not on the filled quad.
  if (opt.cursorKind == 0) {
    glBegin(GL_QUADS);
    glVertex2f(x, y), glVertex2f(x + 8, y + 3), glVertex2f(x + 4, y + 4), glVertex2f(x + 3, y + 8);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex2f(x, y), glVertex2f(x + 8, y + 3), glVertex2f(x + 4, y + 4), glVertex2f(x + 3, y + 8);
    glEnd();
  } else if (opt.cursorKind == 1) {
    glBegin(GL_LINE_LOOP);
    glVertex2f(x - 0.5f, y - 0.5f), glVertex2f(x + 0.5f, y - 0.5f);
    glVertex2f(x + 0.5f, y + 0.5f), glVertex2f(x - 0.5f, y + 0.5f);
    glEnd();
  } else {
    // Any other kind value ends up with this cross, the one mark that grows with the interface
    // scale.
    const float r = 3 * irf->uiScale;
    glBegin(GL_LINES);
    glVertex2f(x - r, y), glVertex2f(x + r, y);
    glVertex2f(x, y - r), glVertex2f(x, y + r);
    glEnd();
  }
  glDisable(GL_LINE_SMOOTH);
}

// ======== The passes ================================================================

namespace {

// Sets two separate matrix paths, the fixed-function one and the one shirf gives to shaders. They
// must agree, or shader-drawn tiles and plain GL overlays would drift apart. Height as bottom and
// 0 as top makes y run down, like the pointer coordinates.
void windowProjection() {
  glViewport(0, 0, WindowWidth, WindowHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, WindowWidth, WindowHeight, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  shirf.prepareOrtho(0, 0, float(WindowWidth), float(WindowHeight));
}

// The caret and the selection of the text being edited, over the canvas.
void drawTextOverlays() {
  _DOCUMENT& d = doc[cd];
  // The slot index is checked before it is used, so a document without layers or without a valid
  // current layer draws neither selection nor caret.
  if (!d.layers || d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return;
  _mtext& t = d.layers[d.currentLayer].text;
  const std::vector<_mtext::_quad> quads = t.selectionQuads();
  if (!quads.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(d.canvas.posx, d.canvas.posy, 0);
    glRotatef(d.canvas.angle, 0, 0, 1);
    glScalef(d.canvas.scale, d.canvas.scale, 1);
    glColor4f(100 / 255.0f, 100 / 255.0f, 1, 100 / 255.0f);
    glBegin(GL_QUADS);
    for (const _mtext::_quad& q : quads)
      for (const _vec2d& p : q.p) glVertex2f(float(p.x), float(p.y));
    glEnd();
    glPopMatrix();
  }
  _vec2d a, b;
  // The caret is drawn only when caretSegment reports one; a and b hold nothing useful otherwise.
  if (t.caretSegment(a, b)) lineGlMatrixBlackWhite(float(a.x), float(a.y), float(b.x), float(b.y), 1);
}

}  // namespace

void render() {
  _trail trail("render");
  // A stroke on the mixing pad makes the pad current; the main view keeps
  // showing the document the stroke left.
  const int current = cd;
  if (cd == 0 && mixingpad::mixer.onMixer && mixingpad::mixer.returnDoc > 0) cd = mixingpad::mixer.returnDoc;
  // Gives cd back when render returns, whichever way it leaves, so the swap above lasts for the
  // overlays too and ends with the frame.
  struct _back {
    int c;
    ~_back() { cd = c; }
  } back{current};
  allignRefreshWndUp();
  // The overlays draw with the interface scale and theme of this frame.
  syncDrawState();
  windowProjection();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  if (shad.Enable(0) && shad.directCanvas) {
    // Straight from the GPU tiles; during a pad stroke tile 0 shows the
    // user document for the frame and the pad again afterwards.
    const bool padStroke = current == 0 && cd != 0;
    // Kept over the two mixer calls and restored below, so the overlays go on with the document on
    // show even if those calls move cd.
    const int shown = cd;
    if (padStroke) shad.returnFromMixer(false);
    const bool drawn = shad.renderCanvas();
    // Has to follow the earlier returnFromMixer whether or not the drawing worked, or the running
    // pad stroke would go on without its pad.
    if (padStroke) shad.enterToMixer(false);
    cd = shown;
    // Set again because the tile fallback and the overlays count on window pixels, whatever the
    // engine left behind.
    windowProjection();
    if (!drawn) renderCanvas();
  } else {
    renderCanvas();
  }
  drawSelectionOverlays();
  drawAids();
  drawCrop();
  drawTextOverlays();
  drawLiquifyFrame();
  if (tool == kToolBrush) drawCursor();
  // The outline is left out only when the pointer is over a panel, the pen is up, cursorFlag1 is
  // off and no resize or slider drag is under way.
  if (opt.cursorFlag1 || (wacom && wacom->penDown) || tool == kToolBrushResize ||
      irf->brushResize || tool == kToolSliderDrag || !pointerOverPanel())
    drawBrushOutline(mousex, mousey);
  if (brush && cd != 0) drawRope(*brush);
  drawCloneSource();
  if (tool == kToolRotateView) drawRotateCenter();
}

void connectDirectCanvas() {
  // irf is looked up when the engine asks, so a changed theme is picked up without connecting
  // again. Without an interface the passed colours stay as they were.
  shad.canvasColours = [](_rgbaf& background, _rgbaf& bands) {
    if (!irf) return;
    background = irf->themeColors[kThemeBGROUND];
    bands = irf->themeColors[kThemeRED];
  };
  // The tool options bar's GPU button shows whether the brush paints there.
  shad.supportChanged = [](bool) {
    if (wnd) wnd[18].dirty = 1;
  };
}

namespace {

constexpr wchar_t kColourKeysBanner[] = L"Now Define HotKeys For Current Color... (ESC - for reset)";
constexpr wchar_t kBrushKeysBanner[] = L"Now Define HotKeys For Current Brush... (ESC - for reset)";

// The width of a text drawn with drawTextUnscale, whole pixels.
float unscaledTextWidth(const wchar_t* text) {
  // The text is measured outside any panel window, to match drawTextUnscale, and the window is
  // then put back for the drawing that follows.
  const int keptWindow = drawState.window;
  drawState.window = -1;
  const float width = std::ceil(getTextLengthW(text));
  drawState.window = keptWindow;
  return width;
}

// While the brush list is open to pick the brush a mask takes its settings
// from: a green bar at the top right.
void drawMaskBrushHint() {
  if (!irf->brushListPick) return;
  const wchar_t* text = L"Choose mask-brush from the Brushes panel";
  const float f = ScaleFactor(), W = float(WindowWidth);
  // The bar is 255 units wide or, for a longer text, the text's width plus 4, growing to the right
  // from a fixed left edge.
  drawRectUnscale(W - 436 * f, 2 * f, std::max(255 * f, unscaledTextWidth(text) + 4 * f), 15 * f,
                  _rgbaf{31 / 255.0f, 220 / 255.0f, 0, 1});
  drawTextUnscale(W - 435 * f, 14 * f, 1, irf->themeColors[kThemeBLACK], text);
}

// While the next chord becomes the hot key of the current colour or brush:
// a yellow bar standing on the top of the button that started it, kept on
// the screen.
void drawHotkeyBanner(int id, int button, const wchar_t* text) {
  // A hidden window or a button index beyond its list gives no banner, since there is nothing to
  // stand on.
  if (!wnd || !wnd[id].shown || button >= int(wnd[id].buttons.size())) return;
  const _wnd& w = wnd[id];
  const _button& b = w.buttons[size_t(button)];
  const float s = Scale(id);
  // The button's place is in the window's own units and needs its scale, the window's corner is
  // not. With w.x 1000, b.x 20, b.w 40 and scale 1.5 the anchor is 1000 + 40 * 1.5 = 1060.
  const float anchorX = w.x + (b.x + b.w / 2) * s, anchorY = w.y + b.y * s;
  // At least as wide as the text.
  const float bw = std::max(295.0f, unscaledTextWidth(text) + 10), bh = 15;
  float x = std::round(anchorX - bw / 2);
  // The inner max keeps the upper limit from dropping under 0, which std::clamp does not allow. In
  // a window narrower than the bar, x becomes 0.
  x = std::clamp(x, 0.0f, std::max(0.0f, float(WindowWidth) - bw));
  const float y = std::max(0.0f, std::round(anchorY - bh));
  drawRectUnscale(x, y, bw, bh, _rgbaf{1, 215 / 255.0f, 93 / 255.0f, 1});
  drawRectUnscale(x, y, bw, bh, _rgbaf{0, 0, 0, 0.35f}, 1);
  drawTextUnscale(x + 5, y + 12, 1, _rgbaf{0, 0, 0, 1}, text);
}

// The brush size beside the pointer while a drag resizes the brush.
void drawBrushSizeBox() {
  if (!brush) return;
  drawRectUnscale(mousex - 14, mousey - 20, 30, 12, _rgbaf{1, 1, 1, 100 / 255.0f});
  char size[16];
  // The size is cut, not rounded: 12.9 shows as 12.
  std::snprintf(size, sizeof(size), "%d", int(brush->size.val));
  drawTextUnscale(mousex - 6, mousey - 10, 1, _rgbaf{0, 0, 0, 1}, std::wstring(size, size + std::strlen(size)));
}

}  // namespace

void renderAfter() {
  _trail trail("renderAfter");
  // The panels are drawn between the two passes, so the window projection is set afresh.
  windowProjection();
  drawDocmenuprevs();
  if (!mixingpad::mouseInMixer()) drawPickBarOverlay();
  glow.draw();
  // Not a drawing step: the autosave gets its turn once in this pass and is told whether the
  // program is idle.
  autosave.calculate(autosaveIdle());
  tooltips.draw();
  drawMaskBrushHint();
  if (tool == kToolDefineColourKey) drawHotkeyBanner(kWndColorlib, collibpanel::kHotkey, kColourKeysBanner);
  if (tool == kToolDefineBrushKey) drawHotkeyBanner(kWndBrushes, brushespanel::kDragBrush, kBrushKeysBanner);
  // render has drawn this outline beneath the panels; during a slider drag it is drawn again above
  // them.
  if (!pointerOverPanel() && wacom && wacom->penDown && tool == kToolSliderDrag)
    drawBrushOutline(mousex, mousey);
  drawDenyCursor();
  if (tool == kToolBrushResize) drawBrushSizeBox();
  // Comes after the tooltips and banners, so the pointer lies over them.
  drawCursors();
  if (showFps) {
    drawTextUnscale(float(WindowWidth - 365), 14, 1, irf->themeColors[kThemeWHITE], L"Fps:");
    drawTextUnscale(float(WindowWidth - 335), 14, 1, irf->themeColors[kThemeWHITE],
                    std::to_wstring(int(FPS)));
  }
  irf->waitpress.make();
  drawPsdSavingProgressBar();
  brushespanel::drawResetProgress();
  drawQuickExportResult();
  mydebugprint.drawStrokes();
  // The reference panel zooms while its keys are held over it.
  if (keyb.defkeyPressed(kHkZoomIn)) reference::zoomRef(6);
  if (keyb.defkeyPressed(kHkZoomOut)) reference::zoomRef(-6);
}

// ---- Commands ----

bool cmd::gpuEnable(int level) { return shad.Enable(level); }

// Flips the flag and returns the new state. render reads it on the next frame and still needs
// shad.Enable(0) to succeed before it takes the direct path.
bool cmd::toggleGpuDisplay() {
  shad.directCanvas ^= 1;
  return shad.directCanvas != 0;
}
