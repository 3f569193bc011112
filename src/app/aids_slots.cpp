// The drawing aids in the program: their hot-key slots and interface hooks,
// the pointer events handed to the guides, the ruler and the symmetry, and
// their canvas overlays (guides, ruler, Shift-line preview, symmetry axes).
#include "app/aids_slots.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "aids/aids_globals.h"
#include "aids/aids_settings.h"
#include "aids/guides.h"
#include "aids/kaleidoscope_pattern.h"
#include "aids/layer_highlight.h"
#include "aids/layer_move.h"
#include "aids/layer_snapping.h"
#include "aids/layers_to_other_doc.h"
#include "aids/mirror.h"
#include "aids/ruler.h"
#include "aids/ruler_states.h"
#include "aids/shift_line.h"
#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/documents.h"
#include "app/menu_bar.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "app/commands.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/overlay_shapes.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"
#include "stb_image.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

// Tells drawHighlight whether upTex belongs to the highlight last uploaded. It is a flag of its
// own because shinelUpload hands the buffers over to shinel.uploaded() once they are in the
// textures.
bool shinelCoverUploaded = false;

// Null when the document array does not exist yet or the current document is closed, so callers
// test the result. Index 0 passes here; the symmetry and the kaleidoscope refuse it themselves.
_DOCUMENT* currentDoc() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// The symmetry is centred at its first drawing in a run of the program.
bool mirrorFirstDraw = true;

const _rgbaf kGrey{178 / 255.f, 178 / 255.f, 178 / 255.f, 1};
const _rgbaf kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kOrange{1, 90 / 255.f, 0, 1};

// The geometry here is worked out in doubles and narrowed to float only at this last step.
void lineTo(const _vec2d& a, const _vec2d& b, float alpha, _rgbaf c) {
  lineGlMatrixColor(float(a.x), float(a.y), float(b.x), float(b.y), alpha, c);
}

// A line from p through q, len long both ways.
void throughBoth(_vec2d p, _vec2d q, double len, float alpha, _rgbaf c) {
  // The direction q - p is brought to length 1 and then stretched. With p (0,0), q (3,4) and len
  // 10, l is 5 and the line runs from (-6,-8) to (6,8).
  const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
  // Two equal points give no direction and would divide by zero; written as a negation, the test
  // drops NaN lengths as well.
  if (!(l > 0)) return;
  lineTo({p.x - len * dx / l, p.y - len * dy / l}, {p.x + len * dx / l, p.y + len * dy / l}, alpha, c);
}

// A line from p towards q, len long.
void towards(_vec2d p, _vec2d q, double len, float alpha, _rgbaf c) {
  // The same stretching as in throughBoth, but p stays the starting end: p (0,0), q (3,4) and len
  // 10 give a line from (0,0) to (6,8).
  const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
  if (!(l > 0)) return;
  lineTo(p, {p.x + len * dx / l, p.y + len * dy / l}, alpha, c);
}

void mark(double x, double y, float size) { drawRectController(float(x), float(y), 0, size); }

// ---- Guides --------------------------------------------------------------------------

void drawGuides(_DOCUMENT& d) {
  // Mode -1 draws neither the guide lines nor their handles.
  if (d.guidesMode == -1) return;
  // Static so that the vector's storage is kept from frame to frame.
  static std::vector<_aidline> lines;
  _guides& g = d.guides;
  g.layout(d.canvas.width, d.canvas.height, aidsopt.guidesDepth, aidsopt.opacity, lines);
  for (const _aidline& l : lines) lineGlMatrixBlackWhite(l.x1, l.y1, l.x2, l.y2, l.alpha, true);
  // Locked guides still show their lines; only the handles are left out.
  if (aidsopt.locked) return;
  mark(g.x, g.y, 1);
  mark(g.x3, g.y3, 1);
  mark(g.x2, g.y2, 1);
  mark(g.x1, g.y1, 1);
}

// ---- Ruler ------------------------------------------------------------------------------

_vec2d ellipsePoint(const _ruler& r, int deg) {
  // The half axes are the distances from the centre to the two handles, and deg is the ellipse's
  // parameter, not the angle seen from the centre. Only handle a gives the tilt. With centre
  // (0,0), a (0,10) and b (5,0), phi is 90 degrees: deg 0 gives (0,10), handle a itself, and deg
  // 90 gives (-5,0), the point opposite b.
  const float a = getgipf(r.cx, r.cy, r.ax, r.ay), b = getgipf(r.cx, r.cy, r.bx, r.by);
  const float phi = std::atan2(r.ay - r.cy, r.ax - r.cx), t = float(deg) * pi / 180;
  const float fx = a * std::cos(t), fy = b * std::sin(t);
  return {r.cx + fx * std::cos(phi) - fy * std::sin(phi), r.cy + fx * std::sin(phi) + fy * std::cos(phi)};
}

// The quick state selector: every saved line and ellipse, the one nearest
// the pointer (now current) in orange.
void drawStateSelector(_DOCUMENT& d) {
  _rulerstates& st = d.rulerStates;
  const _point P = calPoint(mousex, mousey);
  // The choice comes before the loop, so the orange line is the one chosen for this frame's
  // pointer.
  st.fastSelectChoice(d, {P.x, P.y}, d.canvas.scale);
  const _rgbaf other = aidsopt.colorMode == 2 ? aidsopt.color : kGrey;
  glEnable(GL_LINE_SMOOTH);
  for (int i = 0; i < int(st.states.size()); ++i) {
    const _rulerstatebuf& s = st.states[size_t(i)];
    // The first integer tells the shape: 0 a line, 1 an ellipse. A state without integers becomes
    // -1 and matches neither branch.
    const int kind = s.rints.empty() ? -1 : s.rints[0];
    // The length is checked before the floats are read, here and for the ellipse, so a state with
    // too few values is passed over instead of being read beyond its end.
    if (kind == 0 && s.rfloats.size() >= 4) {
      lineTo({s.rfloats[0], s.rfloats[1]}, {s.rfloats[2], s.rfloats[3]}, 1,
             i == st.current ? kOrange : other);
    } else if (kind == 1 && s.rfloats.size() >= 14) {
      _ruler e;
      // The saved handles go into a temporary ruler, so that ellipsePoint can serve both the saved
      // ellipses and the live one. Floats 8 to 13 are handle b, the centre and handle a, in that
      // order.
      e.bx = s.rfloats[8], e.by = s.rfloats[9], e.cx = s.rfloats[10], e.cy = s.rfloats[11];
      e.ax = s.rfloats[12], e.ay = s.rfloats[13];
      const _rgbaf c = i == st.current ? kOrange : kGrey;
      _vec2d prev = ellipsePoint(e, 0);
      for (int deg = 1; deg <= 360; ++deg) {
        const _vec2d q = ellipsePoint(e, deg);
        lineTo(prev, q, 1, c);
        prev = q;
      }
    }
  }
  glDisable(GL_LINE_SMOOTH);
}

