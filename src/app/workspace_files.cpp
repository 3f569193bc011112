// Workspace files: writing them through temporary files, and reading them
// in two steps, a parse of the whole file into a staging image and, only
// when that image is sound, its application.
//
// Contents: byte reader and writer - "wnds.dat" - "swatches.dat" -
// "wndcolors.dat" - "irfcolors.dat" - "irf.dat" - "Data/cur.dat" - the
// four operations and the slots.
#include "app/workspace_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/app_globals.h"
#include "app/file_commands.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "aids/aids_globals.h"
#include "aids/aids_settings.h"
#include "aids/layer_snapping.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/curve_records.h"
#include "brush/curves.h"
#include "brush/input_curve.h"
#include "brush/picture_file.h"
#include "document/crop_tool.h"
#include "document/usage_stats.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "library/brush_categories.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/drawn_cursor.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "foundation/painting_colours.h"
#include "panels/colour_library.h"
#include "panels/gradients/gradient_panel.h"
#include "panels/mixer/mixing_pad.h"
#include "panels/panels_globals.h"
#include "selection/fills.h"
#include "selection/selection_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/panels/window_list/window_list.h"
#include "ui/quick_windows.h"
#include "ui/recent_brush_strip.h"
#include "ui/tab_packs.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/colour_picker.h"
#include "panels/curve_popup/curve_popup.h"
#include "ui/widgets/curve_editor.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/list_kinds.h"
#include "ui/widgets/slider.h"
#include "ui/window_docking.h"
#include "ui/window_table.h"
#include "ui/widgets/brush_list.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"
#include "aids/mirror.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/colour_library_panel.h"
#include "panels/navigator/navigator_panel.h"
#include "panels/reference/reference_panel.h"
#include "panels/swatches/swatches_panel.h"
#include "selection/refine_edge.h"
#include "stroke/clone_source.h"
#include "stroke/stroke_globals.h"

namespace {

// ---- Byte reader and writer --------------------------------------------------------

// Reads little-endian values; any read past the end clears `ok` and gives 0.
struct _reader {
  const std::vector<uint8_t>& b;
  size_t at = 0;
  bool ok = true;
  size_t left() const { return at <= b.size() ? b.size() - at : 0; }
  bool take(void* out, size_t n) {
    if (n == 0) return ok;
    if (!ok || left() < n) {
      ok = false;
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, &b[at], n);
    at += n;
    return true;
  }
  template <class T> T get() {
    T v;
    take(&v, sizeof v);
    return v;
  }
  std::wstring wstr() {
    const int32_t n = get<int32_t>();
    std::wstring s;
    if (n <= 0) return s;
    if (size_t(n) > left() / 2) {
      ok = false;
      return s;
    }
    for (int32_t i = 0; i < n; i++) {
      const uint16_t c = get<uint16_t>();
      if (c == 0) {
        at += size_t(n - i - 1) * 2;
        break;
      }
      s.push_back(wchar_t(c));
    }
    return s;
  }
};

struct _writer {
  std::vector<uint8_t> b;
  void put(const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  template <class T> void put(T v) { put(&v, sizeof v); }
  void wstr(const std::wstring& s) {
    put(int32_t(s.size()));
    for (wchar_t c : s) put(uint16_t(c));
  }
};

bool finite(float v) { return std::isfinite(v); }
bool finiteColour(const _rgbaf& c) {
  return finite(c.r) && finite(c.g) && finite(c.b) && finite(c.a);
}
bool isWindow(int id) { return id >= 0 && id < kWindowCount && wndRow(id).kind; }

// Empty when there is no user folder.
std::wstring workspaceFile(const wchar_t* name) {
  strPath[0] = 0;
  getWorkSpaceFolder(irf ? irf->workspace : 0);
  return strPath[0] ? std::wstring(strPath) + name : std::wstring();
}
std::wstring dataFile(std::wstring_view rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

void reportDamaged(const std::wstring& path) {
  const std::wstring text = L"The file " + path + L" is damaged and was not loaded.";
  MessageBoxMy(0, text.c_str(), L"Error", 0);
}

// Reads a layout file whole: false when it is missing, and false with a
// message when it exists but cannot be read.
bool readLayoutFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  if (path.empty()) return false;
  if (readWholeFile(path, bytes) && !bytes.empty()) return true;
  if (FileExistsWchar(path)) reportDamaged(path);
  return false;
}

bool save(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  if (path.empty()) return false;
  return writeFileThroughTemporary(path, bytes);
}

// The state of the swatch panel's list that the file carries with the swatches.
uint8_t swatchFolders[4] = {1, 1, 1, 1};
float swatchScroll = 0;

// The state of "Data/cur.dat" that no subsystem holds yet, kept as read.
std::vector<uint8_t> formFolderStates;
float formScroll = 0;


}  // namespace

// ---- "wnds.dat" ---------------------------------------------------------------------

float anchorStoredX(float x, bool popup, int displayWidth) {
  return !popup && x > float(displayWidth / 2) ? float(displayWidth) - x + 5000 : x;
}
float anchorLoadedX(float stored, bool popup, int displayWidth) {
  return !popup && stored > 5000 ? float(displayWidth) - (stored - 5000) : stored;
}

namespace {

constexpr size_t kWndRecord = 37;

struct _wndrecord {
  float x, y, w, h, stretchX, stretchY, zoom, opacity;
  uint8_t alwaysShown, hoverZoom, hoverOpaque, shown, collapsed;
};

void closeLayoutPopups() {
  for (int id : {57, 58, 59, 70}) wnd[id].shown = 0;
  for (int i = 0; i < kWindowCount; i++)
    if (wnd[i].popup && i != 6) wnd[i].shown = 0;
}

}  // namespace

std::vector<uint8_t> wndsFileBytes() {
  _writer o;
  o.put(int32_t(kWindowCount));
  for (int i = 0; i < kWindowCount; i++) {
    const _wnd& w = wnd[i];
    o.put(anchorStoredX(w.x, w.popup, DisplayWidth));
    for (float v : {w.y, w.w, w.h, w.stretchX, w.stretchY, w.zoom, w.opacity}) o.put(v);
    for (uint8_t v : {w.alwaysShown, w.hoverZoom, w.hoverOpaque, w.shown, w.collapsed}) o.put(v);
  }
  wtit.appendTo(o.b);
  return o.b;
}

namespace {

bool parseWnds(const std::vector<uint8_t>& bytes, std::vector<_wndrecord>& recs, std::vector<_wndpack>& packs) {
  _reader r{bytes};
  const int32_t n = r.get<int32_t>();
  // Every record must be there: a count the rest cannot hold is refused.
  if (!r.ok || n < 0 || size_t(n) > r.left() / kWndRecord) return false;
  for (int32_t i = 0; i < n; i++) {
    if (i >= kWindowCount) {
      r.at += kWndRecord;  // a window this program does not have
      continue;
    }
    _wndrecord c{};
    for (float* f : {&c.x, &c.y, &c.w, &c.h, &c.stretchX, &c.stretchY, &c.zoom, &c.opacity})
      *f = r.get<float>();
    for (uint8_t* u : {&c.alwaysShown, &c.hoverZoom, &c.hoverOpaque, &c.shown, &c.collapsed})
      *u = r.get<uint8_t>();
    for (float f : {c.x, c.y, c.w, c.h, c.stretchX, c.stretchY, c.zoom, c.opacity})
      if (!finite(f)) r.ok = false;
    recs.push_back(c);
  }
  return r.ok && parseTabPacks(bytes, r.at, packs);
}

}  // namespace

bool loadWndsFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (!readLayoutFile(path, bytes)) return false;
  std::vector<_wndrecord> recs;
  std::vector<_wndpack> packs;
  if (!parseWnds(bytes, recs, packs)) {
    reportDamaged(path);
    return false;
  }
  for (size_t i = 0; i < recs.size(); i++) {
    const _wndrecord& c = recs[i];
    _wnd& w = wnd[i];
    w.x = anchorLoadedX(c.x, w.popup, DisplayWidth);
    w.y = c.y;
    w.w = std::max(c.w, w.minW);
    w.h = std::max(c.h, w.minH);
    w.stretchX = c.stretchX, w.stretchY = c.stretchY;
    w.zoom = std::clamp(c.zoom, 0.5f, 1.5f);
    w.opacity = std::clamp(c.opacity, 0.0f, 1.0f);
    w.alwaysShown = c.alwaysShown != 0, w.hoverZoom = c.hoverZoom != 0;
    w.hoverOpaque = c.hoverOpaque != 0, w.shown = c.shown != 0, w.collapsed = c.collapsed != 0;
    if (w.popup && i != 6) w.shown = 0;
  }
  wtit.setPacks(std::move(packs));
  return true;
}

