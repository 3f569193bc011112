// The new-document window: layout, drawing, the preset list and making the
// document.
#include "dialogs/new_document/new_document_dialog.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "dialogs/document_properties/paper_preview.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/new_document.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "library/background_loader.h"
#include "gldraw/text_drawing.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/x11_window.h"
#include "selection/clipboard.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/edit_field.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

// The one instance of this state. The handlers below edit settings in place, and its address also
// goes to the quick picker through quickTargets.newDocument. The image size and canvas size
// windows use its sizeUnit, which close() overwrites with this window's unit.
_newfilestate newfile;

namespace {

constexpr float kW = 400, kH = 360;
// Fields, items and buttons of the window.
constexpr int kEditName = 0, kEditWidth = 1, kEditHeight = 2, kEditDpi = kFileNewResolutionField;
constexpr int kItemPreset = 0, kItemUnit = 1, kItemBackground = 2;
// kBtnAdd, kBtnDelete and kBtnDefault must stay consecutive: drawObjects_FileNew places them in a
// loop as kBtnAdd + i.
constexpr int kBtnOk = 0, kBtnCancel = 1, kBtnAdd = 2, kBtnDelete = 3, kBtnDefault = 4,
              kBtnLandscape = 5, kBtnPortrait = 6, kBtnSwatch = 7, kBtnPaper = 8;
// These tell which list a combobox answer belongs to. The prompt for a preset name also carries
// kTagBackground and is told apart by its message, kMsgComboNamed.
constexpr int kTagPreset = 0, kTagUnit = 1, kTagBackground = 2;
// In the order of the unit values, because the index of the chosen entry is stored directly as
// newfile.unit.
constexpr int kUnitTexts[3] = {462, 463, 464};
// The index is bgMode: 0 paints white, 1 black and 2 the colour in bgColor, as swatchColour()
// shows.
constexpr int kBackgroundTexts[3] = {587, 586, 242};

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{1, 1, 1, 1}; }

// The fixed indices above are used without further checks, so every entry point that works on this
// window tests this first. It fails until createObj_FileNew has filled the lists.
bool ready(const _wnd& w) {
  return w.edits.size() >= 4 && w.items.size() >= 3 && w.buttons.size() >= 9 && !w.checkButtons.empty();
}

bool typing(const _wnd& w) {
  for (const _edit& e : w.edits)
    if (e.active()) return true;
  return false;
}

// Adds a half and cuts, which rounds properly from zero up: 1023.5 becomes 1024. The value must be
// finite and fit an int, so makeDocument tests the sizes before it calls this.
int myround(float v) { return int(v + 0.5f); }

// The size fields rewritten from their pixel values in the window's unit.
void writeSizeTexts(_wnd& w) {
  // A resolution below 1 counts as 1, which keeps zero out of the conversion.
  const float dpi = std::max(1.0f, w.edits[kEditDpi].number);
  for (int k : {kEditWidth, kEditHeight}) {
    _edit& e = w.edits[size_t(k)];
    // A field's number stays in pixels and only its text is in the chosen unit. Against its name,
    // convertSmToPixels goes from pixels to the unit here: 3000 pixels at 300 dpi in inches read
    // "10.00".
    e.text = sizeText(newfile.unit, convertSmToPixels(newfile.unit, e.number, dpi));
  }
}

// Number and text are swapped together, so that each field still shows the pixels it holds.
void swapSides(_wnd& w) {
  std::swap(w.edits[kEditWidth].number, w.edits[kEditHeight].number);
  std::swap(w.edits[kEditWidth].text, w.edits[kEditHeight].text);
}

// Shared by OK and Cancel. Fields still being typed in are confirmed, which can run
// confirmEditForDpi and change the numbers, so makeDocument takes its sizes before calling this.
void close(_wnd& w) {
  if (irf) irf->modalOpen = 0;
  for (_edit& e : w.edits)
    if (e.active()) e.confirm();
  if (irf) irf->dragIndex = -1;
  w.shown = 0;
  // The size windows go on in the unit used here, even after Cancel.
  newfile.sizeUnit = newfile.unit;
}

