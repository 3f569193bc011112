// The layer context menu: its items by state, their placement and what a
// click on each one runs.
#include "panels/layer_menu/layer_menu.h"

#include <string>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/layer_actions.h"
#include "document/layer_merge.h"
#include "document/layer_merge_tiles.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/layers/layers_panel.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace layermenu {

namespace {

// Rebuilds the layer menu from the document's selection at each draw, then tests messages against
// the placement that draw left in the window's items. layout() picks the items to show and writes
// their texts and icons; drawObjects_rclickLayer turns the result into coordinates, parking absent
// items at x = kHidden; getMessage_rclickLayer ignores an item parked there. A draw, at least a
// layout-only one, therefore has to come before the messages. Item numbers tie the table, layout
// and message handler together, and some mean different commands for a folder, a mask or plain
// layers, so a change to one has to be carried into the others.
constexpr _rgba kNoLabel{180, 180, 180, 255};

// Alpha is compared too, so the same grey with another alpha counts as a real label.
bool isNoLabel(const _rgba& c) {
  return c.r == kNoLabel.r && c.g == kNoLabel.g && c.b == kNoLabel.b && c.a == kNoLabel.a;
}

// The text is a number that text() must know; the position in kRows is the item number used by
// layout() and the message handler.
struct _itemrow {
  int text, icon;
};
// The text and icon each item is created with.
constexpr _itemrow kRows[kItems] = {
    {149, 32}, {150, 12}, {153, 44}, {322, 43}, {349, 45}, {151, 31}, {350, 81}, {357, 89}, {152, 4},
    {217, 50}, {217, 50}, {217, 50}, {424, 151}, {426, 44}, {434, 31}, {468, 29}, {469, 98}, {530, 127},
    {624, 130}, {202, 58}, {500, 26}, {746, 150}, {754, 59}, {757, 63}, {217, 50},
};

// A number without a case gives an empty string, so a new number in kRows or in a setItem call
// needs its case here or the item shows no text.
const wchar_t* text(int n) {
  if (!loc) return L"";
  switch (n) {
    case 149: return locText(149);
    case 150: return locText(150);
    case 151: return locText(151);
    case 152: return locText(152);
    case 153: return locText(153);
    case 202: return locText(202);
    case 217: return locText(217);
    case 322: return locText(322);
    case 349: return locText(349);
    case 350: return locText(350);
    case 357: return locText(357);
    case 424: return locText(424);
    case 426: return locText(426);
    case 434: return locText(434);
    case 468: return locText(468);
    case 469: return locText(469);
    case 500: return locText(500);
    case 530: return locText(530);
    case 536: return locText(536);
    case 537: return locText(537);
    case 538: return locText(538);
    case 539: return locText(539);
    case 624: return locText(624);
    case 626: return locText(626);
    case 627: return locText(627);
    case 664: return locText(664);
    case 746: return locText(746);
    case 754: return locText(754);
    case 757: return locText(757);
    default: return L"";
  }
}

// Masks need no test here because layout() has already returned for them; the draw and message
// functions, which have no such early return, test for a mask themselves.
bool oneFolder(_DOCUMENT& d) { return d.bundle.cnum() == 1 && d.layers[d.currentLayer].isFolder; }

// The count is dropped, but cnum() runs before slots is read, the order the other walks over the
// selection keep as well.
bool textInSelection(_DOCUMENT& d) {
  d.bundle.cnum();
  for (int s : d.bundle.slots)
    if (d.layers[s].isText) return true;
  return false;
}

// Does nothing without a window or with too few items, so layout() can also be run just for its
// positions and height.
void setItem(_wnd* w, int i, int textNo, int icon) {
  if (!w || w->items.size() < size_t(kItems)) return;
  w->items[size_t(i)].text = text(textNo);
  w->items[size_t(i)].icon = icon;
}

}  // namespace

bool bundleHasLabel(_DOCUMENT& d) {
  d.bundle.cnum();
  for (int s : d.bundle.slots)
    if (!isNoLabel(d.layers[s].labelColor)) return true;
  return false;
}

