// The custom panels' records, their creation and "customwnds.dat".
//
// The file, little-endian, per panel in the order 23, 27, 28:
//   i32 n = 4 + button copies, then n - 4 records: i32 source index,
//       i32 source window, f32 w, h, x, y
//   i32 m brush buttons, m records: i32 brush id, f32 w, h, x, y
//   i32 s slider copies, s records: i32 parameter, f32 w, h, x, y
//   i32 k check items, k records as for buttons
//   i32 b round check buttons, b records as for buttons
// then per panel in the same order: i32 0 (no colour picker) or i32 1 and
// 47 bytes of the picker (f32 value limits upper, lower; u8 limits on;
// f32 saturation limits upper, lower; f32 inner radius, swatch x, swatch y,
// outer radius, field half; u8 triangle; u8 enabled; f32 centre x, y).
//
// Reading checks every count against the slots and the bytes left before
// anything changes; a copy whose source window, widget or brush does not
// exist is dropped, the rest load.
#include "ui/panels/custom_panels/custom_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "brush/brush_globals.h"
#include "platform/message_boxes.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

_custompanel gPanels[3];

int slotOf(int id) {
  for (int k = 0; k < 3; k++)
    if (kCustomPanels[k] == id) return k;
  return -1;
}

bool windowExists(int w) { return wnd && w >= 0 && w < kWindowCount && !isCustomPanelId(w); }

// ---- Reading ------------------------------------------------------------------------

struct _reader {
  const std::vector<uint8_t>& b;
  size_t at = 0;
  bool ok = true;
  size_t left() const { return b.size() - at; }
  int32_t i32() {
    if (left() < 4) return ok = false, 0;
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    at += 4;
    return v;
  }
  float f32() {
    if (left() < 4) return ok = false, 0.0f;
    float v;
    std::memcpy(&v, b.data() + at, 4);
    at += 4;
    return v;
  }
  uint8_t u8() {
    if (left() < 1) return ok = false, 0;
    return b[at++];
  }
  // A count of records of `size` bytes, at most `limit`: false for a
  // negative count, one above the limit or more records than bytes left.
  bool count(int32_t& n, int limit, size_t size) {
    n = i32();
    if (!ok || n < 0 || n > limit || size_t(n) * size > left()) return ok = false;
    return true;
  }
};

struct _rect {
  float w = 0, h = 0, x = 0, y = 0;
  bool sane() const {
    for (float v : {w, h, x, y})
      if (!std::isfinite(v) || std::fabs(v) > 100000) return false;
    return w >= 0 && h >= 0;
  }
};

struct _ref {
  int32_t source = 0, window = 0;
  _rect r;
};

struct _stored {
  std::vector<_ref> buttons, items, checks;
  std::vector<std::pair<int32_t, _rect>> brushes, sliders;
};

struct _storedpicker {
  int32_t flag = -1;  // -1 not in the file
  _colorpicker p;
};

_rect readRect(_reader& r) {
  _rect x;
  x.w = r.f32(), x.h = r.f32(), x.x = r.f32(), x.y = r.f32();
  return x;
}

bool readRefs(_reader& r, std::vector<_ref>& out, int limit) {
  int32_t n = 0;
  if (!r.count(n, limit, 24)) return false;
  for (int i = 0; i < n; i++) {
    _ref e;
    e.source = r.i32(), e.window = r.i32();
    e.r = readRect(r);
    out.push_back(e);
  }
  return r.ok;
}

bool readIds(_reader& r, std::vector<std::pair<int32_t, _rect>>& out, int limit) {
  int32_t n = 0;
  if (!r.count(n, limit, 20)) return false;
  for (int i = 0; i < n; i++) {
    const int32_t id = r.i32();
    out.push_back({id, readRect(r)});
  }
  return r.ok;
}

bool readPanel(_reader& r, _stored& s) {
  int32_t n = r.i32();
  if (!r.ok || n < kCustomOwnButtons || n - kCustomOwnButtons > kCustomButtonCopies ||
      size_t(n - kCustomOwnButtons) * 24 > r.left())
    return false;
  for (int i = kCustomOwnButtons; i < n; i++) {
    _ref e;
    e.source = r.i32(), e.window = r.i32();
    e.r = readRect(r);
    s.buttons.push_back(e);
  }
  return r.ok && readIds(r, s.brushes, kCustomBrushButtons) && readIds(r, s.sliders, kCustomWidgetSlots) &&
         readRefs(r, s.items, kCustomWidgetSlots) && readRefs(r, s.checks, kCustomWidgetSlots);
}

