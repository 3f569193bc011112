// The document settings window: layout, live changes, Cancel and OK.
#include "dialogs/document_properties/document_properties.h"
#include "panels/textures/textures_panel.h"

#include <algorithm>
#include <cmath>

#include "dialogs/document_properties/paper_preview.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/window_table.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

constexpr int kBtnOk = 0, kBtnCancel = 1, kBtnSwatch = 2, kBtnTexture = 3;
// Item 1 exists in the list but has no role; drawing keeps it hidden.
constexpr int kItemBackground = 0, kItemUnder = 2, kItemOver = 3;
constexpr int kChkPaper = 0, kChkInvert = 1, kChkUnder = 2, kChkOver = 3, kChkMirror = 4;
// One combobox serves all three lists, so the tag tells which list a choice came from.
constexpr int kTagBackground = 2, kTagUnder = 5, kTagOver = 6;
// In slider order: size, contrast, brightness, horizontal and vertical offset, then under and over
// opacity. The hooks and paperValue() rely on the same numbers.
constexpr int kParams[7] = {229, 231, 232, 233, 234, 235, 236};
constexpr int kSliderTexts[7] = {46, 88, 87, 366, 367, 113, 113};
// The offered blend modes in list order, and their texts.
constexpr int kBlendModes[5] = {3, 12, 5, 13, 0};
// Each text is 51 plus the blend mode, the same sum the layout uses: mode 12 has text 63.
constexpr int kBlendTexts[5] = {54, 63, 56, 64, 51};
// Indexed by the background mode: 0 white, 1 black, 2 the chosen colour.
constexpr int kBackgroundTexts[3] = {587, 586, 242};

// Holds the background choices while the window is open. Texture edits go straight to the
// structure returned by paper() and are gathered in here on OK.
_docset gWorking;
// True once the saved state for Cancel has been taken; cleared on close so that the next showing
// takes a fresh one.
bool gOpened = false;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }
_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{1, 1, 1, 1}; }

_DOCUMENT* current() { return doc && cd >= 0 && doc[cd].isOpen() ? &doc[cd] : nullptr; }
// What the window edits: the new document's paper while the preview is
// open, else the current document's.
bool previewing() { return nftex.active != 0; }
// The preview wins over an open document. Null is possible only when there is neither, which the
// draw and message functions rule out before they dereference it.
_doctex* paper() {
  if (previewing()) return &nftex.edited.tex;
  return current() ? &current()->paperTexture : nullptr;
}

bool ready(const _wnd& w) {
  return w.buttons.size() >= 4 && w.items.size() >= 4 && w.checkButtons.size() >= 5 && w.polzuns.size() >= 7;
}

// The pointer leads into whichever paper is being edited now, so it is looked up for each use and
// not stored; the same sliders thereby serve both the preview and the document.
_property* paperValue(int id) {
  _doctex* t = paper();
  if (!t) return nullptr;
  switch (id) {
    case 229: return &t->sizeValue;
    case 231: return &t->contrast;
    case 232: return &t->brightness;
    case 233: return &t->offsetX;
    case 234: return &t->offsetY;
    case 235: return &t->underOpacity;
    case 236: return &t->overOpacity;
    default: return nullptr;
  }
}

// Does nothing during a preview, so callers need not test for it. Otherwise the underlayer is
// remade before the refresh, and the update rectangle is widened to the full canvas because paper
// affects all of it.
void refreshDocument() {
  _DOCUMENT* d = current();
  if (!d || previewing()) return;
  d->remakeUnderlayerInstant();
  d->refresh();
  d->canvas.putx1 = 0, d->canvas.puty1 = 0;
  d->canvas.putx2 = d->canvas.width, d->canvas.puty2 = d->canvas.height;
  d->canvas.drawSubImage();
  markWndDirty(0);
}