// ---- "swatches.dat" -------------------------------------------------------------------

std::vector<uint8_t> swatchesFileBytes() {
  // The swatch panel's list holds them while it exists.
  if (const _sheet& l = swatchesList(); l.folders && l.folderCount >= 4) {
    for (int i = 0; i < 4; i++) swatchFolders[i] = l.folders[i].open != 0;
    swatchScroll = l.scroll;
  }
  _writer o;
  o.put(swatchFolders, 4);
  o.put(swatchScroll);
  o.put(swat, sizeof swat);
  return o.b;
}

namespace {

bool parseSwatches(const std::vector<uint8_t>& bytes, uint8_t (&folders)[4], float& scroll,
                   uint8_t (&colours)[100][3]) {
  _reader r{bytes};
  r.take(folders, 4);
  scroll = r.get<float>();
  r.take(colours, sizeof colours);
  return r.ok && finite(scroll);
}

}  // namespace

bool loadSwatchesFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (!readLayoutFile(path, bytes)) return false;
  uint8_t folders[4], colours[100][3];
  float scroll = 0;
  if (!parseSwatches(bytes, folders, scroll, colours)) {
    reportDamaged(path);
    return false;
  }
  std::memcpy(swatchFolders, folders, 4);
  swatchScroll = scroll;
  if (_sheet& l = swatchesList(); l.folders && l.folderCount >= 4) {
    for (int i = 0; i < 4; i++) l.folders[i].open = swatchFolders[i] != 0;
    l.scroll = std::max(0.0f, swatchScroll);
  }
  std::memcpy(swat, colours, sizeof swat);
  return true;
}

// ---- "wndcolors.dat" ------------------------------------------------------------------

namespace {

struct _storedcolour {
  bool themed = true;
  _rgbaf c{};
};
struct _colourblock {
  _storedcolour body, inner;
  std::vector<_storedcolour> buttons;
  std::vector<_storedcolour> sliders;  // four per slider
};

void putColour(_writer& o, const _rgbaf& c) {
  const _rgbaf* t = irf->themeColors;
  for (int i = 0; i < kThemeColours; i++)
    if (t[i].r == c.r && t[i].g == c.g && t[i].b == c.b) {
      o.put(uint8_t(1));
      return;
    }
  o.put(uint8_t(0));
  o.put(c);
}
_storedcolour getColour(_reader& r) {
  _storedcolour s;
  s.themed = r.get<uint8_t>() != 0;
  if (!s.themed) {
    s.c = r.get<_rgbaf>();
    if (!finiteColour(s.c)) r.ok = false;
  }
  return s;
}
void applyColour(const _storedcolour& s, _rgbaf& to) {
  if (!s.themed) to = s.c;
}

}  // namespace

std::vector<uint8_t> wndColorsFileBytes() {
  _writer o;
  o.put(int32_t(kWindowCount));
  for (int i = 0; i < kWindowCount; i++) {
    _wnd& w = wnd[i];
    putColour(o, w.bodyColor);
    putColour(o, w.innerColor);
    o.put(int32_t(w.buttons.size()));
    for (const _button& b : w.buttons) putColour(o, b.frameColor);
    o.put(int32_t(w.polzuns.size()));
    for (const _polzun& p : w.polzuns) {
      putColour(o, p.backColor);
      putColour(o, p.fillColor);
      putColour(o, p.controlButton.frameColor);
      putColour(o, p.rightButton.frameColor);
    }
  }
  return o.b;
}

namespace {

bool parseWndColors(const std::vector<uint8_t>& bytes, std::vector<_colourblock>& blocks) {
  _reader r{bytes};
  int32_t n = r.get<int32_t>();
  if (n < 0) r.ok = false;
  n = std::min(n, int32_t(kWindowCount));
  for (int32_t i = 0; i < n && r.ok; i++) {
    _colourblock k;
    k.body = getColour(r);
    k.inner = getColour(r);
    // Each colour takes at least its flag byte.
    const int32_t buttons = r.get<int32_t>();
    if (buttons < 0 || size_t(buttons) > r.left()) r.ok = false;
    for (int32_t j = 0; j < buttons && r.ok; j++) k.buttons.push_back(getColour(r));
    // Four colours a slider: the count is bounded by the bytes left before
    // it is multiplied.
    const int32_t sliders = r.get<int32_t>();
    if (sliders < 0 || size_t(sliders) > r.left() / 4) r.ok = false;
    for (int32_t j = 0; j < sliders && r.ok; j++)
      for (int c = 0; c < 4; c++) k.sliders.push_back(getColour(r));
    blocks.push_back(std::move(k));
  }
  return r.ok;
}

}  // namespace

bool loadWndColorsFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (!readLayoutFile(path, bytes)) return false;
  std::vector<_colourblock> blocks;
  if (!parseWndColors(bytes, blocks)) {
    reportDamaged(path);
    return false;
  }
  for (size_t i = 0; i < blocks.size(); i++) {
    const _colourblock& k = blocks[i];
    _wnd& w = wnd[i];
    applyColour(k.body, w.bodyColor);
    applyColour(k.inner, w.innerColor);
    if (i != 11)
      for (size_t j = 0; j < k.buttons.size() && j < w.buttons.size(); j++)
        applyColour(k.buttons[j], w.buttons[j].frameColor);
    for (size_t j = 0; j < k.sliders.size() / 4 && j < w.polzuns.size(); j++) {
      _polzun& p = w.polzuns[j];
      applyColour(k.sliders[j * 4], p.backColor);
      applyColour(k.sliders[j * 4 + 1], p.fillColor);
      applyColour(k.sliders[j * 4 + 2], p.controlButton.frameColor);
      applyColour(k.sliders[j * 4 + 3], p.rightButton.frameColor);
    }
    w.dirty = 1;
  }
  return true;
}

// ---- "irfcolors.dat" ------------------------------------------------------------------