// Whether preset p is what the fields and settings show now.
bool matches(const _wnd& w, const _canvaspresetslist& p) {
  const float dpi = float(p.dpi);
  // Sizes are compared in pixels with a tolerance of just under one, since a converted size is
  // seldom whole: 210 mm at 300 dpi is about 2480.3 pixels and still matches a field holding 2480.
  const float pw = convertPixelsToSm(p.unit, p.width, dpi), ph = convertPixelsToSm(p.unit, p.height, dpi);
  const _docset& s = newfile.settings;
  if (std::fabs(pw - w.edits[kEditWidth].number) >= 1 || std::fabs(ph - w.edits[kEditHeight].number) >= 1)
    return false;
  // Equal pixels are not enough: the same size given in another unit or at another resolution is a
  // different preset.
  if (p.unit != newfile.unit || p.dpi != int(w.edits[kEditDpi].number)) return false;
  if (p.docset.bgMode != s.bgMode || p.docset.bgColor.packed() != s.bgColor.packed()) return false;
  _docset shown;
  equateDocsets(&shown, &s);
  return isEqualeDocsets(&p.docset, &shown, p.texName);
}

// Runs with nearly every message, after the fields have taken it. The first matching preset gives
// the caption, so of two equal ones the earlier is named. A match leaves canvpres.selected alone;
// no match sets it to -1, after which the delete and default buttons do nothing.
void matchPreset(_wnd& w) {
  _cheack& item = w.items[kItemPreset];
  for (const _canvaspresetslist& p : canvpres.items) {
    if (!matches(w, p)) continue;
    if (item.text != p.name) w.dirty = 1;
    item.text = p.name;
    return;
  }
  item.text = text(540);
  canvpres.selected = -1;
  w.dirty = 1;
}

// The index of the library texture named name; 0 when none is.
int textureNamed(const std::wstring& name) {
  // Stops at the smaller of the count and the vector's size, so a count ahead of the list cannot
  // index past its end.
  for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i)
    if (texturef[size_t(i)].name == name) return i;
  return 0;
}

// Fills the window from preset n, which must be a valid index; the caller checks it. Unit,
// resolution and pixel sizes all have to be set before writeSizeTexts(), which makes the texts
// from the three.
void choosePreset(_wnd& w, int n) {
  const _canvaspresetslist& p = canvpres.items[size_t(n)];
  _edit& dpi = w.edits[kEditDpi];
  dpi.text = L"72", dpi.number = 72;
  newfile.unit = kUnitPixels;
  w.items[kItemPreset].text = p.name;
  w.edits[kEditName].text = uniqueDocumentName(p.docName, openDocumentNames());
  newfile.unit = p.unit;
  // A preset keeps its size in its own unit while the fields count pixels: 10 inches at 300 dpi
  // become 3000.
  w.edits[kEditWidth].number = convertPixelsToSm(p.unit, p.width, float(p.dpi));
  w.edits[kEditHeight].number = convertPixelsToSm(p.unit, p.height, float(p.dpi));
  dpi.number = float(p.dpi);
  dpi.text = std::to_wstring(p.dpi);
  canvpres.selected = n;
  equateDocsets(&newfile.settings, &p.docset);
  // nftex.edited is the copy that the paper window works on, so it must follow the settings. The
  // texture is looked up by name, and the index found replaces the stored one in both.
  if (p.docset.tex.enabled) {
    equateDocsets(&nftex.edited, &p.docset);
    const int t = textureNamed(p.texName);
    nftex.edited.tex.textureIndex = newfile.settings.tex.textureIndex = t;
    bgloader.onChooseTexture(t);
  } else {
    // Only the flag is cleared. The texture chosen last stays in nftex.edited and comes back when
    // the paper box is ticked again.
    nftex.edited.tex.enabled = 0;
  }
  writeSizeTexts(w);
  // On a screen taller than wide the preset is turned: 1920 by 1080 becomes 1080 by 1920.
  if (WindowHeight > WindowWidth) swapSides(w);
}

