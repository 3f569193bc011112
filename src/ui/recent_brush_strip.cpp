// The recent-brush strip: its buttons laid out under the brush list, drawn
// with each brush's picture, and a click choosing that brush.
#include "ui/recent_brush_strip.h"

#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/recent_brushes.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

// Shows recently used brushes as a row of buttons, where buttons[i] stands for recbru[i]. draw
// runs layout first, which prunes the entries, matches the buttons to them and sets count;
// getMessage then works with the buttons and count left by that layout. While the strip is off,
// neither does anything. markIfChanged compares recbru with a private copy to request a redraw.
_recentbrushes recentStrip;

namespace {

constexpr int kBrushesWnd = 11;

// A fresh button of the strip.
_button stripButton() {
  _button b;
  b.index = 0;
  b.owner = kBrushesWnd;
  b.icon = -1;
  b.toggle = 1;
  return b;
}

}  // namespace

void _recentbrushes::layout(float listBottom) {
  pruneRecentBrushes();
  // One button per entry; a new front entry takes a fresh button.
  while (buttons.size() < recbru.size()) buttons.insert(buttons.begin(), stripButton());
  buttons.resize(recbru.size());
  const float W = wnd ? wnd[kBrushesWnd].w : 0;
  // At width 215, 195 / 30 gives 6 buttons, and the 15 units left over are split so that the first
  // starts at 7.5 + 12.5 = 20. The clamp keeps a narrow panel from giving a negative count.
  count = std::max(0, int((W - 20) / (5 + buttonSize)));
  recentBrushesFitting = count;
  const size_t shown = std::min(buttons.size(), size_t(count));
  const float left = ((W - 20) - (5 + buttonSize) * float(count)) / 2 + 12.5f;
  for (size_t i = 0; i < buttons.size(); i++) {
    _button& b = buttons[i];
    b.visible = i < shown;
    b.w = b.h = buttonSize;
    b.x = (buttonSize + 5) * float(i) + left;
    b.y = listBottom + 7;
    b.pressed = recbru[i] == currentBrush;
  }
}

void _recentbrushes::draw(float listBottom) {
  if (!on) return;
  layout(listBottom);
  if (count < 1) return;
  for (size_t i = 0; i < buttons.size() && int(i) < count; i++) {
    _button& b = buttons[i];
    b.draw();
    drawBrushPicture(recbru[i], b.x + 2, b.y + 2, buttonSize - 4, kBrushesWnd);
  }
}

void _recentbrushes::markIfChanged() {
  if (!wnd || recbru == drawn) return;
  drawn = recbru;
  wnd[kBrushesWnd].dirty = 1;
}

bool _recentbrushes::getMessage(unsigned msg) {
  if (!on || (irf && irf->customEditPanel >= 0)) return false;
  // recbru may have changed length since the last layout, so only indexes valid in both lists are
  // tested.
  const size_t n = std::min(buttons.size(), recbru.size());
  for (size_t i = 0; i < n && int(i) < count; i++) {
    if (!buttons[i].getMessage(msg)) continue;
    const int chosen = recbru[i];
    // An entry can outlast its brush until the next prune, so the index is checked before brushf
    // is read.
    if (chosen < 0 || chosen >= std::min(numberOfBrushes, int(brushf.size()))) return false;
    if (chosen == currentBrush)
      currentGroup = brushf[size_t(chosen)].group;  // show the brush's own category
    else if (chooseBrush)
      chooseBrush(chosen);
    else
      selectCurrentBrush(chosen);
    if (centerList) centerList(kBrushesWnd);
    if (wnd) {
      wnd[kBrushesWnd].getWidthHeight();
      wnd[kBrushesWnd].dirty = 1;
    }
    return true;
  }
  return false;
}

void _recentbrushes::reset() {
  recbru.clear();
  // Emptied together with recbru, so markIfChanged sees no difference and the reset alone requests
  // no redraw.
  drawn.clear();
  buttons.clear();
  count = 0;
  recentBrushesFitting = 0;
}