// The offsets are fractions of the texture size: 0.25 of a 512-wide texture gives 128 pixels. The
// conversion drops any remainder, and a changed texture size calls for a new calculation.
void pixelOffsets(_doctex& t) {
  t.offsetXPx = int(float(t.width) * t.offsetX.val);
  t.offsetYPx = int(float(t.height) * t.offsetY.val);
}

// For changes that alter the texture's own data. The preview has its own builder and returns
// there; for a document the pixel offsets follow makeData(), so they use the dimensions in force
// after it.
void rebuild() {
  _doctex* t = paper();
  if (!t || !t->enabled) return;
  if (previewing()) return nftex.makeTex(t->size);
  t->makeData(t->size);
  pixelOffsets(*t);
  refreshDocument();
}

template <int Id>
void bindSlider() {
  // As the number is a template argument, the three lambdas need no captures. They read the value,
  // store a new one and carry out the visible update, in that order of entries.
  setSliderHook(Id, _sliderhook{
      [](_property& out) {
        const _property* p = paperValue(Id);
        if (!p) return false;
        out = *p;
        return true;
      },
      [](float v) {
        _property* p = paperValue(Id);
        // A missing paper or a value that is not finite leaves the setting untouched.
        if (!p || !std::isfinite(v)) return;
        // Parameter 229 is stored twice, as the slider value and as the whole-number size used for
        // building: 47.6 keeps 47.6 on the slider and builds at 47. Anything under 10 becomes 10
        // in both.
        if (Id == 229) {
          v = std::max(10.0f, v);
          paper()->size = int(v);
        }
        p->val = std::clamp(v, Id == 229 ? 10.0f : p->min, p->max);
      },
      [] {
        // Size, contrast and brightness need new texture data. Offsets and opacities do not, so
        // they take the cheaper path of recomputing pixel offsets and refreshing.
        if (Id == 229 || Id == 231 || Id == 232) return rebuild();
        if (_doctex* t = paper()) pixelOffsets(*t);
        refreshDocument();
      }});
}

// The working settings on the document at once, without an undo step.
void applyWorking(const _docset& s) {
  _DOCUMENT* d = current();
  if (!d) return;
  d->changeDocSet(s, false, true);
  // The colour is read back so that the working copy agrees with what the document holds after the
  // change.
  gWorking.bgColor = d->bgColor;
  refreshDocument();
}

void close(_wnd& w) {
  w.shown = 0;
  gOpened = false;
  if (irf) irf->modalOpen = 0;
}

// Undoes the live changes in two parts: the background through the saved settings, then the
// texture, whose on or off state may also have to be turned back.
void cancel(_wnd& w) {
  close(w);
  _DOCUMENT* d = current();
  if (!d) return;
  d->changeDocSet(docsetSaved, false, false);
  // Read before the texture is restored, since the decisions below depend on the state the user
  // left.
  const bool wasOn = d->paperTexture.enabled;
  d->paperTexture.cancelDocprop(&docsetSaved.tex);
  if (!docsetSaved.tex.enabled && wasOn) d->paperTexture.doDisable();
  // A texture that was on at opening is enabled again if it is now off or differs from the saved
  // one. If it is on and equal, this work is skipped.
  if (docsetSaved.tex.enabled && (!wasOn || !d->paperTexture.compare(&docsetSaved.tex))) {
    copyTextureSettings(d->paperTexture, docsetSaved.tex);
    d->paperTexture.doEnable();
  }
  gWorking.bgColor = d->bgColor;
  refreshDocument();
}

// Closing comes first, so the window goes away even when the document is no longer open.
void confirm(_wnd& w) {
  close(w);
  _DOCUMENT* d = current();
  if (!d) return;
  equateDocsets(&gWorking);
  // From the saved state to the final one in one step: the live changes are
  // taken back first, the texture's settings as they are now kept aside.
  _docset final;
  // A separate copy is needed because the document is about to be set back to the saved state.
  equateDocsets(&final, &gWorking);
  d->changeDocSet(docsetSaved, false, false);
  equateDocsets_cd_texonly(&final);
  d->changeDocSet(final, true, false);
  // Recorded after the settings are final, and only when a script object exists.
  if (script) script->addRecord(kActionDocSettings);
}

