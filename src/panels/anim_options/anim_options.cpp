// The animation options window: its rows, the drop-down lists that edit the
// options and closing it.
#include "panels/anim_options/anim_options.h"

#include <iterator>
#include <string>

#include "document/anim_frames.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"

namespace animopt {

namespace {

// Items: 0 frames, 1 onion below, 2 lock rule, 3 name filter, 4 layer choice,
// 5 onion above, 6 frame rate. The list tag of each item.
constexpr int kTag[kItems] = {0, 1, 2, 3, 4, 6, 7};
constexpr float kRowStep = 36, kFirstRow = 40;

}  // namespace

// Walks down the window with a running y. With no onion skin below and layers as frames, items 0
// to 3 sit at 40, 76, 112 and 182, the return value is 218 and item 6 is at 333. Showing items 5
// and 4 adds one row step each.
float layout(const _animsteps& a, float itemY[kItems]) {
  // Every item starts hidden, so a row that is skipped below is neither drawn nor clickable.
  for (int i = 0; i < kItems; ++i) itemY[i] = kHidden;
  float y = kFirstRow;
  itemY[0] = y;
  itemY[1] = y += kRowStep;
  if (a.onionBelow != 0) itemY[5] = y += kRowStep;
  itemY[2] = y += kRowStep;
  const float D = y + kRowStep;
  itemY[3] = y = D + 34;
  if (a.framesAreFolders == 1) itemY[4] = y += kRowStep;
  const float below = y + kRowStep;
  // The 115 leaves room for the heading and the two key lines, which drawObjects_Animopt places at
  // 37, 63 and 89 below the returned y.
  itemY[6] = below + 115;
  return below;
}

// The cases are list tags, not item numbers: item 5 arrives as tag 6 and item 6 as tag 7. Each k
// is a position in the list filled by openList, so the entry order there and the values here must
// change together.
void choose(_animsteps& a, int tag, int k) {
  if (k < 0) return;
  switch (tag) {
    case 0:
      // The list runs opposite to the stored value: entry 0 stores 1 and entry 1 stores 0.
      if (k <= 1) a.framesAreFolders = k == 0 ? 1 : 0;
      break;
    case 1:
      if (k <= _animsteps::kMaxOnion) a.onionBelow = k;
      break;
    case 6:
      if (k <= _animsteps::kMaxOnion) a.onionAbove = k;
      break;
    case 7:
      // The list is filled from the same array in the same order, so k indexes it directly.
      if (k < int(std::size(_animsteps::kRates))) a.stepsPerSecond = _animsteps::kRates[k];
      break;
    case 2:
      if (k <= 2) a.lockRule = k;
      break;
    case 3:
      if (k <= 1) a.nameFilter = k;
      break;
    case 4:
      if (k <= 2 && a.framesAreFolders == 1) a.layerChoice = k;
      break;
    default:
      break;
  }
}

}  // namespace animopt

using namespace animopt;

namespace {

// Gives an empty string while loc is null instead of calling locText.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

std::wstring onionText(int n) { return n == 0 ? text(107) : std::to_wstring(n) + L"  " + text(772); }

// The text each item shows for the current values.
std::wstring itemText(int item) {
  const _animsteps& a = animsteps;
  switch (item) {
    case 0: return text(a.framesAreFolders == 1 ? 710 : 770);
    case 1: return onionText(a.onionBelow);
    case 5: return onionText(a.onionAbove);
    case 2: return text(a.lockRule == 1 ? 774 : a.lockRule == 2 ? 775 : 107);
    case 3:
      return a.framesAreFolders == 1 ? text(a.nameFilter ? 778 : 777) : text(a.nameFilter ? 780 : 779);
    case 4: return text(a.layerChoice == 1 ? 783 : a.layerChoice == 2 ? 784 : 782);
    case 6: return std::to_wstring(a.stepsPerSecond);
    default: return std::wstring();
  }
}

// Item coordinates are unscaled and relative to the window, while w.x and w.y are not scaled here.
// At scale 1.5 with w.x 100, an item at 197.5 opens its list at x 396. The tag passed to Set comes
// back with the choice in getMessage_Animopt.
void openList(_wnd& w, int item, int width) {
  const _cheack& c = w.items[size_t(item)];
  const float s = Scale(w.id);
  _combobox& combo = irf->combobox;
  combo.Set(w.id, width, kTag[item], int(w.x + s * c.x), int(w.y + s * (c.y + c.h)));
  switch (item) {
    case 0:
      combo.addItem(text(710));
      combo.addItem(text(770));
      break;
    case 1:
    case 5:
      for (int n = 0; n <= _animsteps::kMaxOnion; ++n) combo.addItem(onionText(n));
      break;
    case 6:
      for (int r : _animsteps::kRates) combo.addItem(std::to_wstring(r));
      break;
    case 2:
      for (int t : {107, 774, 775}) combo.addItem(text(t));
      break;
    case 3:
      if (animsteps.framesAreFolders == 1) {
        combo.addItem(text(777));
        combo.addItem(text(778));
      } else {
        combo.addItem(text(779));
        combo.addItem(text(780));
      }
      break;
    case 4:
      for (int t : {782, 783, 784}) combo.addItem(text(t));
      break;
    default: break;
  }
}

// Indexed by item, not by list tag.
constexpr int kListWidth[kItems] = {120, 120, 200, 200, 250, 120, 120};

// The window is hidden and the modal flag cleared first, so closing works without an open document
// too. The options need no saving here, as choose has already stored them.
void close(_wnd& w) {
  if (irf) {
    irf->modalOpen = 0;
    irf->modalOpen = 0;
  }
  w.shown = 0;
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen()) return;
  if (d.solo.soloOn) d.solo.exitFromSolo();
  if (d.solo.isolateOn) d.solo.exitFromIsolate();
}

}  // namespace