void drawRuler(_DOCUMENT& d) {
  _ruler& r = d.ruler;
  if (!r.active) return;
  // While the state selector is the tool, the saved states are drawn in place of the live ruler.
  if (tool == kToolAidStateSelect) {
    drawStateSelector(d);
    return;
  }
  // With fixedDir off no direction is chosen (-1). When it is on, a missing choice becomes
  // direction 0, while a direction already chosen is kept.
  if (!aidsopt.fixedDir) r.shiftDir = -1;
  else if (r.shiftDir == -1) r.shiftDir = 0;
  // During a stroke the mapped pointer is already the bent stroke point.
  const _point P = calPoint(mousex, mousey);
  const _vec2d p{P.x, P.y};
  const double W = d.canvas.width, H = d.canvas.height;
  // The ghost lines through the pointer have 0.3 of the aids' opacity: at 0.5 they are drawn with
  // 0.15.
  const float alpha = aidsopt.opacity, ghost = 0.3f * aidsopt.opacity;
  const _rgbaf base = aidsopt.colorMode == 2 ? aidsopt.color : kGrey;
  // Preview 1 shows the ghost lines alone and 2 shows them with the fixed lines; 0 leaves only the
  // fixed ones. The split matters for the perspective types, where the fixed lines can be hidden
  // (see fixed below).
  const bool preview = (aidsopt.preview == 1 || aidsopt.preview == 2) && showGhostRuler();
  glEnable(GL_LINE_SMOOTH);
  if (r.type == 0) {
    // Width plus height is longer than the diagonal, so a line through any point of the canvas
    // passes its edges: on 800 by 600 it reaches 1400 each way, against a diagonal of 1000.
    throughBoth({r.x1, r.y1}, {r.x2, r.y2}, W + H, alpha, base);
    if (!aidsopt.locked) mark(r.x1, r.y1, 1), mark(r.x1, r.y1, 0.5f), mark(r.x2, r.y2, 1);
    // Adding the ruler's own direction to the pointer gives a second point, and so a parallel
    // through the pointer.
    if (preview) throughBoth(p, {p.x + r.x2 - r.x1, p.y + r.y2 - r.y1}, W + H, ghost, base);
  } else if (r.type == 1) {
    const _vec2d c{r.cx, r.cy}, a{r.ax, r.ay};
    // The length is the half axis itself, so the line ends on the ellipse at handle a and at the
    // point opposite.
    throughBoth(c, a, getgipf(r.cx, r.cy, r.ax, r.ay), alpha, base);
    _vec2d prev = ellipsePoint(r, 0);
    for (int deg = 1; deg <= 360; ++deg) {
      const _vec2d q = ellipsePoint(r, deg);
      lineTo(prev, q, alpha, base);
      prev = q;
    }
    if (preview && !aidsopt.off) {
      // Each point of the outline is passed through calculateCircleForce with the pointer's
      // position, which turns the ellipse into the curve for that pointer. The starting point goes
      // through it too, or the first segment would begin on the unbent ellipse.
      _vec2d pv = ellipsePoint(r, 0);
      r.calculateCircleForce(pv.x, pv.y, float(p.x), float(p.y));
      for (int deg = 1; deg <= 360; ++deg) {
        _vec2d q = ellipsePoint(r, deg);
        r.calculateCircleForce(q.x, q.y, float(p.x), float(p.y));
        lineTo(pv, q, ghost, base);
        pv = q;
      }
    }
    if (!aidsopt.locked) mark(r.cx, r.cy, 1), mark(r.cx, r.cy, 0.5f), mark(r.ax, r.ay, 1), mark(r.bx, r.by, 1);
  } else {
    const double L = 2 * (W + H);
    // The chosen direction is orange in every colour mode. Otherwise mode 0 gives grey, mode 2 the
    // user's colour, and any other mode the colour passed in for that direction.
    auto colourOf = [&](int which, _rgbaf mode1) {
      if (r.shiftDir == which) return kOrange;
      if (aidsopt.colorMode == 0) return kGrey;
      if (aidsopt.colorMode == 2) return aidsopt.color;
      return mode1;
    };
    const bool fixed = aidsopt.preview == 0 || aidsopt.preview == 2;
    const _vec2d* pp = r.pp;
    if (fixed) {
      // Direction 0 is drawn from pp[1] and direction 1 from pp[4], and pp[0] is joined to both.
      // The third direction has its own point, pp[8], in type 3; in type 2 it is the line from
      // pp[7] through pp[0].
      towards(pp[0], pp[4], L, alpha, base);
      towards(pp[0], pp[1], L, alpha, base);
      towards(pp[1], pp[2], L, alpha, colourOf(0, kGreen));
      towards(pp[1], pp[3], L, alpha, colourOf(0, kGreen));
      towards(pp[4], pp[5], L, alpha, colourOf(1, kBlue));
      towards(pp[4], pp[6], L, alpha, colourOf(1, kBlue));
      if (r.type == 3) {
        towards(pp[8], pp[9], L, alpha, colourOf(2, kRed));
        towards(pp[8], pp[10], L, alpha, colourOf(2, kRed));
      } else {
        towards(pp[7], pp[0], L, alpha, colourOf(2, kRed));
      }
    }
    if (preview) {
      throughBoth(pp[4], p, L, ghost, colourOf(1, kGreen));
      throughBoth(pp[1], p, L, ghost, colourOf(0, kBlue));
      // Type 3 runs the third ghost line through pp[8]. Type 2 has no such point, so its line is a
      // vertical one through the pointer, made with a second point one pixel further in y.
      if (r.type == 3) throughBoth(pp[8], p, L, ghost, colourOf(2, kRed));
      else throughBoth(p, {p.x, p.y + 1}, L, ghost, colourOf(2, kRed));
    }
    if (!aidsopt.locked) {
      mark(pp[0].x, pp[0].y, 1), mark(pp[0].x, pp[0].y, 0.5f);
      mark(pp[4].x, pp[4].y, 1), mark(pp[1].x, pp[1].y, 1), mark(pp[11].x, pp[11].y, 0.5f);
      // The small handles sit on the fixed lines, so they are shown only with them. With the ghost
      // lines alone only the main points remain, among them pp[8] in type 3.
      if (fixed) {
        for (int i : {2, 3, 5, 6}) mark(pp[i].x, pp[i].y, 0.5f);
        if (r.type == 2) mark(pp[7].x, pp[7].y, 1);
        else mark(pp[8].x, pp[8].y, 1), mark(pp[9].x, pp[9].y, 0.5f), mark(pp[10].x, pp[10].y, 0.5f);
      } else if (r.type == 3) {
        mark(pp[8].x, pp[8].y, 1);
      }
    }
  }
  glDisable(GL_LINE_SMOOTH);
}