namespace {
constexpr int32_t kThemeVersion = 200;
const _rgbaf kDefaultTheme[13] = {defc_WHITE,     defc_LIGHTWHITE, defc_DARKWHITE, defc_GRAY,
                                  defc_DARKGRAY,  defc_LIGHTGRAY,  defc_SHINE,     defc_BLACK,
                                  defc_SELECTION, defc_RED,        defc_LIGHTBLACK, defc_DARKBLACK,
                                  defc_BGROUND};
void rebuildSliderGradient() { shirf.createSlidersGradTexture(irf->sliderGradient); }

// The theme, the version and, from version 200 on, the sliders' gradient.
bool parseIrfColors(const std::vector<uint8_t>& bytes, _rgbaf (&theme)[13], int32_t& version,
                    _gradientmini& gradient) {
  _reader r{bytes};
  for (_rgbaf& c : theme) {
    c = r.get<_rgbaf>();
    if (!finiteColour(c)) r.ok = false;
  }
  version = r.get<int32_t>();
  if (r.ok && version >= kThemeVersion) {
    // The gradient reader measures the rest of a real file.
    FILE* f = std::tmpfile();
    r.ok = f && std::fwrite(bytes.data() + r.at, 1, r.left(), f) == r.left();
    if (f) std::rewind(f);
    r.ok = r.ok && loadGradientminFromFile(&gradient, f);
    if (f) std::fclose(f);
  }
  return r.ok;
}
}  // namespace

std::vector<uint8_t> irfColorsFileBytes() {
  _writer o;
  for (int i = 0; i < 13; i++) o.put(irf->themeColors[i]);
  o.put(kThemeVersion);
  std::vector<uint8_t> gradient;
  if (FILE* f = std::tmpfile()) {
    saveGradientminToFile(&irf->sliderGradient, f);
    const long n = std::ftell(f);
    std::rewind(f);
    gradient.resize(size_t(std::max(0L, n)));
    if (!gradient.empty() && std::fread(gradient.data(), 1, gradient.size(), f) != gradient.size())
      gradient.clear();
    std::fclose(f);
  }
  o.put(gradient.data(), gradient.size());
  return o.b;
}

bool loadIrfColorsFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !FileExistsWchar(path)) {
    for (int i = 0; i < 13; i++) changeInterfaceColors(i, kDefaultTheme[i]);
    return false;
  }
  if (!readLayoutFile(path, bytes)) return false;
  _rgbaf theme[13];
  int32_t version = 0;
  _gradientmini gradient;
  copyGradientmini(irf->sliderGradient, &gradient);
  if (!parseIrfColors(bytes, theme, version, gradient)) {
    reportDamaged(path);
    return false;
  }
  for (int i = 0; i < 13; i++) changeInterfaceColors(i, theme[i]);
  if (version >= kThemeVersion) {
    copyGradientmini(gradient, &irf->sliderGradient);
  } else {
    const _rgbaf old = irf->themeColors[kThemeRED];
    for (int i = 0; i < kWindowCount; i++) wnd[i].setColor(old, defc_RED);
    irf->themeColors[kThemeRED] = defc_RED;
  }
  rebuildSliderGradient();
  return true;
}

// ---- "irf.dat" ------------------------------------------------------------------------