// The texture panel as the chooser of the paper's library texture.
void openTextureChooser(_wnd& w, int mode, int current) {
  // Opens at the window's left edge, halfway down its scaled height: with y 200, height 430 and
  // scale 1 that is 415.
  texturespanel::open(mode, current, int(w.x), int(w.y + w.h * Scale(w.id) / 2));
}

void openBlendList(_wnd& w, int tag) {
  _combobox& c = irf->combobox;
  // The offset from the pointer opens the list around it. Entry order must stay that of
  // kBlendModes, because the answer comes back as an index.
  c.Set(w.id, 200, tag, int(mousex - 50), int(mousey - 20));
  for (int t : kBlendTexts) c.addItem(text(t));
}

}  // namespace

// Takes the state Cancel returns to, so it must run before the first edit. It also connects the
// colour picker to the working settings and gives it the function that applies them.
void openDocumentProperties() {
  _DOCUMENT* d = current();
  if (!d) return;
  gOpened = true;
  gWorking.bgMode = d->bgMode;
  gWorking.colorMode = d->colorMode;
  gWorking.bgColor = d->bgColor;
  equateDocsets(&docsetSaved);
  quickTargets.paperSettings = &gWorking;
  quickTargets.applyPaper = [](const _docset& s) { applyWorking(s); };
}

void createObj_Docprop(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  w.x = 1120, w.y = 620, w.w = 180, w.h = 170;
  w.buttons.assign(4, _button());
  for (int i = 0; i < 4; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = -1;
  }
  w.buttons[kBtnOk].hasText = 1, w.buttons[kBtnOk].text = L"OK";
  w.buttons[kBtnCancel].hasText = 1, w.buttons[kBtnCancel].text = text(82);
  w.buttons[kBtnSwatch].frameless = w.buttons[kBtnTexture].frameless = 1;
  w.items.assign(4, _cheack());
  for (int i = 0; i < 4; ++i) {
    _cheack& c = w.items[size_t(i)];
    // These are not ticked like checks; a click on one opens a list.
    c.owner = w.id, c.index = i, c.checkable = 0, c.framed = 1, c.icon = 107, c.h = 18;
  }
  const int checkTexts[5] = {637, 25, 638, 639, 641};
  w.checkButtons.assign(5, _cheackbtn());
  for (int i = 0; i < 5; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i, c.text = text(checkTexts[i]);
  }
  // Static because each slider keeps a pointer to its name.
  static std::wstring names[7];
  w.polzuns.assign(7, _polzun());
  for (int i = 0; i < 7; ++i) {
    names[i] = text(kSliderTexts[i]);
    _polzun& p = w.polzuns[size_t(i)];
    p.window = int16_t(w.id), p.paramId = kParams[i], p.index = i, p.name = &names[i];
  }
  bindSlider<229>(), bindSlider<231>(), bindSlider<232>(), bindSlider<233>();
  bindSlider<234>(), bindSlider<235>(), bindSlider<236>();
}