// ---- Shift line -----------------------------------------------------------------------------

void drawShiftLine(_DOCUMENT& d) {
  // The preview is for aiming, before the stroke: it goes away once the pen is down. Without a
  // tablet object the pen counts as up.
  if (!(shiftd.on || shiftd.second) || (wacom && wacom->penDown)) return;
  const uint8_t lock = shiftd.on;
  shiftd.on = 0;  // the preview's end follows the pointer, not the axis lock
  const _point P = calPoint(mousex, mousey);
  // The lock is put back at once, so that only calPoint sees it cleared; previewPoints and the
  // rest of the program find the real state.
  shiftd.on = lock;
  static std::vector<_vec2d> pts;
  shiftd.previewPoints({P.x, P.y}, pts);
  glEnable(GL_BLEND);
  // Starts at 1 because each segment runs from the point before it; with no point or a single one
  // nothing is drawn.
  for (size_t i = 1; i < pts.size(); ++i) {
    // The grey is taken anew for each segment from the canvas colour under its far end, so one
    // line can change its shade along the way.
    const float k = shiftLineGrey(d.canvas.pickColorRgbaPoint(float(pts[i].x), float(pts[i].y)),
                                  d.isColorModeLAB());
    glColor4f(k, k, k, 0.8f);
    lineGlMatrix(float(pts[i - 1].x), float(pts[i - 1].y), float(pts[i].x), float(pts[i].y));
  }
}

// ---- Symmetry -------------------------------------------------------------------------------

void drawMirror(_DOCUMENT& d) {
  _mirror* m = d.mirror;
  if (!m || !m->on || cd == 0) return;
  glEnable(GL_LINE_SMOOTH);
  if (mirrorFirstDraw) {
    mirrorFirstDraw = false;
    // A document whose states came from its file keeps them where they were.
    if (d.rulerPosUnset) {
      // The centre and the axis handle move together, which keeps the axis' angle and length. With
      // the centre at (100,100), the handle at (100,50) and a canvas of 800 by 600, they become
      // (400,300) and (400,250). The offset must be taken before the centre is overwritten.
      const double ox = float(m->cx - m->ax), oy = float(m->cy - m->ay);
      m->cx = d.canvas.width / 2, m->cy = d.canvas.height / 2;
      m->ax = m->cx - ox, m->ay = m->cy - oy;
    }
  }
  static std::vector<float> lines;
  m->axisLines(float(d.canvas.width), float(d.canvas.height), lines);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // axisLines gives four floats to a line: x1, y1, x2, y2. The i + 3 test keeps the loop from
  // reading past an incomplete last group.
  for (size_t i = 0; i + 3 < lines.size(); i += 4)
    lineGlMatrixBlackWhite(lines[i], lines[i + 1], lines[i + 2], lines[i + 3], aidsopt.opacity, true);
  if (!aidsopt.locked) {
    mark(m->cx, m->cy, 1);
    mark(m->ax, m->ay, 1);
  }
  // The circle runs round the centre through the axis handle, at half the opacity of the axes.
  if (m->distSource)
    circleGlMatrixBlackWhite(float(m->cx), float(m->cy),
                             getgipf(float(m->cx), float(m->cy), float(m->ax), float(m->ay)),
                             aidsopt.opacity / 2);
  glDisable(GL_LINE_SMOOTH);
}


// ---- Kaleidoscope -------------------------------------------------------------------------