namespace {

// The 135 fields in file order, one letter each: f f32, i i32, b u8,
// c colour (16 bytes), h 12 bytes, 4 four bytes, M one dock column (140
// bytes), w wide string, g the counted category list (fields 101 and 102;
// x marks 102, which g reads).
constexpr char kIrfFields[] =
    "fiffff" "MMMMMM" "iiiiiii" "h" "b" "bbbbbb" "bb" "cc" "b" "iii" "b" "ii" "bb" "b" "i" "b"
    "fff" "bb" "i" "bbbbbbb" "ffff" "b" "ffff" "bbbbb" "ibib" "bbi" "bif" "bbb" "icfiibbbcibw"
    "bbfffgxfibbii" "bbbbbbi" "bbbbf44" "bbfibbbfbbibw";
constexpr int kIrfFieldCount = int(sizeof kIrfFields) - 1;
static_assert(kIrfFieldCount == 135, "irf.dat holds 135 fields");

size_t fieldBytes(char k) {
  switch (k) {
    case 'f': case 'i': case '4': return 4;
    case 'b': return 1;
    case 'c': return 16;
    case 'h': return 12;
    case 'M': return sizeof(_marg);
    default: return 0;
  }
}

struct _irffield {
  std::vector<uint8_t> raw;    // fixed-size fields
  std::wstring text;           // 'w'
  std::vector<int32_t> list;   // 'g'
};
using _irfimage = std::vector<_irffield>;  // index = field number - 1

// The last image read or written: a field whose owner is not there at the
// moment (no document for the symmetry switches, no brush library, no
// texture list) goes back into the file as it came.
_irfimage lastIrf;

float fieldF(const _irfimage& im, int n) {
  float v;
  std::memcpy(&v, im[size_t(n - 1)].raw.data(), 4);
  return v;
}
int32_t fieldI(const _irfimage& im, int n) {
  int32_t v;
  std::memcpy(&v, im[size_t(n - 1)].raw.data(), 4);
  return v;
}
uint8_t fieldB(const _irfimage& im, int n) { return im[size_t(n - 1)].raw[0]; }
template <class T> void setField(_irfimage& im, int n, const T& v) {
  std::vector<uint8_t>& r = im[size_t(n - 1)].raw;
  r.resize(sizeof v);
  std::memcpy(r.data(), &v, sizeof v);
}

// The fields a first start writes where no option holds them.
_irfimage defaultIrf() {
  _irfimage im(kIrfFieldCount);
  for (int n = 1; n <= kIrfFieldCount; n++) im[size_t(n - 1)].raw.assign(fieldBytes(kIrfFields[n - 1]), 0);
  setField(im, 1, 1.0f);
  setField(im, 2, int32_t(40));
  setField(im, 58, 1.0f);  // the picker limits: the whole range
  setField(im, 60, 1.0f);
  setField(im, 67, uint8_t(1));   // the lists' scroll buttons shown, bar mode 1
  setField(im, 107, int32_t(1));
  setField(im, 82, uint8_t(1));  // the recent colours and brushes shown
  setField(im, 83, uint8_t(1));
  setField(im, 63, 0.5f);
  setField(im, 65, 60.0f);
  setField(im, 79, int32_t(25));
  setField(im, 98, 512.0f);
  setField(im, 103, 1.0f);
  setField(im, 120, 0.2f);
  setField(im, 125, 0.8f);
  setField(im, 130, 0.4f);
  setField(im, 121, 150.0f);  // the curve editors' bars
  setField(im, 122, 150.0f);
  setField(im, 14, int32_t(-1));
  setField(im, 108, int32_t(-1));
  // States stored by themselves, all preview lines, the light blue line colour.
  setField(im, 75, uint8_t(1));
  setField(im, 77, int32_t(2));
  setField(im, 85, _rgbaf{111 / 255.0f, 192 / 255.0f, 1, 1});
  // The line opacity, the anti-aliasing and layer snapping start on.
  setField(im, 44, 1.0f);
  setField(im, 90, uint8_t(1));
  setField(im, 105, uint8_t(1));
  setField(im, 86, 0.25f);
  return im;
}

// The fields whose option this program does not have: written as their
// defaults and read over. The reserved fields are always written 0.
constexpr int kReservedFields[] = {29, 33, 34, 35, 41, 42, 43, 69};
// Field 122 would be the curve popup's bar, but the default layouts carry
// 150 there while the popup is laid out for its own 100: it is read over.
constexpr int kAbsentFields[] = {64, 65, 93, 114, 115, 116, 117, 122, 126, 127, 128, 129, 130, 133};

_mirror* currentMirror() {
  return doc && cd >= 0 && cd < kDocumentCount && doc[cd].mirror ? doc[cd].mirror : nullptr;
}
_graph* curveWindowEditor() { return wnd ? &curvepopup::windowEditor() : nullptr; }

// The options of the panels, tools and dialogs held in the layout file
// beside those of the interface itself.
void captureLiveOptions(_irfimage& im) {
  setField(im, 2, int32_t(listState.layerRowHeight));
  setField(im, 63, float(listState.layerRowHeight - 20) / 40);
  // The fill and wand sliders and switches.
  setField(im, 3, selopt.closeGaps.val);
  setField(im, 4, selopt.gapRadius.val);
  setField(im, 5, selopt.grow.val);
  setField(im, 6, selopt.tolerance.val);
  setField(im, 39, uint8_t(selopt.sampleReference));
  setField(im, 40, uint8_t(selopt.sampleAll));
  if (const _colorpicker* p = pickerOfWindow(4)) {
    const float hsv[3] = {p->hue, p->sat, p->val};
    im[19].raw.assign(reinterpret_cast<const uint8_t*>(hsv), reinterpret_cast<const uint8_t*>(hsv) + 12);
  }
  setField(im, 21, uint8_t(brushesPanelList().grid));
  setField(im, 28, uint8_t(irf->pickOption));
  setField(im, 30, mixingpad::mixer.bgColor);
  setField(im, 32, uint8_t(selopt.constrain));
  setField(im, 36, uint8_t(irf->selectionAutoHide));
  setField(im, 37, int32_t(newfile.lastWidth));
  setField(im, 38, int32_t(newfile.lastHeight));
  // Symmetry: the interface's copies of the counts, the document's switches.
  setField(im, 45, aidsopt.ringCount);
  setField(im, 46, aidsopt.mirrorCount);
  if (const _mirror* m = currentMirror()) {
    setField(im, 47, uint8_t(m->distSource));
    setField(im, 48, uint8_t(m->scaleRings));
    setField(im, 49, int32_t(m->mode));
  }
  setField(im, 50, uint8_t(selopt.polygonal));
  setField(im, 51, uint8_t(selopt.ellipse));
  setField(im, 53, uint8_t(mixingpad::mixer.pickMode));
  setField(im, 62, aidsopt.guidesDepth);
  setField(im, 66, uint8_t(brushView.viewMode));
  setField(im, 68, uint8_t(viewset.fitThumbnailToContent));
  setField(im, 71, int32_t(myclone.sourceKind));
  setField(im, 72, uint8_t(navigatorOptions.viewFrame));
  setField(im, 78, uint8_t(collib.gridView));
  setField(im, 79, int32_t(collib.itemSize));
  setField(im, 80, float(collib.itemSize - 15) / 40);
  setField(im, 81, uint8_t(collibpanel::state.showRecentColorsLib));
  setField(im, 88, int32_t(refedge.viewMode));
  setField(im, 89, uint8_t(refedge.preview));
  setField(im, 106, uint8_t(brushAntialiasing));
  setField(im, 109, uint8_t(irf->navigatorOption));
  setField(im, 110, uint8_t(irf->referenceOption));
  setField(im, 118, uint8_t(listState.autoFolderColours));
  setField(im, 119, uint8_t(listState.hierarchyGuides));
  setField(im, 120, viewset.isolateOpacity);
  if (curveWindowEditor()) setField(im, 121, curvepopup::windowEditor().barY);
  setField(im, 123, uint8_t(navigatorOptions.liveUpdate));
  setField(im, 124, uint8_t(reference::options.liveUpdate));
  setField(im, 131, uint8_t(selopt.quickMaskInvert));
  setField(im, 132, uint8_t(brtool.randomFolderColors));
  if (!wnd[kWndBrushes].edits.empty()) im[134].text = wnd[kWndBrushes].edits[0].text;
  const _irfimage defaults = defaultIrf();
  for (int n : kReservedFields) im[size_t(n - 1)].raw.assign(fieldBytes(kIrfFields[n - 1]), 0);
  for (int n : kAbsentFields) im[size_t(n - 1)] = defaults[size_t(n - 1)];
}

// An option read back: a switch is any non-zero byte; a number outside the
// range its control allows leaves the option as it was, a value of a slider
// is brought into the slider's range.
constexpr int32_t kLargestSide = 30000;  // the canvas presets' limit
bool inRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
void takeRange(const _irfimage& im, int n, int32_t& to, int32_t low, int32_t high) {
  if (inRange(fieldI(im, n), low, high)) to = fieldI(im, n);
}
void takeSwitch(const _irfimage& im, int n, uint8_t& to) { to = fieldB(im, n) != 0; }
float clamped(const _irfimage& im, int n, float low, float high) { return std::clamp(fieldF(im, n), low, high); }
void takeSlider(const _irfimage& im, int n, _property& p) { p.val = clamped(im, n, p.min, p.max); }

void applyLiveOptions(const _irfimage& im) {
  // The row height follows the row-size slider's value (field 2 is replaced).
  listState.layerRowHeight = int(40 * clamped(im, 63, 0, 1) + 20);
  takeSlider(im, 3, selopt.closeGaps);
  takeSlider(im, 4, selopt.gapRadius);
  takeSlider(im, 5, selopt.grow);
  takeSlider(im, 6, selopt.tolerance);
  takeSwitch(im, 39, selopt.sampleReference);
  takeSwitch(im, 40, selopt.sampleAll);
  if (selopt.sampleReference) selopt.sampleAll = 0;  // never both
  brushesPanelList().grid = fieldB(im, 21) != 0;
  takeSwitch(im, 28, irf->pickOption);
  {
    _rgbaf c;
    std::memcpy(&c, im[29].raw.data(), 16);
    for (float* v : {&c.r, &c.g, &c.b}) *v = std::clamp(*v, 0.0f, 255.0f);
    c.a = 255;
    mixingpad::mixer.bgColor = c;
  }
  takeSwitch(im, 32, selopt.constrain);
  takeSwitch(im, 36, irf->selectionAutoHide);
  // A new document starts at the default size (0) or at a size a canvas may have.
  {
    const int32_t w = fieldI(im, 37), h = fieldI(im, 38);
    if ((w == 0 && h == 0) || (inRange(w, 1, kLargestSide) && inRange(h, 1, kLargestSide)))
      newfile.lastWidth = w, newfile.lastHeight = h;
  }
  // Whole counts: at least one copy, no negative rings.
  aidsopt.ringCount = std::floor(clamped(im, 45, 0, 1000));
  aidsopt.mirrorCount = std::floor(clamped(im, 46, 1, 1000));
  if (_mirror* m = currentMirror()) {
    m->count.val = m->count.val2 = aidsopt.mirrorCount;
    m->ringCount.val = m->ringCount.val2 = aidsopt.ringCount;
    takeSwitch(im, 47, m->distSource);
    takeSwitch(im, 48, m->scaleRings);
    takeRange(im, 49, m->mode, 0, 1);
    if (m->count.val > m->count.max || m->ringCount.val > m->ringCount.max) m->changeMaxMirrorsNumber();
  }
  takeSwitch(im, 50, selopt.polygonal);
  irf->lassoPolygonal = selopt.polygonal;
  takeSwitch(im, 51, selopt.ellipse);
  irf->rectEllipse = selopt.ellipse;
  takeSwitch(im, 53, mixingpad::mixer.pickMode);
  aidsopt.guidesDepth = clamped(im, 62, 0.04f, 1);
  if (inRange(fieldB(im, 66), 0, 3)) brushView.viewMode = fieldB(im, 66);
  takeSwitch(im, 68, viewset.fitThumbnailToContent);
  takeRange(im, 71, myclone.sourceKind, 0, 2);
  takeSwitch(im, 72, navigatorOptions.viewFrame);
  takeSwitch(im, 78, collib.gridView);
  takeRange(im, 79, collib.itemSize, 15, 55);
  takeSwitch(im, 81, collibpanel::state.showRecentColorsLib);
  {
    int32_t mode = refedge.viewMode;
    takeRange(im, 88, mode, 0, 3);
    refedge.viewMode = mode;
    refedge.preview = fieldB(im, 89) != 0;
  }
  takeSwitch(im, 106, brushAntialiasing);
  takeSwitch(im, 109, irf->navigatorOption);
  takeSwitch(im, 110, irf->referenceOption);
  takeSwitch(im, 118, listState.autoFolderColours);
  takeSwitch(im, 119, listState.hierarchyGuides);
  viewset.isolateOpacity = clamped(im, 120, 0, 1);
  if (curveWindowEditor()) curvepopup::windowEditor().barY = clamped(im, 121, 80, 10000);
  takeSwitch(im, 123, navigatorOptions.liveUpdate);
  takeSwitch(im, 124, reference::options.liveUpdate);
  takeSwitch(im, 131, selopt.quickMaskInvert);
  takeSwitch(im, 132, brtool.randomFolderColors);
  if (!wnd[kWndBrushes].edits.empty()) wnd[kWndBrushes].edits[0].text = im[134].text;
  for (int id : {int(kWndBrushes), 9, 8, 37, 62, 22, int(kWndUp)}) wnd[id].dirty = 1;
}

// The live values of the options this program holds, put into the image.
void captureIrf(_irfimage& im) {
  setField(im, 1, irf->uiScale);
  for (int k = 0; k < 6; k++) setField(im, 7 + k, irf->margs[k]);
  setField(im, 13, int32_t(currentGroup));
  if (!brushf.empty()) setField(im, 14, int32_t(currentBrush));
  setField(im, 17, int32_t(maintool));
  setField(im, 18, int32_t(tool));
  setField(im, 19, int32_t(toolcursor));
  for (int k = 0; k < 6; k++)
    if (size_t(k) < wnd[kWndBrush].groups.size()) setField(im, 22 + k, uint8_t(wnd[kWndBrush].groups[size_t(k)].open));
  setField(im, 31, secondcolor);
  setField(im, 52, uint8_t(irf->barDockedTop));
  setField(im, 70, uint8_t(irf->uiLocked));
  setField(im, 87, int32_t(irf->lassoAutoAction));
  // The main colour is kept as RGB: a LAB document's is converted first.
  if (currentDocLab()) {
    _rgbaf rgb = maincolor;
    _mlab::LAB2RGB_table_bezdiv(maincolor, &rgb);
    rgb.a = maincolor.a;
    setField(im, 92, rgb);
  } else {
    setField(im, 92, maincolor);
  }
  std::vector<int32_t>& scrolls = im[100].list;
  scrolls.clear();
  for (const _brushgroup& g : brgroups.groups) scrolls.push_back(g.scroll);
  if (currentBrush >= 0 && size_t(currentBrush) < brushf.size())
    setField(im, 108, int32_t(brushf[size_t(currentBrush)].uniqueId));
  setField(im, 111, uint8_t(crop.deleteOutside));
  setField(im, 134, uint8_t(irf->cursorHeld));
  // The lists' scroll buttons and bar mode, the sliders' gradient fill.
  setField(im, 67, uint8_t(listState.buttonsShown));
  setField(im, 74, uint8_t(irf->gradientFlag));
  setField(im, 107, int32_t(listState.barMode));
  if (const _colorpicker* p = pickerOfWindow(4)) {
    setField(im, 54, uint8_t(p->showHsvSliders));
    setField(im, 55, uint8_t(p->showRgbSliders));
    setField(im, 56, uint8_t(p->limitsOn));
    setField(im, 57, p->satLim.low);
    setField(im, 58, p->satLim.high);
    setField(im, 59, p->valLim.low);
    setField(im, 60, p->valLim.high);
    setField(im, 61, uint8_t(p->triangle));
    setField(im, 91, uint8_t(p->showLabSliders));
  }
  setField(im, 73, int32_t(irf->cloneMode));
  // The drawing aids' line settings of the states menu.
  setField(im, 75, uint8_t(aidsopt.autoState));
  setField(im, 76, uint8_t(aidsopt.off));
  setField(im, 77, int32_t(aidsopt.preview));
  setField(im, 84, int32_t(aidsopt.colorMode));
  setField(im, 85, aidsopt.color);
  setField(im, 82, uint8_t(colourState.showRecentColors));
  setField(im, 83, uint8_t(recentStrip.on));
  // The gradient tool, the aids' line opacity and the selection tools.
  setField(im, 15, int32_t(gradglob.kind));
  setField(im, 16, int32_t(gradglob.gradient));
  setField(im, 44, aidsopt.opacity);
  setField(im, 86, selopt.lassoStabiliser.val);
  setField(im, 90, uint8_t(selopt.antialias));
  setField(im, 105, uint8_t(lsnap.enabled));
  setField(im, 125, selopt.outlineOpacity.val);
  // The fill tool's texture settings; the texture by its name.
  setField(im, 94, filltex.mode);
  if (filltex.texture >= 0 && filltex.texture < numberOfTextures && size_t(filltex.texture) < texturef.size())
    im[94].text = texturef[size_t(filltex.texture)].name;
  setField(im, 96, filltex.invert);
  setField(im, 97, filltex.mirror);
  setField(im, 98, filltex.tileSizeParam.val);
  setField(im, 99, filltex.offsetXParam.val);
  setField(im, 100, filltex.offsetYParam.val);
  setField(im, 103, filltex.opacityParam.val);
  setField(im, 104, filltex.blendMode);
  captureLiveOptions(im);
}

bool parseIrf(const std::vector<uint8_t>& bytes, _irfimage& im) {
  _reader r{bytes};
  im.assign(kIrfFieldCount, {});
  for (int n = 1; n <= kIrfFieldCount && r.ok; n++) {
    const char k = kIrfFields[n - 1];
    _irffield& f = im[size_t(n - 1)];
    if (k == 'w') {
      f.text = r.wstr();
    } else if (k == 'g') {
      const int32_t g = r.get<int32_t>();
      if (g < 0 || size_t(g) > r.left() / 4) r.ok = false;
      for (int32_t i = 0; i < g && r.ok; i++) f.list.push_back(r.get<int32_t>());
    } else if (k != 'x') {
      f.raw.resize(fieldBytes(k));
      r.take(f.raw.data(), f.raw.size());
      if (k == 'f' && !finite(fieldF(im, n))) r.ok = false;
      if (k == 'c') {
        _rgbaf c;
        std::memcpy(&c, f.raw.data(), 16);
        if (!finiteColour(c)) r.ok = false;
      }
    }
  }
  if (!r.ok) return false;
  // The dock columns: counts within the slots, real windows, each in one column.
  bool seen[kWindowCount] = {};
  for (int k = 0; k < 6; k++) {
    _marg m;
    std::memcpy(static_cast<void*>(&m), im[size_t(6 + k)].raw.data(), sizeof m);
    if (m.count < 0 || m.count > kMargSlots || !finite(m.w) || m.w < 0 || m.w > 100000) return false;
    for (int i = 0; i < m.count; i++) {
      if (!isWindow(m.ids[i]) || seen[m.ids[i]] || !wndMayDock(m.ids[i])) return false;
      seen[m.ids[i]] = true;
    }
  }
  if (checkedCursorIndex(fieldI(im, 19)) < 0) return false;
  for (int n = 57; n <= 60; n++)
    if (fieldF(im, n) < 0 || fieldF(im, n) > 1) return false;
  return true;
}

// A file whose first field, the interface scale, is 0 is no layout file.
bool irfStartsWithScale(const std::vector<uint8_t>& bytes) {
  float first = 0;
  if (bytes.size() >= 4) std::memcpy(&first, bytes.data(), 4);
  return first != 0.0f;
}

void applyIrf(const _irfimage& im) {
  // The scale slider runs from 0.75 to 2.
  irf->uiScale = std::clamp(fieldF(im, 1), 0.75f, 2.0f);
  for (int k = 0; k < 6; k++) {
    _marg& m = irf->margs[k];
    std::memcpy(static_cast<void*>(&m), im[size_t(6 + k)].raw.data(), sizeof m);
    m.number = k;
    m.shine = -3;
    for (int i = m.count; i < kMargSlots; i++) m.ids[i] = -1;
  }
  for (int i = 0; i < kWindowCount; i++) wnd[i].dock = -1;
  irf->marg_sort();
  const int32_t group = fieldI(im, 13);
  const int brushes = int(brushf.size());
  // A layout written without a brush library names no brush (-1): the brush
  // and the category shown with it stay.
  if (fieldI(im, 14) >= 0) {
    currentGroup = group >= 0 && group < brgroups.count ? group : 0;
    currentBrush = std::clamp(fieldI(im, 14), 0, std::max(0, brushes - 1));
  }
  // A tool number this program cannot have leaves the tool as it was.
  if (fieldI(im, 17) > 0 && fieldI(im, 17) < 128) maintool = fieldI(im, 17);
  toolcursor = fieldI(im, 19);
  setMyCursor(int32_t(irf->cursorTex[toolcursor]));
  irf->activeWnd = -1;
  irf->dragIndex = -1;
  tool = maintool;
  for (int k = 0; k < 6; k++)
    if (size_t(k) < wnd[kWndBrush].groups.size()) wnd[kWndBrush].groups[size_t(k)].open = fieldB(im, 22 + k) != 0;
  std::memcpy(&secondcolor, im[30].raw.data(), 16);
  irf->barDockedTop = fieldB(im, 52) != 0;
  irf->uiLocked = fieldB(im, 70) != 0;
  irf->lassoAutoAction = std::clamp(fieldI(im, 87), 0, 4);
  std::memcpy(&maincolor, im[91].raw.data(), 16);
  if (currentDocLab()) {
    const _rgbaf rgb = maincolor;
    _mlab::RGB2LAB(rgb, &maincolor);
    maincolor.a = rgb.a;
  }
  // The scroll positions only when the categories are the same ones.
  const std::vector<int32_t>& scrolls = im[100].list;
  if (!scrolls.empty() && scrolls.size() == brgroups.groups.size())
    for (size_t i = 0; i < scrolls.size(); i++) brgroups.groups[i].scroll = scrolls[i];
  const int32_t fileNumber = fieldI(im, 108);
  for (int i = 0; i < brushes; i++)
    if (brushf[size_t(i)].group != -1 && brushf[size_t(i)].uniqueId == fileNumber) {
      currentBrush = i;
      break;
    }
  if (currentBrush < brushes && brushf[size_t(currentBrush)].mainBrush >= 0 &&
      brushf[size_t(currentBrush)].mainBrush < brushes)
    currentBrush = brushf[size_t(currentBrush)].mainBrush;
  crop.deleteOutside = fieldB(im, 111) != 0;
  irf->cursorHeld = fieldB(im, 134) != 0;
  listState.barMode = std::clamp(fieldI(im, 107), 0, 2);
  listState.buttonsShown = fieldB(im, 67) != 0;
  irf->gradientFlag = fieldB(im, 74) != 0;
  // The colour panel's picker: its shape, its slider groups and its limits
  // (each limit within 0..1, checked by the parser; a pair given the wrong
  // way round is put in order).
  if (_colorpicker* p = pickerOfWindow(4)) {
    p->showHsvSliders = fieldB(im, 54) != 0;
    p->showRgbSliders = fieldB(im, 55) != 0;
    p->limitsOn = fieldB(im, 56) != 0;
    p->satLim = {std::min(fieldF(im, 57), fieldF(im, 58)), std::max(fieldF(im, 57), fieldF(im, 58))};
    p->valLim = {std::min(fieldF(im, 59), fieldF(im, 60)), std::max(fieldF(im, 59), fieldF(im, 60))};
    p->triangle = fieldB(im, 61) != 0;
    p->showLabSliders = fieldB(im, 91) != 0;
    placePickerAt(*p, maincolor);
    wnd[kWndColorPicker].dirty = 1;
  }
  irf->cloneMode = std::clamp(fieldI(im, 73), 0, 2);
  aidsopt.autoState = fieldB(im, 75) != 0;
  aidsopt.off = fieldB(im, 76) != 0;
  aidsopt.preview = std::clamp(fieldI(im, 77), 0, 2);
  aidsopt.colorMode = std::clamp(fieldI(im, 84), 0, 2);
  {
    _rgbaf c;
    std::memcpy(&c, im[84].raw.data(), 16);
    for (float* v : {&c.r, &c.g, &c.b, &c.a}) *v = std::clamp(*v, 0.0f, 1.0f);
    aidsopt.color = c;
  }
  colourState.showRecentColors = fieldB(im, 82) != 0;
  recentStrip.on = fieldB(im, 83) != 0;
  // The fill texture: the first texture of that exact name, else the index
  // stays; the values are put within their ranges.
  filltex.mode = fieldB(im, 94);
  for (int t = 0; t < numberOfTextures && size_t(t) < texturef.size(); t++)
    if (texturef[size_t(t)].name == im[94].text) {
      filltex.texture = t;
      break;
    }
  filltex.invert = fieldB(im, 96) != 0;
  filltex.mirror = fieldB(im, 97) != 0;
  filltex.tileSizeParam.val = fieldF(im, 98);
  filltex.offsetXParam.val = fieldF(im, 99);
  filltex.offsetYParam.val = fieldF(im, 100);
  filltex.opacityParam.val = fieldF(im, 103);
  filltex.blendMode = fieldI(im, 104);
  filltex.validate();
  // The gradient list may load later: its index is checked where it is used.
  gradglob.kind = fieldI(im, 15) >= 0 && fieldI(im, 15) <= 3 ? fieldI(im, 15) : 0;
  gradglob.gradient = std::max(0, fieldI(im, 16));
  aidsopt.opacity = std::clamp(fieldF(im, 44), 0.04f, 1.0f);
  selopt.lassoStabiliser.val = std::clamp(fieldF(im, 86), 0.0f, 1.0f);
  selopt.antialias = fieldB(im, 90) != 0;
  lsnap.enabled = fieldB(im, 105) != 0;
  selopt.outlineOpacity.val = std::clamp(fieldF(im, 125), 0.1f, 1.0f);
  applyLiveOptions(im);
}

}  // namespace