// Places items from the top down. The first stands at y = 7 and the following ones 22 lower, so
// the first group of four ends up at 7, 29, 51 and 73. Items that no branch puts stay hidden at y
// = -10000.
_menulayout layout(_DOCUMENT& d, _wnd* w) {
  _menulayout m;
  for (int i = 0; i < kItems; ++i) m.y[i] = -10000, m.shown[i] = false;
  // Table texts and icons go back first, since the previous draw may have written those of a mask
  // or folder into the same items.
  for (int i = 0; i < kItems; ++i) setItem(w, i, kRows[i].text, kRows[i].icon);
  const _layer& L = d.layers[d.currentLayer];
  const int count = d.bundle.cnum();
  float y = 7;
  bool first = true;
  auto put = [&](int i) {
    if (!first) y += 22;
    first = false;
    m.y[i] = y, m.shown[i] = true;
  };
  // The line runs 6 below the 16-high item and the next item starts 7 below the line. After an
  // item at 73 the line is at 95, y becomes 80, and the next put raises it to 102. Past ten
  // separators the gap would remain but no line would be stored.
  auto separator = [&] {
    const float line = y + 16 + 6;
    if (m.separatorCount < 10) m.separators[m.separatorCount++] = line;
    y = line + 7 - 22;  // the next put adds the item step
  };

  // A mask gets a flat list without separators, label swatch or label removal. Its 15 items end at
  // 7 + 14 * 22 + 16 = 331, inside the fixed height of 342.
  if (L.isMask) {
    setItem(w, 2, L.visible ? 627 : 626, L.visible ? 132 : 25);
    setItem(w, 3, 434, 154);
    for (int i : {2, 0, 1, 3, 7, 8, 9, 10, 11, 14, 15, 16, 17, 21, 24}) put(i);
    m.height = 342;
    return m;
  }
  const bool folder = oneFolder(d);
  for (int i : {0, 1, 8, 12}) put(i);
  separator();
  if (folder) setItem(w, 2, 539, 44);
  for (int i : {2, 3, 18, 13}) put(i);
  separator();
  for (int i : {5, 6}) put(i);
  separator();
  for (int i : {4, 7, 22, 23}) put(i);
  separator();
  // Items 9 and 10 are reused for a folder: they run ungrouping and group merging instead of
  // selection commands, and the message handler branches on the same condition.
  if (folder) {
    setItem(w, 9, 537, 120);
    setItem(w, 10, 538, 43);
    for (int i : {9, 10}) put(i);
  } else {
    for (int i : {9, 10, 11, 24}) put(i);
  }
  separator();
  setItem(w, 14, 536, 12);
  for (int i : {14, 15, 16}) put(i);
  separator();
  if (!folder) {
    put(21);
    separator();
  }
  if (textInSelection(d)) setItem(w, 17, 664, 143);
  else setItem(w, 17, 530, 127);
  put(17);
  separator();
  put(20);
  // The heights are constants, not derived from y, so adding or removing an item means changing
  // them too. For one plain layer item 20 stands at 569 and ends at 585, within 592; for a folder
  // it stands at 496 and ends at 512, within 522.
  m.height = folder ? 522 : count > 1 ? 589 : 592;
  if (bundleHasLabel(d)) {
    put(19);
    m.height += 22;
  }
  return m;
}

// The modifiers are passed as arguments and also set in keystate for the length of the call. The
// saved values go back afterwards, so keys the user really holds are still seen as held.
void selectFromLayer(_DOCUMENT& d, int how) {
  const bool shift = how == 1 || how == 3, alt = how == 2 || how == 3;
  const uint8_t savedShift = keystate.keys[kKeyShift], savedAlt = keystate.keys[kKeyAlt];
  if (shift) keystate.keys[kKeyShift] = 1;
  if (alt) keystate.keys[kKeyAlt] = 1;
  d.selectOnLayerCtrl(d.currentLayer, shift, alt);
  keystate.keys[kKeyShift] = savedShift;
  keystate.keys[kKeyAlt] = savedAlt;
}

void togglePreserveOpacity(_DOCUMENT& d) {
  _layer& L = d.layers[d.currentLayer];
  L.preserveopacity = !L.preserveopacity;
  // The panel's button is updated at once, ahead of the panel's next layout; the size test covers
  // a panel whose buttons have not been created.
  if (wnd && wnd[kWndLayers].buttons.size() > size_t(layerspanel::kPreserveOpacity))
    wnd[kWndLayers].buttons[layerspanel::kPreserveOpacity].pressed = L.preserveopacity;
  // The same script step as the panel's toggle, so a replay toggles too.
  if (script) {
    script->iargs.assign(10, 0);
    script->iargs[0] = kLayerOpPreserveOpacity;
    script->addRecord(kActionLayer);
  }
}

}  // namespace layermenu