// The reverse of choosePreset(): sizes go from pixels into the window's unit, so 3000 pixels at
// 300 dpi in inches are stored as 10. The new preset goes to the end of the list, is saved at once
// and becomes the selected one.
void addPreset(_wnd& w, const std::wstring& name) {
  _canvaspresetslist p;
  const float dpi = std::max(1.0f, w.edits[kEditDpi].number);
  p.name = name;
  p.docName = w.edits[kEditName].text;
  p.width = convertSmToPixels(newfile.unit, w.edits[kEditWidth].number, dpi);
  p.height = convertSmToPixels(newfile.unit, w.edits[kEditHeight].number, dpi);
  p.unit = newfile.unit;
  p.dpi = int(w.edits[kEditDpi].number);
  equateDocsets(&p.docset, &newfile.settings);
  if (newfile.settings.tex.enabled && numberOfTextures > 0 && !texturef.empty()) {
    // The condition above guarantees at least one texture, so the upper bound is never below 0 and
    // the clamp is valid.
    const int t = std::clamp(nftex.edited.tex.textureIndex, 0, std::min(numberOfTextures, int(texturef.size())) - 1);
    p.texName = texturef[size_t(t)].name;
  }
  canvpres.items.push_back(p);
  canvpres.savePresetsList();
  canvpres.selected = int32_t(canvpres.items.size()) - 1;
  w.items[kItemPreset].text = canvpres.items.back().name;
}

void deletePreset(_wnd& w) {
  const int i = canvpres.selected;
  // Nothing happens without a valid selection or with a single preset left, so the list is never
  // emptied here and defaultIndex always has a preset to name.
  if (i < 0 || size_t(i) >= canvpres.items.size() || canvpres.items.size() < 2) return;
  canvpres.items.erase(canvpres.items.begin() + i);
  // The default stays the same preset: one before it going moves it up; the
  // default itself going leaves the index on its successor.
  if (i < canvpres.defaultIndex) --canvpres.defaultIndex;
  // With five presets and the default at 4, deleting 4 leaves no successor and the default becomes
  // 0. With the default at 3, deleting 1 has already moved it to 2 above.
  if (canvpres.defaultIndex >= int32_t(canvpres.items.size())) canvpres.defaultIndex = 0;
  canvpres.remakeCaptionForDefault();
  canvpres.savePresetsList();
  w.items[kItemPreset].text = text(540);
  canvpres.selected = -1;
}

// The background colour of the settings in the colour mode the new
// document will have, coming from a document in wasLab. The conversion
// tables (100 MB) are made only when the mode crosses between RGB and LAB.
void convertBackground(_docset& s, bool wasLab) {
  // Colour modes 1 and 2 both keep LAB values in the colour bytes; mode 0 is RGB.
  const bool toLab = s.colorMode == 1 || s.colorMode == 2;
  // The comparison must come first: haveTables() is what makes the tables, and the short circuit
  // spares them when the mode does not cross.
  if (wasLab == toLab || !_mlab::haveTables()) return;
  _rgba& c = s.bgColor;
  if (wasLab && s.colorMode == 0) {
    _rgba out;
    _mlab::LAB2RGB_table(c, &out);
    c.r = out.r, c.g = out.g, c.b = out.b;
  } else if (!wasLab && (s.colorMode == 1 || s.colorMode == 2)) {
    // L, a and b go into the r, g and b bytes in that order, and alpha is left as it was.
    uint8_t L = 0, a = 0, b = 0;
    _mlab::R_G_B_255_2_L_A_B_255(c.r, c.g, c.b, &L, &a, &b);
    c.r = L, c.g = a, c.b = b;
  }
}

