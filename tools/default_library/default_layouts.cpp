// The six default layouts. Each starts from the windows as the window table
// makes them, hides every panel, then docks and packs the panels of the
// layout with the same calls a user's drags end in, and writes the layout
// files into a package: int32 version, then per file int32 kind (10 + the
// file's slot), int32 length and the bytes.
//
// 1 painting: tools alone at the left edge, brush settings over brushes
//   beside them, colour picker, navigator and layers at the right edge.
// 2 the same mirrored for the left hand.
// 3 compact for small screens: the panels share frames as tabs.
// 4 colour work: mixing pad, swatches and colour library added.
// 5 reference and script panels added.
// 6 canvas first: one right column of collapsed panels.
#include "default_layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/app_globals.h"
#include "app/workspace_files.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/painting_colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "ui/dock_columns.h"
#include "ui/interface.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/tab_packs.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_kinds.h"
#include "ui/window_docking.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

constexpr int32_t kLayoutVersion = 142;
constexpr int kMenuBar = 6, kOptionsBar = 18;
constexpr int kTools = 15, kBrushSettings = 0, kBrushes = 11, kColourPicker = 4, kNavigator = 8,
              kLayers = 9, kMixingPad = 22, kSwatches = 36, kColourLibrary = 62, kReference = 37,
              kScript = 53;

// The windows with the table's sizes and flags, without textures.
void freshWindows() {
  delete[] wnd;
  delete irf;
  irf = new _INTERFACE;
  wnd = new _wnd[kWindowCount];
  wtit.packs.clear();
  WindowWidth = DisplayWidth = 1920;
  WindowHeight = DisplayHeight = 1080;
  for (int i = 0; i < kWindowCount; i++) {
    _wnd& w = wnd[i];
    w.id = i, w.z = i;
    const _wndrow& r = wndRow(i);
    if (!r.kind) {
      w.shown = 0;
      continue;
    }
    w.w = r.w, w.h = r.h, w.minW = r.minW, w.minH = r.minH, w.captionH = r.captionH;
    w.texW = r.tex == kTexA ? 4096 : r.tex == kTexB ? 1024 : r.tex == kTexMaxW ? 4096 : r.texW;
    w.texH = r.tex == kTexA ? 4096 : r.tex == kTexB ? 2048 : r.texH;
    w.popup = (r.flags & kWndP) != 0;
    w.alwaysShown = (r.flags & kWndS) != 0;
    w.shown = i == kMenuBar || i == kOptionsBar;
  }
  // The three custom panels as the interface makes them: empty, the first
  // one with its colour wheel.
  for (int id : kCustomPanels) createObj_Custom1(wnd[id]);
  // The brush settings panel starts with its sections 0, 3 and 5 open.
  wnd[0].groups.resize(6);
  for (int k : {0, 3, 5}) wnd[0].groups[size_t(k)].open = 1;
  // The colours a first start paints with.
  maincolor = {255, 90, 0, 255};
  secondcolor = {255, 255, 255, 255};
  irf->barDockedTop = 1;
  wnd[kOptionsBar].x = 0, wnd[kOptionsBar].y = 20;
  tool = maintool = kToolBrush;
}

// Docks window id at the bottom of column col, making the column when it is
// new; width is the column's width in pixels (0 keeps it).
void dock(int col, int id, float width = 0) {
  _wnd& w = wnd[id];
  w.shown = 1;
  irf->activeWnd = id;
  _marg& m = irf->margs[col];
  if (m.isEmpty()) {
    const bool left = col < 3;
    const int first = left ? 0 : 3;
    // A new column at the inner edge of the one before it.
    irf->dragSub = left ? 1 : 0;
    if (col == first) margAddNewMarg(first);
    else margAddNewMarg(col - 1);
  } else {
    m.shine = m.count - 1;
    irf->dragIndex = 2;
    margInsertNewWnd(m);
    m.shine = -3;
  }
  if (width > 0) {
    m.w = width;
    for (int i = 0; i < m.count; i++) wnd[m.ids[i]].w = width / Scale(m.ids[i]);
  }
  m.position();
  m.placeWnds();
  irf->activeWnd = -1;
}

// Puts id into a tab pack with the docked window target, id shown.
void pack(int target, int id) {
  wnd[id].shown = 1;
  wtit.addWndToPack(target, id);
  // The panel that held the place stays in front.
  const int p = wnd[target].tabPack;
  if (p >= 0 && p < wtit.getNum()) wtit.packs[size_t(p)].switchZakladka(0);
  irf->activeWnd = -1;
}

void collapseColumn(int col) {
  _marg& m = irf->margs[col];
  for (int i = 0; i < m.count; i++) wnd[m.ids[i]].collapsed = 1;
  m.placeWnds();
}

// A palette of 100: a grey ramp, then rows of hues at falling lightness.
void usefulSwatches() {
  for (int i = 0; i < 10; i++) swat[i][0] = swat[i][1] = swat[i][2] = uint8_t(i * 255 / 9);
  for (int row = 1; row < 10; row++) {
    const float light = 0.92f - 0.085f * float(row - 1);
    for (int k = 0; k < 10; k++) {
      const float h = float(k) / 10 * 6;
      const float c = row % 3 == 0 ? 0.45f : 0.85f;
      const float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
      float r = 0, g = 0, b = 0;
      switch (int(h)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
      }
      const float m = light - c / 2;
      auto byte = [m](float v) { return uint8_t(std::clamp(v + m, 0.0f, 1.0f) * 255 + 0.5f); };
      uint8_t* s = swat[row * 10 + k];
      s[0] = byte(r), s[1] = byte(g), s[2] = byte(b);
    }
  }
}