// The picker section; a file that ends before it leaves the pickers as
// they are.
bool readPicker(_reader& r, _storedpicker& out) {
  if (r.left() == 0) return true;
  out.flag = r.i32();
  if (!r.ok) return false;
  if (out.flag != 1) return true;
  if (r.left() < 47) return false;
  _colorpicker& p = out.p;
  const float vu = r.f32(), vl = r.f32();
  p.limitsOn = r.u8() ? 1 : 0;
  const float su = r.f32(), sl = r.f32();
  p.valLim = checkedLimits(vl, vu);
  p.satLim = checkedLimits(sl, su);
  p.innerRadius = r.f32(), p.swatchX = r.f32(), p.swatchY = r.f32();
  p.outerRadius = r.f32(), p.fieldHalf = r.f32();
  p.triangle = r.u8() ? 1 : 0;
  p.enabled = r.u8() ? 1 : 0;
  p.centerX = r.f32(), p.centerY = r.f32();
  for (float v : {p.innerRadius, p.swatchX, p.swatchY, p.outerRadius, p.fieldHalf, p.centerX, p.centerY})
    if (!std::isfinite(v) || std::fabs(v) > 100000) return false;
  if (p.innerRadius < 0 || p.outerRadius < p.innerRadius || p.fieldHalf < 0) return false;
  return r.ok;
}

void place(float& x, float& y, float& w, float& h, const _rect& r) { w = r.w, h = r.h, x = r.x, y = r.y; }

// The brush-list index of persistent id, -1 none.
int brushById(int32_t id) {
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); i++) {
    const _brush& b = brushf[size_t(i)];
    if (b.group != -1 && !b.isFolder && !b.isSeparator && b.uniqueId == id) return i;
  }
  return -1;
}

// The first slider bound to param outside the custom panels and window 57.
const _polzun* sliderOf(int32_t param) {
  if (!wnd) return nullptr;
  for (int w = 0; w < kWindowCount; w++) {
    if (isCustomPanelId(w) || w == 57) continue;
    for (const _polzun& p : wnd[w].polzuns)
      if (p.paramId == param) return &p;
  }
  return nullptr;
}

// Puts the stored copies into panel id; the sources are looked up now.
void applyPanel(int id, const _stored& s) {
  _custompanel& c = *customPanel(id);
  _wnd& w = wnd[id];
  if (w.buttons.size() < size_t(kCustomButtonSlots + kCustomBrushButtons)) return;
  for (int i = kCustomOwnButtons; i < kCustomButtonSlots + kCustomBrushButtons; i++) {
    w.buttons[size_t(i)].visible = 0;
    c.copyWindow[i] = -1;
    c.copySource[i] = 0;
  }
  int slot = kCustomOwnButtons;
  for (const _ref& e : s.buttons) {
    if (!e.r.sane() || !windowExists(e.window) || e.source < 0 ||
        size_t(e.source) >= wnd[e.window].buttons.size())
      continue;
    _button& b = w.buttons[size_t(slot)];
    b = wnd[e.window].buttons[size_t(e.source)];
    place(b.x, b.y, b.w, b.h, e.r);
    b.owner = id, b.visible = 1;
    c.copySource[slot] = e.source, c.copyWindow[slot] = e.window;
    slot++;
  }
  slot = kCustomButtonSlots;
  for (const auto& [bid, r] : s.brushes) {
    const int n = brushById(bid);
    if (n < 0 || !r.sane()) continue;
    _button& b = w.buttons[size_t(slot)];
    b = _button();
    b.visible = 1, b.owner = id, b.toggle = 1, b.icon = -1;
    place(b.x, b.y, b.w, b.h, r);
    c.copySource[slot] = n;
    slot++;
  }
  std::fill(std::begin(c.sliderUsed), std::end(c.sliderUsed), 0);
  slot = 0;
  for (const auto& [param, r] : s.sliders) {
    const _polzun* src = sliderOf(param);
    if (!src || !r.sane() || size_t(slot) >= w.polzuns.size()) continue;
    _polzun& p = w.polzuns[size_t(slot)];
    p = *src;
    adoptSliderCopy(p, id);
    place(p.x, p.y, p.w, p.h, r);
    c.sliderUsed[slot] = 1;
    slot++;
  }
  auto copies = [&](auto member, const std::vector<_ref>& refs, uint8_t* used, int base) {
    std::fill(used, used + kCustomWidgetSlots, 0);
    for (int i = 0; i < kCustomWidgetSlots; i++) c.copyWindow[base + i] = -1, c.copySource[base + i] = 0;
    auto& mine = w.*member;
    int k = 0;
    for (const _ref& e : refs) {
      if (!e.r.sane() || !windowExists(e.window) || size_t(k) >= mine.size()) continue;
      const auto& theirs = wnd[e.window].*member;
      if (theirs.empty()) continue;  // a source without such widgets
      int index = e.source;
      // A check item past its source's count falls back to the first.
      if (base == 100 && (index < 0 || size_t(index) >= theirs.size())) index = 0;
      if (index < 0 || size_t(index) >= theirs.size()) continue;
      mine[size_t(k)] = theirs[size_t(index)];
      place(mine[size_t(k)].x, mine[size_t(k)].y, mine[size_t(k)].w, mine[size_t(k)].h, e.r);
      mine[size_t(k)].owner = id;
      used[k] = 1;
      c.copySource[base + k] = index, c.copyWindow[base + k] = e.window;
      k++;
    }
  };
  copies(&_wnd::items, s.items, c.itemUsed, 100);
  copies(&_wnd::checkButtons, s.checks, c.checkUsed, 150);
  w.dirty = 1;
}

