// Rectangle and ellipse selection: the dragged shape becomes a mask on
// release, combined with the old selection by the tool variant.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/document.h"
#include "selection/selection_globals.h"
#include "selection/selection_ops.h"
#include "selection/shape_masks.h"

// Turns a finished drag into a mask and installs it as the selection. selectRect reads the drag
// from `cut`, rejects shapes that cannot select anything, has rectangleMask or ellipseMask draw
// into a zeroed buffer, merges the old mask if the tool variant asks for it, and hands the buffer
// to installSelection. The rectangle each shape function returns grows to the area whose outline
// and undo span are recomputed.
_rectd rectangleMask(uint8_t* mask, int W, int H, int x1, int y1, int x2, int y2) {
  x1 = std::clamp(x1, 0, W), x2 = std::clamp(x2, 0, W);
  y1 = std::clamp(y1, 0, H), y2 = std::clamp(y2, 0, H);
  const int ax = std::min(x1, x2), bx = std::max(x1, x2);
  const int ay = std::min(y1, y2), by = std::max(y1, y2);
  for (int y = ay; y < by; ++y) std::fill(mask + size_t(y) * W + ax, mask + size_t(y) * W + bx, 255);
  return {ax, ay, bx, by};
}

_rectd ellipseMask(uint8_t* mask, int W, int H, int cx, int cy, int rx, int ry) {
  // Both radii must be above 2, because the inner radii squared are divisors; selectRect turns
  // away anything under 3.
  const double ix = double(rx - 2) * (rx - 2), iy = double(ry - 2) * (ry - 2);
  const double ox = double(rx) * rx, oy = double(ry) * ry;
  for (int i = -ry; i < ry; ++i) {
    const int y = cy + i;
    if (y < 0 || y >= H) continue;
    for (int j = -rx; j < rx; ++j) {
      const int x = cx + j;
      if (x < 0 || x >= W) continue;
      const double jj = double(j) * j, ii = double(i) * i;
      const double inner = jj / ix + ii / iy, outer = jj / ox + ii / oy;
      uint8_t v = 0;
      if (inner < 1) {
        v = 255;
      } else if (outer < 1) {
        // The rim falls off over two pixels in steps of a tenth.
        float b = 2.0f;
        double step = 0;
        // Finds the smallest growth s of the inner ellipse that takes the pixel in, and the value
        // falls with s. With both radii 10, the pixel 9 to the right of the centre is first inside
        // at s = 1.1, giving int(0.45 * 255) = 114. If no step up to 1.9 fits, b stays 2 and the
        // value is 0.
        for (int k = 0; k < 19; ++k) {
          step += 0.1;
          const float s = float(step);
          const double ex = rx - 2 + double(s), ey = ry - 2 + double(s);
          if (jj / (ex * ex) + ii / (ey * ey) < 1) {
            b = s;
            break;
          }
        }
        v = uint8_t(int((1 - b / 2) * 255));
      }
      mask[size_t(y) * W + x] = v;
    }
  }
  return {cx - rx, cy - ry, cx + rx, cy + ry};
}

void _DOCUMENT::selectRect(int variant, bool shift) {
  if (!isOpen()) return;
  const int W = canvas.width, H = canvas.height;
  cut.outlineHidden = 0;
  int x1 = int(cut.rectStart[0]), y1 = int(cut.rectStart[1]);
  int x2 = int(cut.rectEnd[0]), y2 = int(cut.rectEnd[1]);
  cut.rectStart[0] = float(x1), cut.rectStart[1] = float(y1);
  cut.rectEnd[0] = float(x2), cut.rectEnd[1] = float(y2);
  // A drag without width or height, such as a plain click, deselects.
  if (x1 == x2 || y1 == y2) {
    selectDisable();
    return;
  }
  if ((x1 < 0 && x2 < 0) || (x1 >= W && x2 >= W) || (y1 < 0 && y2 < 0) || (y1 >= H && y2 >= H)) return;
  const bool ellipse = selopt.ellipse != 0;
  const bool square = shift || selopt.constrain;
  // For an ellipse the start point is the centre and the drag distances are the radii, not the box
  // size.
  int rx = std::abs(x2 - x1), ry = std::abs(y2 - y1);
  if (ellipse) {
    if (rx < 3 || ry < 3) return;
    if ((x1 - rx < 1 && x1 + rx < 1) || (x1 - rx >= W - 1 && x1 + rx >= W - 1) ||
        (y1 - ry < 1 && y1 + ry < 1) || (y1 - ry >= H - 1 && y1 + ry >= H - 1))
      return;
  }
  recordSelectStep(5);
  const size_t n = size_t(W) * H;
  auto* fresh = new uint8_t[std::max<size_t>(n, 1)]();
  _rectd change;
  if (!ellipse) {
    // The width sets the height and the vertical direction is kept: from (10, 10) to (40, 5), y2
    // becomes -20, which rectangleMask clips to 0.
    if (square) y2 = y1 + (y2 < y1 ? -1 : 1) * std::abs(x2 - x1);
    change = rectangleMask(fresh, W, H, x1, y1, x2, y2);
  } else {
    if (square) rx = ry = std::max(rx, ry);
    change = ellipseMask(fresh, W, H, x1, y1, rx, ry);
  }
  const int how = combineOfTool(variant);
  if (selection && how != kCombineReplace) {
    combineWithOld(fresh, selection, n, how);
    // Old pixels may survive outside the new shape, so the area grows to the old bounds; otherwise
    // their outline would be lost and the commit would miss their bytes.
    const _rectd o = getSelectRect();
    if (o.x1 < o.x2) {
      change.x1 = std::min(change.x1, o.x1), change.y1 = std::min(change.y1, o.y1);
      change.x2 = std::max(change.x2, o.x2), change.y2 = std::max(change.y2, o.y2);
    }
  }
  // The ellipse's box can reach past the canvas, and the row limits below become byte offsets into
  // the mask.
  change.x1 = std::clamp(change.x1, 0, W), change.x2 = std::clamp(change.x2, 0, W);
  change.y1 = std::clamp(change.y1, 0, H), change.y2 = std::clamp(change.y2, 0, H);
  installSelection(fresh, change, int64_t(W) * change.y1, int64_t(W) * change.y2);
}