std::vector<uint8_t> irfFileBytes() {
  if (lastIrf.size() != size_t(kIrfFieldCount)) lastIrf = defaultIrf();
  captureIrf(lastIrf);
  _writer o;
  for (int n = 1; n <= kIrfFieldCount; n++) {
    const char k = kIrfFields[n - 1];
    const _irffield& f = lastIrf[size_t(n - 1)];
    if (k == 'w') {
      o.wstr(f.text);
    } else if (k == 'g') {
      o.put(int32_t(f.list.size()));
      for (int32_t v : f.list) o.put(v);
    } else if (k == 'x') {
      continue;
    } else if (n == 112 || n == 113) {
      o.put(lastIrf[size_t(n - 4)].raw.data(), 1);  // fields 109 and 110 again
    } else {
      o.put(f.raw.data(), f.raw.size());
    }
  }
  return o.b;
}

bool loadIrfFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (!readLayoutFile(path, bytes)) return false;
  if (!irfStartsWithScale(bytes)) {
    MessageBoxMy(0, L"Error read irf.dat", L"Error", 0);
    return false;
  }
  _irfimage im;
  if (!parseIrf(bytes, im)) {
    reportDamaged(path);
    return false;
  }
  applyIrf(im);
  lastIrf = std::move(im);
  return true;
}