using namespace layermenu;

namespace {

_DOCUMENT* current() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// modalOpen is cleared together with the window's shown flag. closeMenu() adds a redraw of the
// layers panel for commands that change what it shows.
void hide(_wnd& w) {
  if (irf) irf->modalOpen = 0;
  w.shown = 0;
}

void closeMenu(_wnd& w) {
  if (wnd) wnd[kWndLayers].dirty = 1;
  hide(w);
}

}  // namespace

void createObj_rclickLayer(_wnd& w) {
  setUpPopupWnd(w);
  w.x = 10, w.y = 20;
  addPlainItems(w, kItems, 16);
  for (int i = 0; i < kItems; ++i) {
    w.items[size_t(i)].text = text(kRows[i].text);
    w.items[size_t(i)].icon = kRows[i].icon;
  }
}

void drawObjects_rclickLayer(_wnd& w) {
  w.w = kWidth;
  _DOCUMENT* d = current();
  if (!d || w.items.size() < size_t(kItems)) return;
  const _menulayout m = layout(*d, &w);
  w.h = m.height;
  for (int i = 0; i < kItems; ++i) {
    _cheack& c = w.items[size_t(i)];
    // This x is what the message handler's clicked() tests, so a hidden item takes no message.
    c.x = m.shown[i] ? 0 : kHidden;
    c.y = m.y[i];
    c.w = kWidth;
    c.h = 16;
  }
  // Width, height and item positions are already set here, so a layout-only pass is enough to
  // measure the menu; the layers panel does that before it centres the menu on the pointer.
  if (w.layoutOnly || notRealDrawFl || !irf) return;
  const _rgbaf line = irf->themeColors[kThemeDARKWHITE], ink = irf->themeColors[kThemeBLACK];
  for (int s = 0; s < m.separatorCount; ++s)
    drawRazdelitel(8, m.separators[s], kWidth - 8, m.separators[s], line, 1);
  for (_cheack& c : w.items)
    if (c.x > kHidden) c.draw();
  const bool folder = !d->layers[d->currentLayer].isMask && d->bundle.cnum() == 1 &&
                      d->layers[d->currentLayer].isFolder;
  const float base = drawState.fontSize + 1;
  // Items 9, 10, 11 and 24 share one text and icon in the table, so these marks tell add, subtract
  // and intersect from a new selection.
  for (auto [i, mark] : {std::pair{10, L"+"}, {11, L"-"}, {24, L"x"}})
    if (m.shown[i] && (i == 10 || !folder)) drawText(90, m.y[i] + base, 1, ink, mark);
  if (m.shown[20]) {
    const _layer& L = d->layers[d->currentLayer];
    const _rgba c = L.labelColor;
    // The unlabelled value shows as the theme's grey; a real label is scaled to 0..1, so 51
    // becomes 0.2, and is drawn opaque whatever its alpha.
    const _rgbaf swatch = c.r == 180 && c.g == 180 && c.b == 180 && c.a == 255
                              ? irf->themeColors[kThemeGRAY]
                              : _rgbaf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
    drawRectSimple(9, m.y[20] + 1, 14, 14, swatch);
  }
}