// Positions are worked out on every call, layout-only ones included, because getMessage_Docprop()
// depends on them. Painting begins after the layout is complete.
void drawObjects_Docprop(_wnd& w) {
  const bool pv = previewing();
  _DOCUMENT* d = current();
  if (!ready(w) || (!d && !pv)) return;
  // The window can be shown without an explicit opening call, so the first draw or message,
  // whichever comes earlier, takes the saved state.
  if (!pv && w.shown && !gOpened) openDocumentProperties();
  const _doctex& t = *paper();
  // The preview's wider margin applies on both sides: at width 1024 the controls run from 300 to
  // 724.
  const float x0 = pv ? 300 : 20;
  if (pv) {
    // The preview takes what the screen gives it.
    const float z = w.zoom > 0 ? w.zoom : 1;
    w.w = 1024, w.h = 1000;
    const float s = Scale(w.id);
    // If the right edge would pass the limit, the window moves to 100 and takes the remaining
    // width. In a 1200-wide main window at zoom 1 that is 1000.
    if (w.x + w.w * s > float(WindowWidth) - 100) {
      w.x = 100;
      w.w = (float(WindowWidth) - 200) / z;
    }
    // The height shrinks to fit but not below 200, even if the window sits very low.
    if (w.y + w.h * s > float(WindowHeight) - 100) w.h = std::max(200.0f, (float(WindowHeight) - 100 - w.y) / z);
  } else {
    w.w = 380, w.h = t.enabled ? 430 : 170;
  }
  const float W = w.w;
  const bool draw = !w.layoutOnly && !notRealDrawFl && irf;
  const _rgbaf ink = theme(kThemeBLACK), line = theme(kThemeDARKWHITE);
  if (draw) drawRectSimple(0, 0, w.w, w.h, theme(kThemeLIGHTGRAY));
  // Hiding changes y alone; the painting loops skip anything at or above -1000 on the negative
  // side.
  auto hide = [](auto& c) { c.y = -10000; };
  // The background row.
  _cheack& bg = w.items[kItemBackground];
  bg.x = W / 2, bg.y = 20, bg.w = 60, bg.h = 18;
  bg.text = text(kBackgroundTexts[std::clamp(gWorking.bgMode, 0, 2)]);
  _button& swatch = w.buttons[kBtnSwatch];
  swatch.x = W / 2 + 70, swatch.y = 20, swatch.w = swatch.h = 18;
  _cheackbtn& on = w.checkButtons[kChkPaper];
  on.w = getTextLengthW(on.text) + 40, on.h = 14, on.x = W / 2 - on.w / 2, on.y = 58;
  on.on = t.enabled;
  if (pv) hide(bg), hide(swatch), hide(on);
  float y = pv ? 40 : 58 + 14 + 8;
  w.items[1].y = -10000;
  // The texture rows.
  for (_polzun& p : w.polzuns) hide(p);
  for (int i = kChkInvert; i <= kChkMirror; ++i) hide(w.checkButtons[size_t(i)]);
  hide(w.items[kItemUnder]), hide(w.items[kItemOver]), hide(w.buttons[kBtnTexture]);
  float pictureTop = 40;
  if (t.enabled) {
    if (!pv) y += 10;
    _button& pv54 = w.buttons[kBtnTexture];
    pv54.x = W - 54 - x0, pv54.y = y, pv54.w = pv54.h = 54;
    auto slider = [&](int i, float x, float sy, float sw, float sh) {
      _polzun& p = w.polzuns[size_t(i)];
      p.x = x, p.y = sy, p.w = sw, p.h = sh;
    };
    slider(0, x0, y, pv54.x - 10 - x0, 30);
    y += 30 + 8;
    _cheackbtn& inv = w.checkButtons[kChkInvert];
    inv.x = x0, inv.y = y, inv.w = 100, inv.h = 14, inv.on = t.invert;
    _cheackbtn& mir = w.checkButtons[kChkMirror];
    mir.x = x0 + 110, mir.y = y, mir.w = pv54.x - 20 - mir.x, mir.h = 14, mir.on = t.mirrored;
    // The next section starts 10 below the lower of the checks and the 54-high picture button. For
    // a document the checks end at 142 and the button at 144, giving 154.
    y = std::max(y + 14, pv54.y + 54) + 10;
    const float sep1 = y;
    y += 10;
    // Brightness, slider 2, stands on the left and contrast, slider 1, on the right, the reverse
    // of their index order.
    slider(2, x0, y, W / 2 - x0, 30), slider(1, W / 2, y, W / 2 - x0, 30);
    y += 38;
    slider(3, x0, y, W / 2 - x0, 30), slider(4, W / 2, y, W / 2 - x0, 30);
    const float s = y + 30 + 8;
    _cheackbtn& under = w.checkButtons[kChkUnder];
    under.x = x0, under.y = s + 15, under.w = 100, under.h = 14, under.on = t.underOn;
    _cheackbtn& over = w.checkButtons[kChkOver];
    over.x = x0, over.y = s + 45, over.w = 100, over.h = 14, over.on = t.overOn;
    auto blendRow = [&](int item, int sl, float ry, int mode) {
      _cheack& c = w.items[size_t(item)];
      c.x = W - 100 - x0, c.y = ry, c.w = 100, c.h = 18;
      // The clamp keeps the text number within 51 to 64 for an unexpected mode.
      c.text = text(51 + std::clamp(mode, 0, 13));
      slider(sl, x0 + 105, ry, c.x - 30 - (x0 + 105), 20);
    };
    // With the overlay off, its list and opacity slider stay hidden and just the check remains, so
    // it can be switched on again.
    if (t.underOn) blendRow(kItemUnder, 5, s + 12, t.underBlend);
    if (t.overOn) blendRow(kItemOver, 6, s + 42, t.overBlend);
    pictureTop = s + 71;
    if (draw) {
      drawRazdelitel(10, sep1, W - 10, sep1, line, 1);
      drawRazdelitel(10, s, W - 10, s, line, 1);
    }
  }
  // Placed from the bottom edge, so the buttons follow the window's changing height.
  w.buttons[kBtnOk].x = W / 2 - 67, w.buttons[kBtnOk].y = w.h - 40;
  w.buttons[kBtnCancel].x = W / 2 + 7, w.buttons[kBtnCancel].y = w.h - 40;
  for (int i : {kBtnOk, kBtnCancel}) w.buttons[size_t(i)].w = 60, w.buttons[size_t(i)].h = 20;
  if (!draw) return;
  if (!pv) {
    const std::wstring label = text(631);
    drawText(W / 2 - 10 - getTextLengthW(label), 20 + drawState.fontSize, 1, ink, label);
    drawRazdelitel(10, 48, W - 10, 48, line, 1);
    drawRazdelitel(10, 58 + 14 + 8, W - 10, 58 + 14 + 8, line, 1);
    // A local copy is converted for display in a LAB document; the working colour keeps the
    // document's own values.
    _rgba c = gWorking.bgColor;
    if (d->isColorModeLAB() && _mlab::haveTables()) {
      _rgba out;
      _mlab::LAB2RGB_table(c, &out);
      c = out;
    }
    const _rgbaf sw = gWorking.bgMode == 0 ? _rgbaf{1, 1, 1, 1}
                      : gWorking.bgMode == 1 ? _rgbaf{0, 0, 0, 1}
                                             : _rgbaf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
    drawRectSimple(swatch.x, swatch.y, 18, 18, sw);
  } else {
    nftex.draw(pictureTop);
  }
  for (_cheack& it : w.items)
    if (it.y > -1000) it.draw();
  for (_cheackbtn& cb : w.checkButtons)
    if (cb.y > -1000) cb.draw();
  for (_polzun& p : w.polzuns)
    if (p.y > -1000) p.draw();
  // The swatch is left out because its face is the coloured rectangle painted above; it still
  // receives clicks.
  for (_button& b : w.buttons)
    if (b.y > -1000 && b.index != kBtnSwatch) b.draw();
  const _button& tb = w.buttons[kBtnTexture];
  // Painted after the buttons so that the texture picture lies on top of its button.
  if (t.enabled && tb.y > -1000) shirf.drawTexpreview(tb.x, tb.y, tb.w, tb.h, t.textureIndex, 1);
}