// ---- Writing ------------------------------------------------------------------------

struct _writer {
  std::vector<uint8_t> b;
  void i32(int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
  }
  void f32(float v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
  }
  void u8(uint8_t v) { b.push_back(v); }
  template <class T>
  void rect(const T& t) {
    f32(t.w), f32(t.h), f32(t.x), f32(t.y);
  }
};

}  // namespace

_custompanel::_custompanel() {
  std::fill(std::begin(copySource), std::end(copySource), 0);
  std::fill(std::begin(copyWindow), std::end(copyWindow), -1);
}

bool isCustomPanelId(int id) { return slotOf(id) >= 0; }

_custompanel* customPanel(int id) {
  const int k = slotOf(id);
  return k < 0 ? nullptr : &gPanels[k];
}

void createObj_Custom1(_wnd& w) {
  _custompanel* c = customPanel(w.id);
  if (!c) return;
  *c = _custompanel();
  // Right of where windows open by default, clear of the docked panels.
  w.x = _wnd().x + 400;
  w.createStandart(kCustomButtonSlots + kCustomBrushButtons);
  _button& edit = w.buttons[3];
  edit.toggle = 1, edit.icon = 56, edit.w = edit.h = 16, edit.owner = w.id, edit.index = -1;
  for (size_t i = kCustomOwnButtons; i < w.buttons.size(); i++) w.buttons[i].visible = 0, w.buttons[i].owner = w.id;
  w.items.assign(kCustomWidgetSlots, _cheack());
  w.checkButtons.assign(kCustomWidgetSlots, _cheackbtn());
  w.polzuns.assign(kCustomWidgetSlots, _polzun());
  for (_polzun& p : w.polzuns) p.visible = 0, p.window = int16_t(w.id);
  c->picker.owner = w.id;
  c->picker.centerX = w.w / 2, c->picker.centerY = w.h / 2;
  c->picker.enabled = w.id == 23;
}

static int countUsed(const uint8_t* used) { return int(std::count(used, used + kCustomWidgetSlots, 1)); }

int customButtonCopies(int id) {
  const _custompanel* c = customPanel(id);
  if (!c || !wnd) return 0;
  int n = 0;
  for (int i = kCustomOwnButtons; i < kCustomButtonSlots && size_t(i) < wnd[id].buttons.size(); i++)
    n += wnd[id].buttons[size_t(i)].visible ? 1 : 0;
  return n;
}
int customBrushButtons(int id) {
  if (!customPanel(id) || !wnd) return 0;
  int n = 0;
  for (size_t i = kCustomButtonSlots; i < wnd[id].buttons.size(); i++) n += wnd[id].buttons[i].visible ? 1 : 0;
  return n;
}
int customSliderCopies(int id) { return customPanel(id) ? countUsed(customPanel(id)->sliderUsed) : 0; }
int customCheckItems(int id) { return customPanel(id) ? countUsed(customPanel(id)->itemUsed) : 0; }
int customCheckButtons(int id) { return customPanel(id) ? countUsed(customPanel(id)->checkUsed) : 0; }