// ---- "Data/cur.dat" -------------------------------------------------------------------

namespace {
// The forms panel's list (window 12), whose folder states and scroll
// position "Data/cur.dat" carries.
_sheet* formsList() { return wnd ? sheetOf(12, 0) : nullptr; }
}  // namespace

std::vector<uint8_t> curFileBytes() {
  if (const _sheet* l = formsList(); l && l->folders && l->folderCount > 0) {
    formFolderStates.assign(size_t(l->folderCount), 0);
    for (int i = 0; i < l->folderCount; i++) formFolderStates[size_t(i)] = l->folders[i].open != 0;
    formScroll = l->scroll;
  }
  _writer o;
  o.put(int32_t(irf->workspace));
  o.put(uint8_t(irf->keybPreset));
  o.put(int32_t(cureraser));
  o.put(int32_t(formFolderStates.size()));
  o.put(formFolderStates.data(), formFolderStates.size());
  o.put(formScroll);
  o.put(uint8_t(0));
  o.put(10.0f);
  o.put(int32_t(myOpenFilterIndex));
  o.put(int32_t(mySaveFilterIndex));
  return o.b;
}

bool loadCurFile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (!readLayoutFile(path, bytes)) return false;
  _reader r{bytes};
  const int32_t workspace = r.get<int32_t>();
  const uint8_t preset = r.get<uint8_t>();
  const int32_t eraser = r.get<int32_t>();
  const int32_t folders = r.get<int32_t>();
  if (folders < 0 || size_t(folders) > r.left()) r.ok = false;
  std::vector<uint8_t> states(r.ok ? size_t(folders) : 0);
  r.take(states.data(), states.size());
  const float scroll = r.get<float>();
  r.get<uint8_t>();
  r.get<float>();
  const int32_t openFilter = r.get<int32_t>(), saveFilter = r.get<int32_t>();
  if (!r.ok || !finite(scroll)) {
    reportDamaged(path);
    return false;
  }
  irf->workspace = workspace >= 0 && workspace <= 5 ? workspace : 0;
  irf->keybPreset = preset <= 2 ? preset : 0;
  if (eraser >= 0 && eraser < int(brushf.size())) cureraser = eraser;
  if (size_t(folders) == size_t(std::max(0, brformFolderCount)) || formFolderStates.empty()) {
    formFolderStates = std::move(states);
    formScroll = scroll;
    if (_sheet* l = formsList(); l && l->folders && l->folderCount == folders) {
      for (int i = 0; i < folders; i++) l->folders[i].open = formFolderStates[size_t(i)] != 0;
      l->scroll = std::max(0.0f, scroll);
    }
  }
  myOpenFilterIndex = openFilter;
  mySaveFilterIndex = saveFilter;
  return true;
}