void drawKaleidoscopeRays(_DOCUMENT& d) {
  _kalei& k = d.kalei;
  if (!k.on || cd == 0) return;
  // A request served once: it is cleared here and the centre goes to the middle of the canvas, on
  // a whole pixel.
  if (k.recentre) {
    k.recentre = 0;
    const double nx = int(d.canvas.width / 2), ny = int(d.canvas.height / 2);
    // The handle takes the same shift as the centre, so the angle and the radius stay. It must be
    // moved before k.center is replaced, because the shift is measured from the old centre.
    k.handle.x = float(k.handle.x + nx - k.center.x);
    k.handle.y = float(k.handle.y + ny - k.center.y);
    k.center = {nx, ny};
  }
  const _kaleiframe f = kaleiPrepare(k);
  const float cx = float(k.center.x), cy = float(k.center.y);
  const float axis = getAlfa(cx, cy, float(k.handle.x), float(k.handle.y));
  const float t = getgipf(cx, cy, float(k.handle.x), float(k.handle.y));
  const float W = float(d.canvas.width), H = float(d.canvas.height);
  // In mode 1 the rays end at the handle's distance, the radius of the cell. Otherwise they are as
  // long as the canvas diagonal and cross all of it.
  const float L = k.mode == 1 ? t : std::sqrt(W * W + H * H);
  // Each line passes through the centre and so makes two rays, which is why half as many lines are
  // enough: six segments give three lines, 60 degrees apart.
  const int v = (f.segments + 1) / 2;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  float phi = axis;
  for (int i = 0; i < v; ++i, phi += pi / float(v)) {
    lineGlMatrixBlackWhite(cx + L * std::cos(phi), cy + L * std::sin(phi), cx + L * std::cos(phi + pi),
                           cy + L * std::sin(phi + pi), aidsopt.opacity, true);
    // The first two rays bound one wedge, the first of them running through the handle. They are
    // drawn over again in colour from the centre outwards.
    if (i < 2) {
      const float keep = opt.lineWidth.val;
      // The line width option is borrowed to make these rays one unit thicker and put back below;
      // leaving it changed would alter the user's setting.
      opt.lineWidth.val = keep + 1;
      lineGlMatrixCyanBlue(cx + L * std::cos(phi), cy + L * std::sin(phi), cx, cy, 1);
      // Closes the wedge of the mode 1 cell: from the end of the second ray to the handle, which
      // is the end of the first.
      if (k.mode == 1 && i == 1)
        lineGlMatrixCyanBlue(cx + t * std::cos(phi), cy + t * std::sin(phi), float(k.handle.x),
                             float(k.handle.y), 1);
      opt.lineWidth.val = keep;
    }
  }
  if (k.mode == 0 && k.duplicate) {
    // Half the side of the square cell whose corners lie at the handle's distance: with t 100, E
    // is about 70.7 and the side about 141.4. renderKaleidoscope sizes its square from the same
    // radius.
    const float E = t * std::sqrt(2.0f) / 2;
    lineGlMatrixCyanBlue(cx - E, cy - E, cx + E, cy - E, 1);
    lineGlMatrixCyanBlue(cx + E, cy - E, cx + E, cy + E, 1);
    lineGlMatrixCyanBlue(cx + E, cy + E, cx - E, cy + E, 1);
    lineGlMatrixCyanBlue(cx - E, cy + E, cx - E, cy - E, 1);
  }
  if (!k.handlesFixed) {
    mark(cx, cy, 1);
    // The larger circle goes first, so that the smaller one drawn over it leaves a rim of the
    // lighter blue.
    shirf.drawCircleController_color(float(k.handle.x), float(k.handle.y), 1.2f,
                                     _rgbaf{76 / 255.f, 153 / 255.f, 204 / 255.f, 1}, true);
    shirf.drawCircleController_color(float(k.handle.x), float(k.handle.y), 1.0f,
                                     _rgbaf{0, 51 / 255.f, 102 / 255.f, 1}, true);
  }
}

// These helpers need the program to be in use, since glUniform writes to the current one. A name
// the program does not have gives location -1, which OpenGL ignores.
void setUniform1f(GLuint p, const char* n, float v) { glUniform1f(glGetUniformLocation(p, n), v); }
void setUniform1i(GLuint p, const char* n, int v) { glUniform1i(glGetUniformLocation(p, n), v); }
void setUniform2f(GLuint p, const char* n, float x, float y) { glUniform2f(glGetUniformLocation(p, n), x, y); }

// ---- Hovered-layer highlight ------------------------------------------------------------

bool shinelReady = false;