// OK: the document made from the fields; false when the size is refused.
bool makeDocument(_wnd& w) {
  // Only a refused size returns before close() and so leaves the window open. Once it is closed
  // the result is true, even when no document could be made.
  const float fw = w.edits[kEditWidth].number, fh = w.edits[kEditHeight].number;
  std::wstring message;
  // The finite tests come first because casting a NaN or an infinity to int is undefined. In that
  // case no message has been written yet, so the next line asks for one with a size of 0 by 0.
  if (!std::isfinite(fw) || !std::isfinite(fh) || tooLargeCanvas(int(fw), int(fh), message)) {
    if (message.empty()) tooLargeCanvas(0, 0, message);
    MessageBoxW(0, message.c_str(), L"Warning", 0);
    return false;
  }
  const int W = myround(fw), H = myround(fh);
  newfile.lastWidth = W, newfile.lastHeight = H;
  close(w);
  if (!doc) return true;
  // Mode and state of the old document are read now, because newCanvas() or newDoc() below
  // replaces it or makes another one current.
  const bool wasLab = doc[cd].isOpen() && doc[cd].isColorModeLAB();
  const int oldMode = doc[cd].isOpen() ? doc[cd].colorMode : 0;
  // Read after close(), which has confirmed a field still being typed in.
  const std::wstring name = w.edits[kEditName].text;
  // A current document whose modified is 1 is made over in its own slot; otherwise a new slot is
  // taken. newDocWnd() relies on the same test to let the window open while all nine slots are in
  // use.
  if (doc[cd].isOpen() && doc[cd].modified == 1 && cd >= 1 && cd <= 9) {
    doc[cd].newCanvas(W, H, name);
    doc[cd].modified = 0;
  } else {
    const int from = cd;
    if (doc[from].isOpen()) doc[from].deleteDocSwap();
    // A negative result means no document was made, and the former one becomes current again.
    if (newDoc(W, H, name) < 0) {
      cd = from;
      return true;
    }
  }
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen()) return true;
  d.timelapse.startAutorec();
  d.dpi = int(w.edits[kEditDpi].number);
  // The canvas goes through centerCanvas100() only if it leaves more than 99 pixels free both
  // ways. In a 1920 by 1080 window 1800 by 900 does, while 1900 by 900 is over the limit of 1821
  // and goes through centerCanvas().
  if (float(W) < float(WindowWidth) - 99 && float(H) < float(WindowHeight) - 99)
    d.canvas.centerCanvas100();
  else
    d.centerCanvas();
  // Works on a copy, so that converting the colour does not alter the settings kept for the next
  // opening.
  _docset s;
  equateDocsets(&s, &newfile.settings);
  convertBackground(s, wasLab);
  if (s.tex.enabled) {
    equateDocsets_cd(&s);
    d.paperTexture.doEnable();
  }
  d.confirmDocSet(s, true);
  // The painting colour changes its numbers along with the mode. As above, the tables are asked
  // for only when the modes differ.
  if (oldMode != d.colorMode && _mlab::haveTables()) _mlab::changeMaincolor(oldMode, d.colorMode);
  // The update rectangle is widened to the whole canvas, so that drawSubImage() covers all of it.
  d.canvas.putx1 = 0, d.canvas.puty1 = 0;
  d.canvas.putx2 = d.canvas.width, d.canvas.puty2 = d.canvas.height;
  d.canvas.drawSubImage();
  return true;
}

_rgbaf swatchColour() {
  const _docset& s = newfile.settings;
  if (s.bgMode == 0) return _rgbaf{1, 1, 1, 1};
  if (s.bgMode == 1) return _rgbaf{0, 0, 0, 1};
  _rgba c = s.bgColor;
  // bgColor is held in the colour mode of the current document, as newDocWnd() copied it, so under
  // a LAB document it has to be turned into RGB before it can be shown.
  if (doc && doc[cd].isOpen() && doc[cd].isColorModeLAB() && _mlab::haveTables()) {
    _rgba out;
    _mlab::LAB2RGB_table(c, &out);
    c = out;
  }
  return _rgbaf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
}

}  // namespace

std::wstring sizeText(int unit, float value) {
  // Wide enough for any float: the largest takes 39 digits, a sign, the point and two decimals.
  wchar_t buf[64];
  if (unit == kUnitPixels)
    std::swprintf(buf, 64, L"%d", myround(value));
  else
    std::swprintf(buf, 64, L"%.2f", double(value));
  return buf;
}