std::vector<uint8_t> customPanelsFileBytes() {
  _writer out;
  if (!wnd) return out.b;
  for (int id : kCustomPanels) {
    const _custompanel& c = *customPanel(id);
    const _wnd& w = wnd[id];
    std::vector<int> buttons, brushes;
    for (int i = kCustomOwnButtons; i < kCustomButtonSlots && size_t(i) < w.buttons.size(); i++)
      if (w.buttons[size_t(i)].visible && windowExists(c.copyWindow[i])) buttons.push_back(i);
    for (int i = kCustomButtonSlots; size_t(i) < w.buttons.size(); i++) {
      const int n = c.copySource[i];
      // A brush that is gone is not stored under another brush's id.
      if (w.buttons[size_t(i)].visible && n >= 0 && n < numberOfBrushes && size_t(n) < brushf.size())
        brushes.push_back(i);
    }
    out.i32(int32_t(kCustomOwnButtons + buttons.size()));
    for (int i : buttons) {
      out.i32(c.copySource[i]), out.i32(c.copyWindow[i]);
      out.rect(w.buttons[size_t(i)]);
    }
    out.i32(int32_t(brushes.size()));
    for (int i : brushes) {
      out.i32(brushf[size_t(c.copySource[i])].uniqueId);
      out.rect(w.buttons[size_t(i)]);
    }
    out.i32(customSliderCopies(id));
    for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.polzuns.size(); k++)
      if (c.sliderUsed[k]) out.i32(w.polzuns[size_t(k)].paramId), out.rect(w.polzuns[size_t(k)]);
    auto refs = [&](const auto& widgets, const uint8_t* used, int base) {
      int n = 0;
      for (int k = 0; k < kCustomWidgetSlots; k++) n += used[k] && windowExists(c.copyWindow[base + k]);
      out.i32(n);
      for (int k = 0; k < kCustomWidgetSlots && size_t(k) < widgets.size(); k++) {
        if (!used[k] || !windowExists(c.copyWindow[base + k])) continue;
        out.i32(c.copySource[base + k]), out.i32(c.copyWindow[base + k]);
        out.rect(widgets[size_t(k)]);
      }
    };
    refs(w.items, c.itemUsed, 100);
    refs(w.checkButtons, c.checkUsed, 150);
  }
  for (int id : kCustomPanels) {
    const _colorpicker& p = customPanel(id)->picker;
    if (!p.enabled) {
      out.i32(0);
      continue;
    }
    out.i32(1);
    out.f32(p.valLim.high), out.f32(p.valLim.low), out.u8(p.limitsOn);
    out.f32(p.satLim.high), out.f32(p.satLim.low);
    out.f32(p.innerRadius), out.f32(p.swatchX), out.f32(p.swatchY), out.f32(p.outerRadius), out.f32(p.fieldHalf);
    out.u8(p.triangle), out.u8(p.enabled);
    out.f32(p.centerX), out.f32(p.centerY);
  }
  return out.b;
}

bool saveCustomPanels(const std::wstring& folder) {
  if (!wnd) return false;
  return writeFileThroughTemporary(folder + L"customwnds.dat", customPanelsFileBytes());
}

namespace {

// Far above any valid file: three panels of full slots and their pickers.
constexpr size_t kLargest = 3 * (4 * 5 + 50 * 24 + 50 * 20 * 2 + 50 * 24 * 2) + 3 * 51;

bool parsePanels(const std::vector<uint8_t>& bytes, _stored (&panels)[3], _storedpicker (&pickers)[3]) {
  _reader r{bytes};
  bool ok = bytes.size() <= kLargest;
  for (int k = 0; k < 3 && ok; k++) ok = readPanel(r, panels[k]);
  for (int k = 0; k < 3 && ok; k++) ok = readPicker(r, pickers[k]);
  return ok;
}

}  // namespace

bool customPanelsFileSound(const std::vector<uint8_t>& bytes) {
  _stored panels[3];
  _storedpicker pickers[3];
  return parsePanels(bytes, panels, pickers);
}

bool loadCustomPanels(const std::wstring& folder) {
  if (!wnd) return false;
  const std::wstring path = folder + L"customwnds.dat";
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kLargest)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(f);
  _stored panels[3];
  _storedpicker pickers[3];
  if (!parsePanels(bytes, panels, pickers)) {
    const std::wstring text = L"The custom panels file \"" + path + L"\" is damaged and was not loaded.";
    MessageBoxMy(0, text.c_str(), L"Corvendale", 0);
    return false;
  }
  for (int k = 0; k < 3; k++) {
    const int id = kCustomPanels[k];
    applyPanel(id, panels[k]);
    _colorpicker& p = customPanel(id)->picker;
    if (pickers[k].flag == 1) {
      const float hue = p.hue, sat = p.sat, val = p.val;
      p = pickers[k].p;
      p.owner = id, p.hue = hue, p.sat = sat, p.val = val;
    } else if (pickers[k].flag != -1) {
      p.enabled = 0;
    }
  }
  return true;
}