void getMessage_Docprop(_wnd& w, unsigned msg) {
  const bool pv = previewing();
  _DOCUMENT* d = current();
  if (!ready(w) || (!d && !pv) || !irf) return;
  if (!pv && w.shown && !gOpened) openDocumentProperties();
  _combobox& combo = irf->combobox;
  // The combobox is shared between windows, so the owner is checked as well as the message, and a
  // negative result counts as no choice.
  const bool chosen = msg == kMsgComboChosen && combo.owner == w.id && combo.result >= 0;
  // The settings window remains open after a list choice, so the modal flag is raised again.
  if (chosen && w.shown) irf->modalOpen = 1;
  _doctex& t = *paper();
  w.dirty = 1;
  // 1. The paper texture on or off.
  if (!pv && w.checkButtons[kChkPaper].getMessage(msg)) {
    if (t.enabled) t.doDisable();
    else t.doEnable();
    refreshDocument();
  }
  // 2.-4. The texture's values.
  if (t.enabled) {
    for (int i = 0; i < 7; ++i) {
      // Sliders of a switched-off overlay are hidden and must not react.
      if ((i == 5 && !t.underOn) || (i == 6 && !t.overOn)) continue;
      w.polzuns[size_t(i)].getMessage(msg);
    }
    // Inverting alters the texture data, hence a rebuild; the under and over switches below need
    // no more than a refresh.
    if (w.checkButtons[kChkInvert].getMessage(msg)) t.invert ^= 1, rebuild();
    if (w.checkButtons[kChkMirror].getMessage(msg)) {
      t.mirrored ^= 1;
      // The preview only wraps the other way; its picture stays.
      if (!pv) rebuild();
    }
    if (w.buttons[kBtnTexture].getMessage(msg)) openTextureChooser(w, pv ? 3 : 1, t.textureIndex);
    if (w.checkButtons[kChkUnder].getMessage(msg)) t.underOn ^= 1, refreshDocument();
    if (w.checkButtons[kChkOver].getMessage(msg)) t.overOn ^= 1, refreshDocument();
    if (t.underOn && w.items[kItemUnder].getMessage(msg)) openBlendList(w, kTagUnder);
    if (t.overOn && w.items[kItemOver].getMessage(msg)) openBlendList(w, kTagOver);
    // The index is checked against the five entries before it selects a mode: entry 1 gives blend
    // mode 12.
    if (chosen && (combo.tag == kTagUnder || combo.tag == kTagOver) && combo.result < 5) {
      (combo.tag == kTagUnder ? t.underBlend : t.overBlend) = kBlendModes[combo.result];
      refreshDocument();
      if (pv) swapArrange(w.z);
    }
  }
  if (pv) {
    // The preview has its own endings and returns in every case, so the document's background,
    // Cancel and OK steps below are not reached.
    if (msg == kMsgCancel || w.buttons[kBtnCancel].getMessage(msg)) {
      w.shown = 0;
      return nftex.cancel();
    }
    if (msg == kMsgConfirm || w.buttons[kBtnOk].getMessage(msg)) {
      w.shown = 0;
      return nftex.confirm();
    }
    return;
  }
  // 5. The background.
  if (w.items[kItemBackground].getMessage(msg)) {
    // Filled in mode order, so the chosen index is the background mode itself.
    combo.Set(w.id, 200, kTagBackground, int(mousex - 50), int(mousey - 20));
    for (int k : kBackgroundTexts) combo.addItem(text(k));
  }
  if (chosen && combo.tag == kTagBackground) {
    gWorking.bgMode = std::clamp(combo.result, 0, 2);
    applyWorking(gWorking);
  }
  // 6. The swatch.
  if (w.buttons[kBtnSwatch].getMessage(msg)) {
    // The picker is pointed at the working settings again just before it opens, in case another
    // window has redirected it.
    quickTargets.paperSettings = &gWorking;
    showFastColorPicker(mousex - 50, mousey - 50, w.id, true);
    const _rgba c = gWorking.bgColor;
    // The channels stay on the 0 to 255 scale here, unlike the theme colours.
    maincolor = _rgbaf{float(c.r), float(c.g), float(c.b), 255};
  }
  // 7., 8. Cancel and OK.
  if (msg == kMsgCancel || w.buttons[kBtnCancel].getMessage(msg)) return cancel(w);
  // Reached only if Cancel did not take the message, so one message cannot do both.
  if (msg == kMsgConfirm || w.buttons[kBtnOk].getMessage(msg)) return confirm(w);
}