void shinelInit() {
  if (shinelReady) return;
  // Set before any step that can fail, so the loading is tried once in a run; a missing or
  // unreadable picture is not opened again at every frame.
  shinelReady = true;
  if (!shinel.enabled) return;
  FILE* f = _wfopen(getExePath(L"/Icons/stripes.png"), L"rb");
  if (!f) return;
  int w = 0, h = 0, n = 0;
  // One channel, whatever the file holds.
  uint8_t* px = stbi_load_from_file(f, &w, &h, &n, 1);
  std::fclose(f);
  if (!px) return;
  glGenTextures(1, &shinel.stripesTex);
  glBindTexture(GL_TEXTURE_2D, shinel.stripesTex);
  // The rows are one byte a pixel without padding. With the default alignment of 4, OpenGL would
  // take a row 30 pixels wide to be 32 bytes long and the picture would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, px);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // This filter needs a full set of mipmaps; until glGenerateMipmap below has run, the texture is
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glGenerateMipmap(GL_TEXTURE_2D);
  stbi_image_free(px);
  // These two get only their names and settings here; their size and pixels come with each
  // shinelUpload. They have no mipmaps, hence the plain linear filter.
  for (uint32_t* tex : {&shinel.layerTex, &shinel.upTex}) {
    glGenTextures(1, tex);
    glBindTexture(GL_TEXTURE_2D, *tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
}

void shinelUpload() {
  // Without a finished buffer the textures keep what they had.
  if (!shinel.buf) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, shinel.layerTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, shinel.rWidth, shinel.rHeight, 0, GL_RED, GL_UNSIGNED_BYTE, shinel.buf);
  // The cover is optional and has the same size as the layer's mask. Without one upTex is left
  // alone, and the flag set below keeps its old content from being used.
  if (shinel.upBuf) {
    glBindTexture(GL_TEXTURE_2D, shinel.upTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, shinel.rWidth, shinel.rHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 shinel.upBuf);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Read before uploaded() runs, so the answer does not depend on what that call does with the
  // buffers.
  const bool cover = shinel.upBuf != nullptr;
  shinel.uploaded();
  shinelCoverUploaded = cover;
}

// The canvas part of the window: not under the options bar or docked panels.
void shinelRect(int& x, int& y, int& right, int& bottom) {
  x = y = 0, right = WindowWidth, bottom = WindowHeight;
  // With the panels hidden the whole window counts as canvas.
  if (!irf || !irf->panelsShown) return;
  if (wnd && wnd[kWndUp].shown) y = int(wnd[kWndUp].y + float(Scale(18)) * wnd[kWndUp].h);
  float left = 0, rightMargin = 0;
  // Columns 0 to 2 stand on the left and 3 to 5 on the right; each one that is not empty takes its
  // width and 4 pixels more. Left columns of 200 and 100 give x = 308, and one of 250 on the right
  // of a 1600 window gives right = 1346.
  for (int c = 0; c < 3; ++c)
    if (!irf->margs[c].isEmpty()) left += irf->margs[c].w + 4;
  for (int c = 3; c < 6; ++c)
    if (!irf->margs[c].isEmpty()) rightMargin += irf->margs[c].w + 4;
  x = int(left);
  right = WindowWidth - int(rightMargin);
}

bool pickModeActive() { return tool == kToolLayerSelect || (wnd && wnd[kWndSelectLayer].shown); }

void drawHighlight(_DOCUMENT& d) {
  shinelInit();
  if (!shinel.enabled || !shirf.enabled) return;
  // The layer under the pointer in the pick mode.
  if (tool == kToolLayerSelect && shinel.onPick) {
    // A negative slot means no layer was found. A new build starts only when the slot differs from
    // the present one, so a pointer resting on a layer does not start it again at each frame.
    const int slot = d.layerFastSelect(false);
    if (slot >= 0 && slot != shinel.layer) shinel.startMakeBuf_forThread(slot);
  }
  // Putting the pen down ends a flash at once instead of letting it fade.
  if (shinel.flash && wacom && wacom->penDown) shinel.flash = 0, shinel.flashTime = 0;
  if (!shinel.showFor(cd, _shinelayers::viewOf(d), pickModeActive())) return;
  // The texture may still hold a layer of another document, or none at all; it is drawn only over
  // the document it was made for.
  if (shinel.texDoc != cd || shinel.texLayer < 0) return;
  const GLuint program = shirf.program(kProgShinel);
  if (!program) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  // Only the colours are written, and the window's alpha stays as it was. The full mask is set
  // again at the end, as later drawing depends on it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glUseProgram(program);
  shirf.resetMatrix();
  // The matrix carries the strip's corners onto the highlight's rectangle: scaled to its size
  // first, then moved to rX, rY.
  shirf.sirfTranslate(float(shinel.rX), float(shinel.rY));
  shirf.sirfScale(float(shinel.rWidth), float(shinel.rHeight));
  shirf.completeMatrix(program);
  float opacity = shinel.snapMode ? 0.4f : 0.8f;
  // The flash fades in a straight line and is gone at flashTime 0.5: at 0.25, an opacity of 0.8
  // has fallen to 0.4.
  if (shinel.flash) opacity *= 1 - 2 * shinel.flashTime;
  const _rgbaf c = shinel.snapMode ? _rgbaf{1, 0, 1, 1} : irf->themeColors[kThemeSELECTION];
  setUniform1f(program, "otn", shinel.rHeight > 0 ? float(shinel.rWidth) / float(shinel.rHeight) : 1);
  setUniform1f(program, "opacity", opacity);
  glUniform4f(glGetUniformLocation(program, "color"), c.r, c.g, c.b, c.a);
  // The cover is used only if the last upload brought one; otherwise upTex could hold the cover of
  // an earlier highlight.
  const bool cover = shinel.upEnabled && !shinel.snapMode && shinelCoverUploaded;
  setUniform1i(program, "upEnable", cover ? 1 : 0);
  if (cover) {
    setUniform1i(program, "uptex", 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shinel.upTex);
  }
  // The units are filled from the highest down, so that unit 0 is the active one when the drawing
  // ends, as code that binds without choosing a unit expects.
  setUniform1i(program, "masktex", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shinel.stripesTex);
  setUniform1f(program, "maskScale", 100.0f);
  setUniform1i(program, "tex", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shinel.layerTex);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glUseProgram(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// ---- Layers into another document ---------------------------------------------------------

int tabUnderPointer() {
  if (!irf || !wnd || !doc) return -1;
  _wnd& bar = wnd[kWndTopMenu];
  for (int k = 0; k < 10; ++k) {
    // The first tab button stands for document 1; document 0 has none.
    const int index = k + 1;
    const size_t b = size_t(kBarFirstTab + k);
    // The index is checked against the array before the document is looked at, and the button's
    // place before the bar is read.
    if (index >= kDocumentCount || !doc[index].isOpen() || b >= bar.buttons.size()) continue;
    const _button& t = bar.buttons[b];
    if (irf->mouseInRect(t.x, t.y, t.w, t.h, 6)) return index;
  }
  return -1;
}

void drawShineRect(_DOCUMENT& d) {
  // Frames the document the dragged layers would land in, so it is drawn only with the pen down
  // and another document than the source in view.
  if (tool != kToolLayersToOtherDocument || !wacom || !wacom->penDown || cd == lmio.srcDoc || !wnd) return;
  // Nothing is framed while the pointer is still up in the strip of the top menu, where the tabs
  // are.
  if (mousey < Scale(6) * wnd[kWndTopMenu].h) return;
  const _canvas& c = d.canvas;
  glPushMatrix();
  // The canvas' own placing: a point is scaled first, then turned, then moved, so the rectangle
  // below can be given in canvas pixels.
  glTranslatef(c.posx, c.posy, 0);
  glRotatef(c.angle, 0, 0, 1);
  glScalef(c.scale, c.scale, 1);
  drawRectUnscaleRev(0, 0, float(c.width), float(c.height), irf->themeColors[kThemeSELECTION], 3, 0);
  glPopMatrix();
}

// ---- Layer snapping ---------------------------------------------------------------------

void drawLayerSnap(_DOCUMENT& d) {
  const bool penDown = wacom && wacom->penDown;
  if (!lsnap.showLines(penDown, tool, d.cut.active)) return;
  for (int slot : {lsnap.xLayer, lsnap.yLayer}) {
    // Leaves out an axis without a snapping layer, and the current layer itself. The range test
    // also guards the layers array.
    if (slot < 0 || slot >= kLayerSlots || slot == d.currentLayer) continue;
    const _rectd& r = d.layers[slot].layerpixelsRect;
    const float x1 = float(r.x1), y1 = float(r.y1), x2 = float(r.x2), y2 = float(r.y2);
    lineGlMatrixBlackWhite(x1, y1, x2, y1, 0.5f);
    lineGlMatrixBlackWhite(x2, y1, x2, y2, 0.5f);
    lineGlMatrixBlackWhite(x2, y2, x1, y2, 0.5f);
    lineGlMatrixBlackWhite(x1, y2, x1, y1, 0.5f);
  }
  glDisable(GL_TEXTURE_2D);
  // OpenGL refuses a line width of zero or less, so such a setting falls back to 1.
  glLineWidth(opt.lineWidth.val > 0 ? opt.lineWidth.val : 1);
  glColor4ub(255, 0, 255, 255);
  if (lsnap.xSnapped)
    lineGlMatrix(float(lsnap.xLine[0]), float(lsnap.xLine[1]), float(lsnap.xLine[2]), float(lsnap.xLine[3]));
  if (lsnap.ySnapped)
    lineGlMatrix(float(lsnap.yLine[0]), float(lsnap.yLine[1]), float(lsnap.yLine[2]), float(lsnap.yLine[3]));
  glLineWidth(1);
}

// The move tool's drag; the previous step's pointer is the one the Shift
// lock compares with. A step that comes while the canvas has not yet shown
// the last one is passed over, as the next one brings the layer on; the
// last step of a drag has none after it, so it is owed, and the turn that
// finds the canvas shown takes it (layerMoveCatchUp): the layer comes to
// rest under the pointer however busy the program was.
float moveLastX = 0, moveLastY = 0;
bool moveOwed = false;

// True only while the pen is down with the move tool and a move is open on this document; both a
// pointer move and an owed step require it.
bool layerMoveDragging(const _DOCUMENT& d) {
  return tool == kToolMoveLayer && wacom && wacom->penDown && layerMoveOpen(d);
}

void layerMoveStep(_DOCUMENT& d) {
  moveOwed = false;
  // The program's old pointer is replaced by that of the last step taken, since events may have
  // been passed over in between. If the last step was at x 100, one at 110 was passed over and
  // this one is at 125, the drag compares 125 with 100, not with 110.
  mouseoldx = moveLastX, mouseoldy = moveLastY;
  layerMoveDrag(d);
  moveLastX = mousex, moveLastY = mousey;
}

void layerMoveCatchUp(_DOCUMENT& d) {
  if (!moveOwed) return;
  // A drag that is over has nothing left to catch up with, so the debt is dropped and cannot move
  // a layer later.
  if (!layerMoveDragging(d)) {
    moveOwed = false;
    return;
  }
  // Both must be clear: no rebuild under way and no tile waiting for upload. Otherwise the step
  // stays owed for a later turn.
  if (!d.rebuildUnder && d.needUpload.load() == 0) layerMoveStep(d);
}

void layerMoveMouse(_DOCUMENT& d, unsigned msg) {
  if (msg == kMsgLeftDown) {
    // A new press never inherits a step from an earlier drag.
    moveOwed = false;
    if (tool != kToolMoveLayer || pointerOverPanel() || d.cut.active || denyAction()) return;
    if (d.cut.overSelection && d.selectionActive) return;  // lifts the selection instead
    // The starting pointer is noted only when the press was accepted; the first step compares with
    // it.
    if (layerMovePress(d)) moveLastX = mousex, moveLastY = mousey;
  } else if (msg == kMsgMove) {
    if (!layerMoveDragging(d)) return;
    if (d.rebuildUnder || d.needUpload.load() != 0) {
      moveOwed = true;
      return;
    }
    layerMoveStep(d);
  } else if (msg == kMsgLeftUp) {
    // The owed step is taken here without waiting for the canvas, and before layerMoveRelease
    // below, because no later event of this drag will bring it.
    if (moveOwed && tool == kToolMoveLayer) {
      mouseoldx = moveLastX, mouseoldy = moveLastY;
      layerMoveLastStep(d);
    }
    moveOwed = false;
    if (tool == kToolLayersToOtherDocument) {
      // Released over another document: the dragged layers are copied in.
      mouseFlags.pressTool = -1;
      // The source index is checked before the array is read, and a release over the source
      // document itself copies nothing.
      if (lmio.srcDoc >= 0 && lmio.srcDoc < kDocumentCount && lmio.srcDoc != cd) lmio.make(d, doc[lmio.srcDoc]);
      shinel.snapMode = 0;
      return;
    }
    // Reached with every tool but the one handled above, not with the move tool alone.
    layerMoveRelease(d);
  }
}

}  // namespace

// Fills the function slots through which the aids reach the program's cursors, keys, panels and
// documents. The lambdas capture nothing and look at the globals when called, so irf may still be
// null at this point.
void connectAidsSlots() {
  aidsopt.disableTool = [] { disableTool(); };
  aidsopt.showCursor = [](int c) { keybint::showCursor(c); };
  aidsopt.windowActive = [] { return pointerOverPanel(); };
  aidsopt.selectorHeld = [] { return keyb.defkeyPressed(kHkChooseAidState) != 0; };
  // The aids' own cursors: a handle, turning, the quick ruler, the selector.
  aidsopt.moveCursor = 40, aidsopt.turnCursor = 41, aidsopt.quickRulerCursor = 42, aidsopt.selectorCursor = 43;
  shinelRectHook = shinelRect;
  shinelUploadHook = shinelUpload;
  lmioTabUnderPointer = tabUnderPointer;
  lmioChangeDoc = [](int from, int to) { changeDoc(from, to); };
  lmioCapture = [](bool on) {
    if (irf) irf->pointerCaptured = on ? 1 : 0;
  };
}

void aidsMouse(unsigned msg) {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  // Refreshed at each event and each drawing, so the aids follow a change of the interface scale
  // without being told.
  if (irf) aidsopt.uiScale = irf->uiScale;
  d->guides.getMessage(msg);
  d->ruler.getMessage(msg);
  if (d->mirror) d->mirror->getMessage(msg);
  kaleiMouse(*d, msg);
  layerMoveMouse(*d, msg);
  // Cleared last, after every aid has had the release, so that each can still see whether a handle
  // was being dragged.
  if (msg == kMsgLeftUp) aidsopt.handleDrag = 0;
}

// The order here is the order of overlap: what is drawn later lies over what came before, with the
// frame of the receiving document on top.
void drawAids() {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  if (irf) aidsopt.uiScale = irf->uiScale;
  drawGuides(*d);
  drawRuler(*d);
  drawShiftLine(*d);
  drawMirror(*d);
  drawKaleidoscopeRays(*d);
  drawHighlight(*d);
  drawLayerSnap(*d);
  drawShineRect(*d);
  glLineWidth(1);
}

void aidsIdleTurn() {
  // The rest over another document's tab and the highlight's flash are
  // timed by the turns, not by the frames drawn; a finished highlight is
  // uploaded here, once.
  lmio.calcTimer(float(FPSherz));
  if (_DOCUMENT* d = currentDoc()) {
    // The textures must exist before onTimer, which may lead to an upload; an idle turn can come
    // before the first frame.
    shinelInit();
    shinel.onTimer(float(FPSherz), pickModeActive(), d->rebuildUnder != 0);
    layerMoveCatchUp(*d);
  }
}

bool renderKaleidoscope() {
  // False means that nothing has been drawn, here as in the check for the textures and the program
  // below.
  if (!doc || cd == 0 || !doc[cd].isOpen() || !doc[cd].kalei.on) return false;
  _DOCUMENT& d = doc[cd];
  _canvas& c = d.canvas;
  _kalei& k = d.kalei;
  const GLuint program = shirf.program(kProgKaleidoscope);
  if (!c.textures || !program) return false;
  c.pixelizeOnZoom();
  glDisable(GL_TEXTURE_2D);
  glMyColor4f(irf->themeColors[kThemeBGROUND]);
  glBegin(GL_QUADS);
  glVertex2f(0, 0), glVertex2f(float(WindowWidth), 0);
  glVertex2f(float(WindowWidth), float(WindowHeight)), glVertex2f(0, float(WindowHeight));
  glEnd();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Set only after the background, which is filled with its alpha; the pieces then blend their
  // colours and leave that alpha as it is.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // The preview is shown unrotated and unflipped.
  c.angle = 0;
  d.mirrorView = 0;
  const _kaleiframe f = kaleiPrepare(k);
  glUseProgram(program);

  const float z = c.scale, T = float(c.texStep);
  const float ccx = float(k.center.x) * z, ccy = float(k.center.y) * z;
  // The angle is brought into one turn, 0 to 2 pi, by whole turns: -pi/2 becomes 3 pi/2.
  float dop = f.angle;
  while (dop < 0) dop += 2 * pi;
  while (dop > 2 * pi) dop -= 2 * pi;
  // G is the angle of one wedge, 60 degrees with six segments, and R the handle's distance in
  // canvas pixels, not yet zoomed.
  const float G = 2 * pi / float(f.segments), R = getgipf(float(k.center.x), float(k.center.y),
                                                          float(k.handle.x), float(k.handle.y));
  setUniform1i(program, "mode", k.mode);
  setUniform1i(program, "duplFl", k.mode == 0 && k.duplicate ? 1 : 0);
  setUniform1i(program, "n", f.segments);
  setUniform1f(program, "ccx", ccx);
  setUniform1f(program, "ccy", ccy);
  setUniform1f(program, "dopangle", dop);
  setUniform1i(program, "tex", 0);
  setUniform1f(program, "width", float(c.width));
  setUniform1f(program, "height", float(c.height));
  setUniform1f(program, "twf", 255 * z);
  setUniform1f(program, "widthsc", float(c.width) * z);
  setUniform1f(program, "heightsc", float(c.height) * z);
  setUniform1i(program, "x_edge", 1);
  setUniform1i(program, "y_edge", 1);
  setUniform1f(program, "scale", z);
  // The pixel grid needs both the option and a zoom above 8.
  setUniform1i(program, "grid", opt.canvasRenderFlag && z > 8 ? 1 : 0);
  setUniform1f(program, "texsize", float(c.texSize));
  setUniform1i(program, "colormode", d.colorMode);
  setUniform1i(program, "dcdtex_enable", 0);
  // The cell polygon in zoomed canvas coordinates.
  _vec2d poly[6];
  // With six segments the corners are 60 degrees apart and start half a wedge past dop, so dop
  // itself points at the middle of an edge.
  if (k.mode == 1) {
    for (int i = 0; i < 6; ++i) {
      const double a = double(i) * G + dop + G / 2;
      poly[i] = {ccx + R * z * std::cos(a), ccy + R * z * std::sin(a)};
    }
  } else {
    // The square's side is the diagonal of R by R, cut to whole canvas pixels: R 100 gives 141,
    // and E is 70.5 at zoom 1. The copies below use the same cut side, so the cells meet without
    // gaps.
    const double E = int(std::hypot(R, R)) * z / 2.0;
    poly[0] = {ccx - E, ccy - E}, poly[1] = {ccx + E, ccy - E};
    poly[2] = {ccx + E, ccy + E}, poly[3] = {ccx - E, ccy + E};
    // The program takes six points in either mode, so the square repeats its last corner.
    poly[4] = poly[5] = poly[3];
  }
  const char* names[6] = {"p0", "p1", "p2", "p3", "p4", "p5"};
  for (int i = 0; i < 6; ++i) setUniform2f(program, names[i], float(poly[i].x), float(poly[i].y));

  // The copies: their offset and, for mirrored square cells, the flips.
  struct _copy {
    float dx, dy;
    int flipX, flipY;
  };
  std::vector<_copy> copies;
  if (k.mode == 1) {
    copies.push_back({0, 0, 0, 0});
    // The distance between two corners that are two apart equals the distance between the centres
    // of neighbouring hexagons: about 173.2 for a radius of 100. The six copies lie in the
    // directions of the edges, not of the corners.
    const double step = std::hypot(poly[0].x - poly[2].x, poly[0].y - poly[2].y);
    for (int i = 0; i < 6; ++i) {
      const double a = double(dop) + double(i) * pi / 3;
      copies.push_back({float(step * std::cos(a)), float(step * std::sin(a)), 0, 0});
    }
  } else if (k.duplicate) {
    const float side = float(int(std::hypot(R, R))) * z;
    // Three by three cells round the middle one. With duplicateFlag the side columns are flipped
    // in x, the outer rows in y and the corners in both, so neighbours meet as mirror images; the
    // middle cell is never flipped.
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        copies.push_back({float(i) * side, float(j) * side, k.duplicateFlag && i != 0,
                          k.duplicateFlag && j != 0});
  } else {
    copies.push_back({0, 0, 0, 0});
  }
  const float half = pi / float(f.segments);
  const float side = float(int(std::hypot(R, R))) * z;
  const float degrees = 180 / pi;
  // Every copy draws every wedge from all the tiles that can touch the source wedge, so the work
  // grows with copies times segments: nine copies of eight segments make 72 passes over the tiles.
  for (const _copy& cp : copies) {
    for (int seg = 0; seg < f.segments; ++seg) {
      for (int j = 0; j < c.texCountY; ++j) {
        // Neighbouring tiles share a border texel and meet at its centre, so filtering leaves no
        // seam. With 256 texels and a step of 255, tile 0 covers 0 to 255.5, and 255.5/256 is
        // 511/512; tile 1 goes on from 255.5, reading from half a texel in. The x values below
        // follow the same rule.
        const float my = j == 0 ? 511.f / 512 : 255.f / 256, py = j == 0 ? 0 : 0.5f / 256;
        setUniform1f(program, "multy", my);
        setUniform1f(program, "plusy", py);
        setUniform1f(program, "ty", float(j) * T);
        setUniform1f(program, "tyf", (float(j) * T + 0.5f) * z);
        for (int i = 0; i < c.texCountX; ++i) {
          // Tiles that do not reach the source wedge are skipped before any matrix is built.
          if (!texquadInAngle(k, f.segments, i, j, ccx, ccy, dop, half, T, z, c.width, c.height)) continue;
          shirf.resetMatrix();
          // Whole window pixels keep the tiles sharp. From here on each call acts inside the ones
          // before it, so the last one written is the first applied to a corner.
          shirf.sirfTranslate(float(int(c.posx)), float(int(c.posy)));
          // The copy: moved to its cell, mirrored about the shared cell edge.
          if (cp.flipX || cp.flipY) {
            // Mirroring about the shared edge also moves the copy into its cell. With ccx 100,
            // side 140 and dx 140, ex is 170 and the centre goes to 2 * 170 - 100 = 240, which is
            // 100 + dx; no further shift is needed on a flipped axis.
            const float ex = ccx + (cp.dx > 0 ? side / 2 : -side / 2), ey = ccy + (cp.dy > 0 ? side / 2 : -side / 2);
            shirf.sirfTranslate(cp.flipX ? ex : 0, cp.flipY ? ey : 0);
            shirf.sirfScale(cp.flipX ? -1.f : 1.f, cp.flipY ? -1.f : 1.f);
            shirf.sirfTranslate(cp.flipX ? -ex : cp.dx, cp.flipY ? -ey : cp.dy);
          } else {
            shirf.sirfTranslate(cp.dx, cp.dy);
          }
          // The piece: the source wedge turned onto wedge seg, or mirrored
          // onto it across the line between them.
          shirf.sirfTranslate(ccx, ccy);
          if (k.segmentFlag && seg % 2 == 0) {
            // Turning back by beta, flipping y and turning forward mirrors across the line at
            // beta, so an angle a becomes 2 beta - a. The direction dop goes to dop + (seg + 1) *
            // G, just where the plain turn below would take it; only the wedge's inside is
            // reversed.
            const float beta = dop + float(seg + 1) * G / 2;
            shirf.sirfRotate(beta * degrees);
            shirf.sirfScale(1, -1);
            shirf.sirfRotate(-beta * degrees);
          } else {
            // The last segment turns by a full circle, which leaves the source wedge in its own
            // place.
            shirf.sirfRotate(float(seg + 1) * G * degrees);
          }
          shirf.sirfTranslate(-ccx, -ccy);
          const float sx = i == 0 ? 0.5f : 0, sy = j == 0 ? 0.5f : 0;
          // The first column and row are half a pixel larger, to match the texture ranges set
          // above.
          shirf.sirfScale(z * (T + sx), z * (T + sy));
          // The shift is in units of the scaled tile: i + 0.5/T times z * T is z * (i * T + 0.5),
          // the same start as txf gives the program.
          if (i > 0) shirf.sirfTranslate(float(i) + 0.5f / T, 0);
          if (j > 0) shirf.sirfTranslate(0, float(j) + 0.5f / T);
          shirf.completeMatrix(program);
          setUniform1f(program, "multx", i == 0 ? 511.f / 512 : 255.f / 256);
          setUniform1f(program, "plusx", i == 0 ? 0 : 0.5f / 256);
          setUniform1f(program, "tx", float(i) * T);
          setUniform1f(program, "txf", (float(i) * T + 0.5f) * z);
          // The tiles are stored row by row, texCountX to a row.
          glBindTexture(GL_TEXTURE_2D, c.textures[i + j * c.texCountX]);
          glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
      }
    }
  }
  // The program, the texture unit and the colour mask are put back for the drawing that follows.
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_TEXTURE_2D);
  return true;
}

// ---- Commands ----

void cmd::rulerChangeShiftDirection() {
  if (_DOCUMENT* d = currentDoc()) d->ruler.changeShiftDirection();
}

bool cmd::shiftFastRulerKeyb(bool keyDown) {
  _DOCUMENT* d = currentDoc();
  // Also false when no document is open.
  return d && d->ruler.shiftFastRulerKeyb(keyDown);
}

void cmd::rulerStatesOnFirstEnable() {
  if (_DOCUMENT* d = currentDoc()) d->rulerStates.onThirstEnable();
}

void cmd::rulerStatesChangeState(bool previous) {
  if (_DOCUMENT* d = currentDoc()) d->rulerStates.changeState(*d, previous);
}

void cmd::rulerStatesFastSelect() {
  if (_DOCUMENT* d = currentDoc()) d->rulerStates.enableFastRulerStatesSelect();
}

// Layer moving and snapping.
void cmd::moveLayer() {
  // The leading :: picks the global function that takes a document; inside cmd the plain name
  // would find this command instead.
  if (_DOCUMENT* d = currentDoc()) ::moveLayer(*d);
}

void cmd::lsnapOnStart() {
  if (_DOCUMENT* d = currentDoc()) lsnap.onStart(*d);
}

void cmd::shinelOnKeyboard() {
  // The last argument is true only while A and Space are held together.
  shinel.onKeyboard(tool, wnd && wnd[kWndSelectLayer].shown, keystate.keys[kKeyA] && keystate.keys[kKeySpace]);
}