// ---- Layout packages ---------------------------------------------------------------------

namespace {

constexpr int32_t kPackageVersion = 142;
constexpr const wchar_t* kPackageFiles[6] = {L"customwnds.dat", L"irf.dat",      L"irfcolors.dat",
                                             L"swatches.dat",   L"wndcolors.dat", L"wnds.dat"};

// The one kind an import mode takes, -1 for all.
int32_t kindOfImportMode(int mode) {
  switch (mode) {
    case 2: return 15;
    case 3: return 14;
    case 4: return 12;
    case 5: return 10;
    case 6: return 13;
    case 7: return 11;
    default: return -1;
  }
}

}  // namespace

bool layoutPartIsSound(int32_t kind, const std::vector<uint8_t>& bytes) {
  // An empty file is refused by every loader.
  if (bytes.empty()) return false;
  switch (kind) {
    case 10: return customPanelsFileSound(bytes);
    case 11: {
      _irfimage im;
      return irfStartsWithScale(bytes) && parseIrf(bytes, im);
    }
    case 12: {
      _rgbaf theme[13];
      int32_t version = 0;
      _gradientmini gradient;
      return parseIrfColors(bytes, theme, version, gradient);
    }
    case 13: {
      uint8_t folders[4], colours[100][3];
      float scroll = 0;
      return parseSwatches(bytes, folders, scroll, colours);
    }
    case 14: {
      std::vector<_colourblock> blocks;
      return parseWndColors(bytes, blocks);
    }
    case 15: {
      std::vector<_wndrecord> recs;
      std::vector<_wndpack> packs;
      return parseWnds(bytes, recs, packs);
    }
    default: return false;
  }
}

bool parseLayoutPackage(const std::vector<uint8_t>& bytes, std::vector<_layoutpart>& parts) {
  parts.clear();
  _reader r{bytes};
  r.get<int32_t>();  // the version is not checked
  while (r.ok && r.left() > 0) {
    const int32_t kind = r.get<int32_t>();
    if (!r.ok || kind == 0) break;  // a kind of 0 ends the package
    const int32_t m = r.get<int32_t>();
    if (!r.ok || m < 0 || size_t(m) > r.left()) return false;
    _layoutpart part;
    part.kind = kind;
    part.bytes.assign(bytes.begin() + std::ptrdiff_t(r.at), bytes.begin() + std::ptrdiff_t(r.at + size_t(m)));
    r.at += size_t(m);
    parts.push_back(std::move(part));
  }
  return r.ok;
}

