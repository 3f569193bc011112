// A text follows geometry: a dragged frame turns, scales and moves the block;
// an image resize scales its sizes and anchor. The letters stay editable and
// are rasterised again afterwards.
#include <cmath>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/maths.h"
#include "platform/message_boxes.h"
#include "text/text_globals.h"
#include "text/text_internal.h"
#include "text/text_raster.h"
#include "text/text_tool.h"

namespace {

// Scales every size of the text, kept within what can be opened.
void scaleSizes(_mtext& t, double s) {
  for (_mstrings& line : t.lines) {
    line.size = clampTextSize(float(double(line.size) * s), line.size);
    for (_msubstr& run : line.runs) run.size = clampTextSize(float(double(run.size) * s), run.size);
  }
}

// Binds the fonts of the text's own layer again.
void rebind(_mtext& t) {
  mttool.fontsLayer = -1;
  mttool.recalcFontsFor(t, cd, t.layerIndex);
}

void rasterise(_mtext& t) {
  if (_DOCUMENT* d = textint::currentDoc()) textraster::render(*d, t, cd);
}

}  // namespace

void _mtext::confirmTransform(const _vec2d start[4], const _vec2d live[4]) {
  rebind(*this);
  const double b0 = std::atan2(start[1].y - start[0].y, start[1].x - start[0].x);
  const double b1 = std::atan2(live[1].y - live[0].y, live[1].x - live[0].x);
  const double delta = std::atan2(std::sin(b1 - b0), std::cos(b1 - b0));
  const double l0 = getgipd(start[0], start[1]), l1 = getgipd(live[0], live[1]);
  // Both lengths in one precision, and a turn that keeps the length within
  // rounding keeps the sizes exactly.
  double s = l0 > 0 ? l1 / l0 : 1.0;
  if (!std::isfinite(s) || std::fabs(s - 1) < 1e-4) s = 1;

  if (mttool.families.empty()) {
    // Without fonts the block cannot be laid out: its frame follows the drag.
    angle += delta;
    for (int i = 0; i < 4; ++i) corners[i] = live[i];
    return;
  }
  getAllTextRect();
  angle += delta;
  const double r = getgipd(start[0], corners[0]);
  _vec2d u = live[0];
  if (r > 1) {
    const double g = std::atan2(corners[0].y - start[0].y, corners[0].x - start[0].x);
    u = {live[0].x + r * s * std::cos(g + delta), live[0].y + r * s * std::sin(g + delta)};
  }
  if (s != 1) {
    scaleSizes(*this, s);
    rebind(*this);
  }
  const double maxLeft = getMaxLeft();
  const double A0 = lines.empty() ? 0.0 : lines[0].getMaxAscender();
  posX = int32_t(std::lround(u.x + std::cos(angle) * maxLeft));
  posY = int32_t(std::lround(u.y + A0 + std::sin(angle) * maxLeft));
  getAllTextRect();
  rasterise(*this);
}

void _mtext::confirmTransform_forImageResize(float factorX, float factorY) {
  rebind(*this);
  if (!std::isfinite(factorX) || !(factorX > 0)) factorX = 1;
  if (!std::isfinite(factorY) || !(factorY > 0)) factorY = 1;
  if (factorX != 1) {
    scaleSizes(*this, factorX);
    rebind(*this);
  }
  posX = int32_t(double(posX) * factorX);
  posY = int32_t(double(posY) * factorY);
  if (const _layer* l = textint::layerOf(*this)) layoutOffX = int32_t(l->offsetX), layoutOffY = int32_t(l->offsetY);
  getAllTextRect();
  rasterise(*this);
}

bool _mtext::isSingleDclText_forCut() {
  _DOCUMENT* d = textint::currentDoc();
  if (!d) return false;
  if (d->selection && d->selectionActive && mttool.lbundleHaveText()) {
    MessageBoxW(0, L"You cannot use selection with text", L"Corvendale", 0);
    return true;
  }
  return false;
}

void _mtext::confirmTransform() {
  _DOCUMENT* d = textint::currentDoc();
  if (d) confirmTransform(d->cut.cornerLift, d->cut.corner);
}