void confirmEditForDpi(int windowId, int field) {
  if (!wnd || windowId < 0 || windowId >= kWindowCount) return;
  _wnd& w = wnd[windowId];
  const bool fileNew = windowId == kWndFileNew;
  // In the new-document window the name comes first, so width, height and resolution are fields 1
  // to 3; in the size windows they are 0 to 2.
  const int first = fileNew ? 1 : 0;  // the width field
  if (w.edits.size() < size_t(first + 3)) return;
  const int unit = fileNew ? newfile.unit : newfile.sizeUnit;
  _edit& width = w.edits[size_t(first)];
  _edit& height = w.edits[size_t(first + 1)];
  _edit& res = w.edits[size_t(first + 2)];
  const float dpi = std::max(1.0f, res.number);
  // The canvas sides matter only for percent. Without an open document they count as 1.
  const float canvasW = doc && doc[cd].isOpen() ? float(doc[cd].canvas.width) : 1;
  const float canvasH = doc && doc[cd].isOpen() ? float(doc[cd].canvas.height) : 1;
  if (field == first || field == first + 1) {
    _edit& e = field == first ? width : height;
    // The number arrives in the typed unit and leaves in pixels: at 300 dpi 10 inches become 3000
    // and 254 mm also 3000, while 50 percent of a canvas 1920 wide becomes 960. Typed pixels pass
    // through unchanged.
    if (unit == kUnitInches) e.number *= dpi;
    if (unit == kUnitMillimetres) e.number *= dpi / 25.4f;
    if (unit == kUnitPercent) e.number *= (field == first ? canvasW : canvasH) / 100;
    // The image size window keeps the proportions by the typed texts.
    if (windowId == kWndImageresize && w.buttons.size() > 2 && w.buttons[2].pressed) {
      _edit& other = field == first ? height : width;
      // The ratio comes from the texts before and after typing, so the unit cancels out: 100
      // changed to 150 makes the other side 1.5 times as large. An old text of zero is skipped, as
      // it would divide by zero.
      const float was = wstringToFloat(e.savedText), now = wstringToFloat(e.text);
      if (std::isfinite(was) && std::isfinite(now) && was != 0) {
        other.number *= now / was;
        other.savedText = other.text;
      }
    }
    return;
  }
  if (field != first + 2) return;
  const float old = wstringToFloat(res.savedText);
  if (!std::isfinite(old) || old <= 0) return;
  // The physical size stays and the pixels scale: from 72 to 144 dpi 720 pixels become 1440, and
  // both are 10 inches.
  const float k = res.number / old;
  const float refs[2] = {canvasW, canvasH};
  _edit* sides[2] = {&width, &height};
  for (int i = 0; i < 2; ++i) {
    _edit& e = *sides[i];
    e.number *= k;
    e.text = sizeText(unit, unit == kUnitPixels ? e.number : convertSmToPixelsP(unit, e.number, res.number, refs[i]));
    // The saved text follows, so that the next change takes its ratio from what is shown now.
    e.savedText = e.text;
  }
}

void newDocWnd() {
  if (!wnd || !doc) return;
  int freeSlots = 0;
  for (int i = 1; i <= 9; ++i) freeSlots += doc[i].isOpen() ? 0 : 1;
  // Slots 1 to 9 hold documents. With all of them taken the window still opens if makeDocument()
  // can reuse the current one.
  if (freeSlots == 0 && !(doc[cd].isOpen() && doc[cd].modified == 1)) {
    MessageBoxW(0, L"Nine documents are open: close one to make a new document.", L"", 0);
    return;
  }
  _wnd& w = wnd[kWndFileNew];
  if (!ready(w)) return;
  // Until a document has been made here, the size comes from the default preset.
  if (newfile.lastWidth <= 0 || newfile.lastHeight <= 0)
    canvpres.getDefaultWH(newfile.lastWidth, newfile.lastHeight);
  _edit& width = w.edits[kEditWidth];
  _edit& height = w.edits[kEditHeight];
  _edit& dpi = w.edits[kEditDpi];
  const int docDpi = doc[cd].isOpen() && doc[cd].dpi > 0 ? doc[cd].dpi : 72;
  dpi.number = float(docDpi);
  dpi.text = std::to_wstring(docDpi);
  width.number = float(newfile.lastWidth);
  height.number = float(newfile.lastHeight);
  // A copied picture proposes its own size, unless it is a mere sliver.
  int cw = 0, ch = 0;
  // The program's own clipboard goes first, and the system's is asked only when that one is empty
  // or too small. Both sides must be over 10 pixels.
  if (clip.hasContent && clip.width > 10 && clip.height > 10) {
    cw = clip.width, ch = clip.height;
  } else if (getClipBoard_os_size(cw, ch) == 0 || cw <= 10 || ch <= 10) {
    cw = ch = 0;
  }
  if (cw > 0 && ch > 0) width.number = float(cw), height.number = float(ch);
  writeSizeTexts(w);
  // The background and colour mode of the current document.
  if (doc[cd].isOpen()) {
    // The colour is taken along with its mode. convertBackground() and swatchColour() count on
    // bgColor being in the mode of the document that is current.
    newfile.settings.bgMode = doc[cd].bgMode;
    newfile.settings.colorMode = doc[cd].colorMode;
    newfile.settings.bgColor = doc[cd].bgColor;
  }
  if (canvpres.selected < 0) {
    w.edits[kEditName].text = text(108);
    w.items[kItemPreset].text = text(540);
  } else {
    w.edits[kEditName].text = canvpres.getDefaultList().docName;
  }
  w.edits[kEditName].text = uniqueDocumentName(w.edits[kEditName].text, openDocumentNames());
  // The picker gets the address of the settings, so a colour picked there lands in them directly.
  quickTargets.newDocument = &newfile.settings;
  showMenuWnd(kWndFileNew, int(w.x), int(w.y));
  if (irf) irf->modalOpen = 1;
  w.dirty = 1;
}