bool exportCustomUI() {
  if (!irf || !wnd) return false;
  std::wstring name = mySaveDialog(L"cvnui", 0);
  if (name.empty()) return false;
  if (name.size() < 6 || name[name.size() - 6] != L'.') name += L".cvnui";
  saveIrf();
  _writer o;
  o.put(kPackageVersion);
  for (int32_t kind = 10; kind <= 15; kind++) {
    const std::wstring file = workspaceFile(kPackageFiles[kind - 10]);
    std::vector<uint8_t> b;
    if (!readWholeFile(file, b)) {
      MessageBoxW(0, file.c_str(), L"Error read file", 0);
      b.clear();
    }
    o.put(kind);
    o.put(int32_t(b.size()));
    o.put(b.data(), b.size());
  }
  if (!writeFileThroughTemporary(name, o.b)) {
    MessageBoxW(0, L"Error file name", L"Error", 0);
    return false;
  }
  return true;
}

bool importCustomUI(int mode, int slot) {
  std::wstring source;
  if (mode == 0) {
    source = myOpenDialog(L"cvnui", 0);
    if (source.empty()) return false;
  } else if (slot >= 0 && slot <= 5) {
    source = getExePath(L"/Defaults/" + intToWstringMy(slot + 1) + L".cvnui");
  }
  std::vector<uint8_t> bytes;
  if (source.empty() || !readWholeFile(source, bytes)) {
    MessageBoxW(0, L"Error read ui file", L"Error", 0);
    return false;
  }
  std::vector<_layoutpart> parts;
  if (!parseLayoutPackage(bytes, parts)) {
    reportDamaged(source);
    return false;
  }
  const int32_t only = kindOfImportMode(mode);
  // Every file the mode places must be one its loader takes, or a sound
  // package would replace a workspace file by one that is then refused.
  // A kind that names no file is refused as well when the mode takes all.
  for (const _layoutpart& part : parts) {
    if (only >= 0 && part.kind != only) continue;
    if (part.kind < 10 || part.kind > 15) {
      reportDamaged(source);
      return false;
    }
    if (layoutPartIsSound(part.kind, part.bytes)) continue;
    reportDamaged(source + L" (" + kPackageFiles[part.kind - 10] + L")");
    return false;
  }
  strPath[0] = 0;
  getWorkSpaceFolder(std::clamp(slot, 0, 5));
  const std::wstring folder = strPath;
  if (folder.empty()) return false;
  const bool reload = mode != 20 && irf && wnd;
  if (reload) saveIrf();
  myCreateFolder(folder);
  for (const _layoutpart& part : parts) {
    if (only >= 0 && part.kind != only) continue;
    // Colours the package leaves to the theme come back to the windows' own.
    if (part.kind == 14 && reload)
      for (int i = 0; i < kWindowCount; i++) wnd[i].resetColors();
    const std::wstring target = folder + kPackageFiles[part.kind - 10];
    if (!writeFileThroughTemporary(target, part.bytes)) MessageBoxW(0, target.c_str(), L"Error save file", 0);
  }
  if (reload) loadIrf();
  return true;
}

// ---- The four operations ---------------------------------------------------------------

void saveIrf() {
  if (!irf || !wnd) return;
  _trail trail("saveIrf");
  try {
    for (std::wstring_view f : {L"Data/", L"Data/Workspace/"})
      if (appPath(f)) myCreateFolder(strPath);
    getWorkSpaceFolder(irf->workspace);
    myCreateFolder(strPath);
    save(workspaceFile(L"wnds.dat"), wndsFileBytes());
    saveFolderNames.save();
    saveCustomPanels(workspaceFile(L""));
    save(workspaceFile(L"swatches.dat"), swatchesFileBytes());
    save(workspaceFile(L"wndcolors.dat"), wndColorsFileBytes());
    save(dataFile(L"Data/cur.dat"), curFileBytes());
    // Without the theme the interface options are not written either.
    if (!save(workspaceFile(L"irfcolors.dat"), irfColorsFileBytes())) return;
    save(workspaceFile(L"irf.dat"), irfFileBytes());
  } catch (...) {
    mtry.myCatch("saveIrf");
  }
}

void loadIrf() {
  if (!irf || !wnd) return;
  _trail trail("loadIrf");
  try {
    const std::wstring wnds = workspaceFile(L"wnds.dat");
    if (wnds.empty() || !FileExistsWchar(wnds)) MessageBoxW(0, L"cannot load wnd.dat", L"Application", 0);
    else loadWndsFile(wnds);
    closeLayoutPopups();
    mtry.addToStrLabel("1");
    loadCustomPanels(workspaceFile(L""));
    mtry.addToStrLabel("2");
    loadSwatchesFile(workspaceFile(L"swatches.dat"));
    loadWndColorsFile(workspaceFile(L"wndcolors.dat"));
    mtry.addToStrLabel("3");
    loadIrfColorsFile(workspaceFile(L"irfcolors.dat"));
    mtry.addToStrLabel("4");
    loadIrfFile(workspaceFile(L"irf.dat"));
    mtry.addToStrLabel("5");
    saveFolderNames.load();
  } catch (...) {
    mtry.myCatch("loadIrf");
  }
  for (int i = 0; i < kWindowCount; i++) wnd[i].dirty = 1;
  if (tool == 1) cmd::brushChange(currentBrush);
  mtry.addToStrLabel("6");
  irf->scalePercent.val = (irf->uiScale - 1) * 400 + 100;
  mtry.addToStrLabel("7");
  if (irf->barDockedTop) wnd[kWndUp].x = 0, wnd[kWndUp].y = 20;
  // The brush settings panel is as high as its open sections: measured
  // before its column is fitted, so that the panel below it starts where it
  // ends.
  if (wnd[kWndBrush].dock >= 0) wnd[kWndBrush].getWidthHeight();
  for (_marg& m : irf->margs) {
    m.position();
    m.placeWnds();
  }
}

void saveWorkSpace() {
  _trail trail("saveWorkSpace");
  saveBrushes();
  // The curve slots and the global pressure curve, as the artist left them.
  if (!curvepopup::saveSlots()) {
    const std::wstring graph = dataFile(L"Data/graph.dat");
    MessageBoxMy(0, graph.c_str(), L"Can not save file", 0);
  }
  gradientpanel::saveChanged();
  saveIrf();
  keyb.saveKeybPreset();
  savePolzunsKeys();
  collib.save(false);
  globalstat.save();
  mttool.save();
  mixingpad::saveMixer();
}

void loadWorkSpace() {
  _trail trail("loadWorkSpace");
  loadCurFile(dataFile(L"Data/cur.dat"));
  // The stroke engine reads the global pressure curve from the first dab.
  curvepopup::loadSlots();
  loadIrf();
  mttool.load();
  mixingpad::loadMixer();
}

void connectWorkspace() {
  mtryslots.saveWorkSpace = saveWorkSpace;
  recentStrip.chooseBrush = [](int b) {
    cmd::brushChange(b);
  };
  recentStrip.centerList = [](int window) {
    cmd::centerSheetOnCur(window);
  };
}

// ---- Commands ----

void cmd::saveIrf() { ::saveIrf(); }

void cmd::loadIrf() { ::loadIrf(); }

void cmd::wndEnableDisable(int window) { ::wndEnableDisable(window); }

void cmd::fastwndOnKeyPress() {
  fastwnd.onKeyPress([](int entry) { return keyb.defkeyPressed(entry) != 0; });
}