void createObj_Animopt(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.caption = L"Anim";
  if (irf) {
    w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeLIGHTGRAY];
    w.innerColor = w.defaultInnerColor = irf->themeColors[kThemeDARKWHITE];
  }
  w.buttons.assign(1, _button());
  _button& ok = w.buttons[0];
  ok.owner = w.id;
  ok.index = 0;
  ok.hasText = 1;
  ok.icon = -1;
  ok.text = L"OK";
  ok.w = 80;
  ok.h = 25;
  makeListOpeners(w, kItems, 33);
}

void drawObjects_Animopt(_wnd& w) {
  w.w = kWidth, w.h = kHeight;
  if (!irf || w.items.size() < size_t(kItems) || w.buttons.empty()) return;
  // Centres the window the first time it is laid out in a run; after that its position is left
  // alone. The size is scaled before halving: at 1.5 a 1920 wide screen gives x 663.75.
  static bool first = true;
  if (first) {
    first = false;
    const float s = Scale(w.id);
    w.x = (float(WindowWidth) - kWidth * s) / 2;
    w.y = (float(WindowHeight) - kHeight * s) / 2;
  }
  float itemY[kItems];
  const float a = layout(animsteps, itemY);
  for (int i = 0; i < kItems; ++i) {
    _cheack& c = w.items[size_t(i)];
    c.x = kWidth / 2;
    c.w = i == 6 ? 60 : kWidth / 2 - 20;
    c.y = itemY[i];
    c.text = itemText(i);
  }
  _button& ok = w.buttons[0];
  ok.x = (kWidth - ok.w) / 2;
  ok.y = kHeight - 20 - ok.h;
  // Positions and texts are already set here, so a layout-only pass still leaves usable
  // coordinates for the mouse.
  if (w.layoutOnly || notRealDrawFl) return;

  const _rgbaf ink = irf->themeColors[kThemeBLACK], line = irf->themeColors[kThemeDARKWHITE];
  const float base = float(drawState.fontSize) + 1;
  drawText(11, 15, 1, ink, w.caption);
  static constexpr int kLabel[kItems] = {769, 771, 773, 776, 781, 788, 790};
  for (int i = 0; i < kItems; ++i)
    if (itemY[i] > kHidden) drawText(20, itemY[i] + base, 1, ink, text(kLabel[i]));
  // Undoes the 34 that layout adds above item 3, so both numbers must change together.
  const float D = itemY[3] - 34;
  drawRazdelitel(20, D + 10, kWidth - 20, D + 10, line, 1);
  drawRazdelitel(20, a + 10, kWidth - 20, a + 10, line, 1);
  const std::wstring title = text(233);
  drawText((kWidth - getTextLengthW(title)) / 2, a + 37, 1, ink, title);
  auto keys = [](int entry) { return listInput.hotkeyKeys ? listInput.hotkeyKeys(entry) : std::wstring(); };
  const std::wstring next = text(776) + L":", previous = text(789) + L":";
  drawText(20, a + 63, 1, ink, next);
  drawText(20 + getTextLengthW(next) + 30, a + 63, 1, ink, keys(146));
  drawText(20, a + 89, 1, ink, previous);
  drawText(20 + getTextLengthW(previous) + 30, a + 89, 1, ink, keys(147));
  for (_cheack& c : w.items)
    if (c.y > kHidden) c.draw();
  ok.draw();
}

void getMessage_Animopt(_wnd& w, unsigned msg) {
  if (!irf || w.items.size() < size_t(kItems) || w.buttons.empty()) return;
  _combobox& combo = irf->combobox;
  // The list control is shared through irf, so the owner is compared before its result is used. A
  // cancelled list passes through here too, and choose ignores its -1.
  if (msg == kMsgComboChosen && combo.owner == w.id) {
    choose(animsteps, combo.tag, combo.result);
    if (w.shown) irf->modalOpen = 1;
    w.dirty = 1;
    return;
  }
  if (msg == kMsgCancel || w.buttons[0].getMessage(msg)) {
    close(w);
    return;
  }
  for (int i = 0; i < kItems; ++i) {
    _cheack& c = w.items[size_t(i)];
    if (c.y <= kHidden) continue;
    // The y values date from the last layout, so item 4 can still have a position just after the
    // frames were switched to layers.
    if (i == 4 && animsteps.framesAreFolders != 1) continue;
    if (c.getMessage(msg)) {
      openList(w, i, kListWidth[i]);
      w.dirty = 1;
      return;
    }
  }
}