void createObj_FileNew(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  const float s = Scale(w.id);
  w.x = float(WindowWidth) / 2 - 200 * s, w.y = 200;
  w.edits.assign(4, _edit());
  // Static because the fields keep pointers to their labels; the strings must outlive this call.
  static std::wstring labels[4];
  const int labelTexts[4] = {109, 110, 111, 461};
  for (int i = 0; i < 4; ++i) {
    _edit& e = w.edits[size_t(i)];
    e.owner = w.id;
    e.index = i;
    e.h = 18;
    labels[i] = text(labelTexts[i]);
    e.label = &labels[i];
    e.labelX = i == kEditDpi ? 80 : 60;
    if (i == kEditName) continue;
    e.numeric = 1;
    e.minValue = 1;
    e.maxValue = i == kEditDpi ? 7000 : 30000;
    e.text = i == kEditDpi ? L"72" : L"1024";
    e.number = i == kEditDpi ? 72 : 1024;
    e.integer = i == kEditDpi;
  }
  w.edits[kEditName].text = text(108);
  makeListOpeners(w, 3);
  w.items[kItemPreset].text = text(540);
  w.checkButtons.assign(1, _cheackbtn());
  w.checkButtons[0].owner = w.id;
  w.checkButtons[0].text = text(637);
  w.buttons.assign(9, _button());
  // -1 stands for no icon: OK and Cancel carry text, and drawObjects_FileNew paints over the last
  // two.
  const int icons[9] = {-1, -1, 112, 4, 83, 53, 129, -1, -1};
  for (int i = 0; i < 9; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = icons[i];
  }
  w.buttons[kBtnOk].hasText = 1, w.buttons[kBtnOk].text = L"OK";
  w.buttons[kBtnCancel].hasText = 1, w.buttons[kBtnCancel].text = text(82);
  w.buttons[kBtnLandscape].toggle = w.buttons[kBtnPortrait].toggle = 1;
  w.buttons[kBtnSwatch].frameless = 1;
  w.buttons[kBtnPaper].frameless = 1;
  // The name field comes here too, but confirmEditForDpi ignores index 0 for this window.
  setEditApply(w.id, [](_edit& e) { confirmEditForDpi(e.owner, e.index); });
}