void getMessage_rclickLayer(_wnd& w, unsigned msg) {
  _DOCUMENT* d = current();
  if (!d || w.items.size() < size_t(kItems)) return;
  std::vector<_cheack>& it = w.items;
  auto clicked = [&](int i) { return it[size_t(i)].x > kHidden && it[size_t(i)].getMessage(msg); };
  // Where a command below tests this, a click during a rebuild neither runs it nor closes the
  // menu.
  const bool rebuilding = d->rebuildUnder != 0;
  const bool mask = d->layers[d->currentLayer].isMask;
  const bool folder = !mask && d->bundle.cnum() == 1 && d->layers[d->currentLayer].isFolder;

  if (msg == kMsgCancel) hide(w);
  if (!folder && clicked(21)) {
    hide(w);
    fastexport.doExport(0, true, false);
    return;
  }
  // These four toggles act on the release of the left button and stay usable while layers are
  // rebuilt.
  if (msg == kMsgLeftUp) {
    if (clicked(4)) {
      togglePreserveOpacity(*d);
      closeMenu(w);
      return;
    }
    if (clicked(7)) {
      _layer& L = d->layers[d->currentLayer];
      L.locked = !L.locked;
      if (wnd) wnd[kWndLayers].buttons[layerspanel::kLock].pressed = L.locked;
      closeMenu(w);
      return;
    }
    if (clicked(22)) {
      // The flag alone decides, so the item leaves solo even when the current layer has changed
      // since it was entered.
      if (d->solo.soloOn) d->solo.exitFromSolo();
      else d->solo.enterToSolo(d->currentLayer);
      closeMenu(w);
      return;
    }
    if (clicked(23)) {
      if (d->solo.isolateOn) d->solo.exitFromIsolate();
      else d->solo.enterToIsolate(d->currentLayer, false, true);
      closeMenu(w);
      return;
    }
  }
  if (!rebuilding) {
    if (clicked(3)) {
      collapseLayer(*d);
      closeMenu(w);
      return;
    }
    if (clicked(2)) {
      // For anything but a mask the choice comes from the layers panel, so menu and panel button
      // duplicate by the same rule.
      if (mask) d->disableEnableMask(d->currentLayer);
      else layerspanel::runLayerCommand(*d, layerspanel::duplicateChoice(*d));
      closeMenu(w);
      return;
    }
    if (clicked(6)) {
      clippingLayerOnOff();
      closeMenu(w);
      return;
    }
    if (clicked(18)) {
      dropToDownLayer(*d);
      closeMenu(w);
      return;
    }
    // At most one command runs: the chain stops at the first item clicked, and ran stays true just
    // in that case.
    bool ran = true;
    if (clicked(0)) newLayer();
    else if (clicked(1)) newFolder();
    else if (!mask && clicked(5)) newMaskLayer();
    else if (clicked(8)) deleteLayer();
    else ran = false;
    if (ran) {
      closeMenu(w);
      return;
    }
  }
  if (folder) {
    if (clicked(9)) {
      d->ungroupFolder();
      closeMenu(w);
      return;
    }
    if (clicked(10)) {
      mergeGroup(*d);
      closeMenu(w);
      return;
    }
  } else if (!rebuilding) {
    // Pairs item numbers with the modes of selectFromLayer(): 9 new, 10 add, 11 subtract, 24
    // intersect, in step with the marks drawn beside them.
    for (auto [i, how] : {std::pair{9, 0}, {10, 1}, {11, 2}, {24, 3}})
      if (clicked(i)) {
        selectFromLayer(*d, how);
        closeMenu(w);
        return;
      }
  }
  if (!rebuilding && clicked(13)) {
    d->ctrlAltShiftE();
    closeMenu(w);
    return;
  }
  if (!rebuilding) {
    if (clicked(14)) {
      // A lone mask is merged instead of grouped; the mask layout accordingly keeps the item's
      // table text, where the other layouts write text 536.
      if (d->bundle.cnum() == 1 && mask) collapseLayer(*d);
      else d->groupLayersToFolder();
      closeMenu(w);
      return;
    }
    for (auto [i, horizontal] : {std::pair{15, true}, {16, false}})
      if (clicked(i)) {
        flipLayers(*d, horizontal, true);
        closeMenu(w);
        return;
      }
    if (clicked(17)) {
      // Repeats the test by which layout() chose the item's text; its cnum() call also comes
      // before slots is handed over.
      if (textInSelection(*d)) mergetiles::rasterizeTexts(*d, d->bundle.slots);
      else clearCurrentLayerContent();
      hide(w);
      return;
    }
  }
  if (clicked(20)) {
    // Hiding comes first because hide() clears modalOpen, which must not happen once the picker is
    // open.
    hide(w);
    _rgba c = d->layers[d->currentLayer].labelColor;
    showFastColorPicker(mousex - 50, mousey - 50, 47, true);
    // The picker starts from the label's colour.
    colorDop(c.r, c.g, c.b);
    return;
  }
  // The label test comes first, so item 19 takes messages just while a label exists, and cnum()
  // has run before slots is walked. Unlabelling writes the grey that isNoLabel() recognises.
  if (bundleHasLabel(*d) && clicked(19)) {
    for (int s : d->bundle.slots) d->layers[s].labelColor = kNoLabel;
    closeMenu(w);
  }
}