// The brush settings panel over the brushes panel, which reaches down to
// the bottom of the column. The settings open their General section only:
// on a 1080-line screen the brush list keeps room for ten rows; on a
// 768-line one the column overflows by the brushes panel's stored height
// (under the column's width, so that it is not shrunk before the settings
// give up their section), the General section closes and the list keeps
// room for nine rows.
// The settings' height is about what they draw with that section open (the
// program measures it again before it fits the column).
constexpr float kBrushColumnWidth = 260, kBrushesHeight = 255, kBrushSettingsHeight = 460;

void painting(bool mirrored) {
  const int a = mirrored ? 3 : 0, b = mirrored ? 4 : 1, right = mirrored ? 0 : 3;
  dock(a, kTools);
  dock(b, kBrushSettings, kBrushColumnWidth);
  dock(b, kBrushes);
  // Set last: the builder knows no panel's drawn height, so its fitting of
  // the column says nothing; the program fits the column when it loads.
  for (_wndgroup& g : wnd[kBrushSettings].groups) g.open = 0;
  wnd[kBrushSettings].groups[0].open = 1;
  wnd[kBrushSettings].h = kBrushSettingsHeight;
  wnd[kBrushes].h = kBrushesHeight;
  dock(right, kColourPicker, 300);
  dock(right, kNavigator);
  dock(right, kLayers);
}

// The panels the View menu opens. Each one a layout leaves hidden gets a
// place of its own over the canvas, clear of the docked columns and of the
// others, so that opening one never covers another. They fill rows from
// where a floating panel opened before (just right of the left columns, 200
// pixels down), the script panel first.
constexpr int kViewPanels[] = {53, 16, 15, 0, 9, 4, 8, 1, 22, 11, 37, 62, 36, 23, 27, 28};

void placeHiddenPanels() {
  float left = 0, right = float(DisplayWidth);
  for (int c = 0; c < 6; c++) {
    const _marg& m = irf->margs[c];
    if (m.isEmpty()) continue;
    if (c < 3) left = std::max(left, m.x + m.w);
    else right = std::min(right, m.x);
  }
  constexpr float gap = 10, edge = 3, top = 200;
  float x = left + edge, y = top, rowH = 0;
  for (int id : kViewPanels) {
    _wnd& w = wnd[id];
    if (w.shown || w.dock >= 0 || w.tabPack >= 0) continue;
    const float s = Scale(id), ww = w.w * s, hh = w.h * s;
    if (x + ww > right - gap && x > left + edge) x = left + edge, y += rowH + gap, rowH = 0;
    w.x = x, w.y = y;
    x += ww + gap;
    rowH = std::max(rowH, hh);
  }
}

void build(int n) {
  freshWindows();
  switch (n) {
    case 1: painting(false); break;
    case 2: painting(true); break;
    case 3:
      dock(0, kTools);
      dock(1, kBrushes, 240);
      pack(kBrushes, kBrushSettings);
      dock(3, kColourPicker, 260);
      pack(kColourPicker, kSwatches);
      dock(3, kLayers);
      pack(kLayers, kNavigator);
      break;
    case 4:
      painting(false);
      dock(3, kSwatches);
      dock(4, kMixingPad, 300);
      dock(4, kColourLibrary);
      break;
    case 5:
      painting(false);
      dock(4, kReference, 280);
      dock(4, kScript);
      break;
    default:
      dock(0, kTools);
      for (int id : {kColourPicker, kBrushes, kBrushSettings, kLayers, kNavigator}) dock(3, id, 280);
      collapseColumn(3);
      break;
  }
  placeHiddenPanels();
}

void putFile(std::vector<uint8_t>& out, int32_t kind, const std::vector<uint8_t>& bytes) {
  const int32_t m = int32_t(bytes.size());
  for (int32_t v : {kind, m}) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
  }
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

bool writeDefaultLayouts(const std::wstring& defaults) {
  // The layouts name no brush: a first start keeps the one the library gives.
  std::vector<_brush> library;
  library.swap(brushf);
  usefulSwatches();
  bool ok = true;
  for (int n = 1; n <= 6; n++) {
    build(n);
    std::vector<uint8_t> out;
    const auto* v = reinterpret_cast<const uint8_t*>(&kLayoutVersion);
    out.insert(out.end(), v, v + 4);
    // Slots: 10 "customwnds.dat", 11 "irf.dat", 12 "irfcolors.dat", 13 "swatches.dat", 14
    // "wndcolors.dat" (the windows' creation colours), 15 "wnds.dat".
    putFile(out, 10, customPanelsFileBytes());
    putFile(out, 11, irfFileBytes());
    putFile(out, 12, irfColorsFileBytes());
    putFile(out, 13, swatchesFileBytes());
    putFile(out, 14, wndColorsFileBytes());
    putFile(out, 15, wndsFileBytes());
    ok = ok && writeFileThroughTemporary(defaults + L"/" + intToWstringMy(n) + L".cvnui", out);
  }
  delete[] wnd;
  wnd = nullptr;
  delete irf;
  irf = nullptr;
  library.swap(brushf);
  return ok;
}