void drawObjects_FileNew(_wnd& w) {
  w.w = kW, w.h = kH;
  if (!ready(w) || !irf) return;
  const float W = kW, H = kH;
  auto place = [](auto& c, float x, float y, float cw, float ch) { c.x = x, c.y = y, c.w = cw, c.h = ch; };
  _cheack& preset = w.items[kItemPreset];
  place(preset, 130, 20, 180, 18);
  place(w.buttons[kBtnOk], W / 2 - 67, H - 40, 60, 20);
  place(w.buttons[kBtnCancel], W / 2 + 7, H - 40, 60, 20);
  for (int i = 0; i < 3; ++i)
    place(w.buttons[size_t(kBtnAdd + i)], preset.x + preset.w + 10 + float(i) * 25, preset.y, 18, 18);
  const float fx = W / 2 - 70;
  place(w.edits[kEditName], fx, 50, 180, 18);
  place(w.edits[kEditWidth], fx, 90, 60, 18);
  place(w.edits[kEditHeight], fx, 120, 60, 18);
  place(w.edits[kEditDpi], fx, 150, 40, 18);
  // Decimals can be typed only in inches and millimetres.
  for (int k : {kEditWidth, kEditHeight}) w.edits[size_t(k)].integer = newfile.unit == kUnitPixels;
  _cheack& unit = w.items[kItemUnit];
  place(unit, fx + 60 + 20, 90, 100, 18);
  unit.text = text(kUnitTexts[std::clamp(newfile.unit, 0, 2)]);
  const float dpiBottom = 150 + 18;
  place(w.buttons[kBtnPortrait], unit.x + unit.w - 30, dpiBottom - 30, 30, 30);
  place(w.buttons[kBtnLandscape], unit.x + unit.w - 30 - 40, dpiBottom - 30, 30, 30);
  // With equal sides neither button is pressed, and getMessage_FileNew asks neither of them.
  w.buttons[kBtnLandscape].pressed = w.edits[kEditWidth].number > w.edits[kEditHeight].number;
  w.buttons[kBtnPortrait].pressed = w.edits[kEditHeight].number > w.edits[kEditWidth].number;
  _cheack& bg = w.items[kItemBackground];
  place(bg, W / 2, 200, 60, 18);
  bg.text = text(kBackgroundTexts[std::clamp(newfile.settings.bgMode, 0, 2)]);
  _button& swatch = w.buttons[kBtnSwatch];
  place(swatch, W / 2 + 70, 200, 18, 18);
  _cheackbtn& paper = w.checkButtons[0];
  const float pw = getTextLengthW(paper.text) + 40;
  place(paper, W / 2 - pw / 2, 243, pw, 14);
  paper.on = newfile.settings.tex.enabled;
  _button& paperBtn = w.buttons[kBtnPaper];
  paperBtn.visible = paper.on;
  // A hidden button is moved far off, where no click reaches it; the draw loop skips whatever lies
  // that high.
  if (paper.on) place(paperBtn, paper.x + paper.w + 5, paper.y + 7 - 12.5f, 25, 25);
  else paperBtn.y = -10000;
  // Everything up to here only places controls, so a layout pass may stop without painting.
  if (w.layoutOnly || notRealDrawFl) return;
  const _rgbaf ink = theme(kThemeBLACK), line = theme(kThemeDARKWHITE);
  drawRectSimple(0, 0, W, H, theme(kThemeLIGHTGRAY));
  const std::wstring presetLabel = L"Preset:";
  drawText(preset.x - getTextLengthW(presetLabel) - 28, 33, 1, ink, presetLabel);
  drawRazdelitel(20, 185, W - 20, 185, line, 1);
  const std::wstring bgLabel = text(631);
  drawText(W / 2 - 10 - getTextLengthW(bgLabel), 201 + drawState.fontSize, 1, ink, bgLabel);
  drawRazdelitel(20, 228, W - 20, 228, line, 1);
  for (_cheack& c : w.items) c.draw();
  for (_edit& e : w.edits) e.draw();
  paper.draw();
  for (_button& b : w.buttons)
    if (b.visible && b.y > -1000) b.draw();
  drawRectSimple(swatch.x, swatch.y, swatch.w, swatch.h, swatchColour());
  drawRect(swatch.x, swatch.y, swatch.w, swatch.h, line, 1);
  if (paper.on) shirf.drawTexpreview(paperBtn.x, paperBtn.y, paperBtn.w, paperBtn.h, nftex.edited.tex.textureIndex, 1);
}

void getMessage_FileNew(_wnd& w, unsigned msg) {
  if (!ready(w) || !irf) return;
  _combobox& combo = irf->combobox;
  // The combobox is shared by all windows, so an answer counts only when this one asked for it.
  const bool answered = (msg == kMsgComboChosen || msg == kMsgComboNamed) && combo.owner == w.id;
  const bool chosen = answered && combo.result >= 0;
  if (answered && w.shown) irf->modalOpen = 1;
  // 1. The fields; Tab moving on ends the round. Return in a field confirms
  // it and then makes the document, as OK does.
  const bool returned = typing(w) && isReturnKey(msg);
  // Whether a field was being typed in had to be noted before this call, since Return ends the
  // typing.
  fieldsGetMessage(w.edits, msg);
  // 12. Cancel, Escape even while typing.
  if (msg == kMsgCancel || (!typing(w) && w.buttons[kBtnCancel].getMessage(msg))) {
    close(w);
    return;
  }
  w.dirty = 1;
  // 2., 3. The paper texture.
  if (w.checkButtons[0].getMessage(msg)) {
    bgloader.onChooseTexture(nftex.edited.tex.textureIndex);
    newfile.settings.tex.enabled = !newfile.settings.tex.enabled;
    // The paper window's copy is switched too, so both agree.
    nftex.edited.tex.enabled = newfile.settings.tex.enabled;
  }
  if (newfile.settings.tex.enabled && w.buttons[kBtnPaper].getMessage(msg)) {
    nftex.Start();
    return;
  }
  // 4. The background swatch: the quick picker starts from it.
  if (w.buttons[kBtnSwatch].getMessage(msg)) {
    quickTargets.newDocument = &newfile.settings;
    showFastColorPicker(mousex - 50, mousey - 50, w.id, true);
    const _rgba c = newfile.settings.bgColor;
    // maincolor takes its parts on a scale to 255, unlike the theme colours, which run to 1.
    maincolor = _rgbaf{float(c.r), float(c.g), float(c.b), 255};
  }
  // 5. The background list.
  if (w.items[kItemBackground].getMessage(msg)) {
    combo.Set(w.id, 200, kTagBackground, int(mousex - 50), int(mousey - 20));
    for (int t : kBackgroundTexts) combo.addItem(text(t));
  }
  if (chosen && msg == kMsgComboChosen && combo.tag == kTagBackground)
    newfile.settings.bgMode = std::clamp(combo.result, 0, 2);
  // 6. Landscape and portrait.
  const float fw = w.edits[kEditWidth].number, fh = w.edits[kEditHeight].number;
  // Each button answers only when it would change something, so a click on the pressed one does
  // not turn the page back.
  if ((fh > fw && w.buttons[kBtnLandscape].getMessage(msg)) ||
      (fw > fh && w.buttons[kBtnPortrait].getMessage(msg)))
    swapSides(w);
  // 7. The preset the fields show.
  matchPreset(w);
  // 8., 9. Adding a preset.
  if (w.buttons[kBtnAdd].getMessage(msg)) {
    if (int(canvpres.items.size()) >= kMaxCanvasPresets)
      MessageBoxW(0, L"Too many presets", L"Corvendale", 0);
    else
      combo.SetNewfolder(w.id, int(mousex), int(mousey), kTagBackground);
  }
  // The name arrives with a later message than the click, so the limit is tested again.
  if (chosen && msg == kMsgComboNamed && combo.tag == kTagBackground && wnd &&
      !wnd[kWndCombobox].edits.empty() && int(canvpres.items.size()) < kMaxCanvasPresets)
    addPreset(w, wnd[kWndCombobox].edits[0].text);
  // 10., 11. Deleting and the default.
  if (w.buttons[kBtnDelete].getMessage(msg)) deletePreset(w);
  if (w.buttons[kBtnDefault].getMessage(msg) && canvpres.selected >= 0 &&
      size_t(canvpres.selected) < canvpres.items.size()) {
    canvpres.defaultIndex = canvpres.selected;
    canvpres.remakeCaptionForDefault();
    canvpres.savePresetsList();
    w.items[kItemPreset].text = canvpres.items[size_t(canvpres.defaultIndex)].name;
  }
  // 13. OK or Enter.
  if (!typing(w) && (msg == kMsgConfirm || returned || w.buttons[kBtnOk].getMessage(msg))) {
    // After a refused size the window stays open with its fields as they were.
    makeDocument(w);
    return;
  }
  // 14. The unit.
  if (w.items[kItemUnit].getMessage(msg)) {
    combo.Set(w.id, 200, kTagUnit, int(mousex - 100), int(mousey - 50));
    for (int t : kUnitTexts) combo.addItem(text(t));
  }
  if (chosen && msg == kMsgComboChosen && combo.tag == kTagUnit) {
    // Only the texts change with the unit; the numbers stay in pixels.
    newfile.unit = std::clamp(combo.result, 0, 2);
    writeSizeTexts(w);
  }
  // 15., 16. The preset list.
  if (w.items[kItemPreset].getMessage(msg)) {
    combo.Set(w.id, 200, kTagPreset, int(mousex - 100), int(mousey - 50));
    for (const _canvaspresetslist& p : canvpres.items) {
      combo.addItem(p.name);
      if (p.separator) combo.addRazdelitel();
    }
  }
  // chosen has already excluded a negative result, so the cast cannot wrap round.
  if (chosen && msg == kMsgComboChosen && combo.tag == kTagPreset &&
      size_t(combo.result) < canvpres.items.size())
    choosePreset(w, combo.result);
}
