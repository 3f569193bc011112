// The small list kinds (shortcut rows, swatch grid, curve-preset and
// gradient grids, the row lists) and what choosing an item does.
#include "ui/widgets/list_kinds.h"

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/lab_tables.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "library/background_loader.h"
#include "platform/platform_globals.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/wnd.h"

// Black until filled. The bytes are RGB even when the document is LAB: `takeResult` converts on
// the way in and on the way out.
uint8_t swat[100][3] = {};
// All callbacks start null, and `drawRowList` tests each one before calling it, so a list whose
// panel has not filled these in still lays out its rows.
_rowlisttexts settingsRows, fontRows, stabPresetRows, frawPresetRows;

namespace {

_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{}; }

// Turns bytes into the 0..1 range with full opacity; 51 becomes 0.2. The index is not checked and
// must be 0..99.
_rgbaf swatchColour(int i) { return _rgbaf{swat[i][0] / 255.0f, swat[i][1] / 255.0f, swat[i][2] / 255.0f, 1}; }

// One entry for each line of the blend table, top to bottom. The table draws 11 lines, so the two
// lengths must agree.
constexpr int kBlendTableModes[11] = {0, 15, 10, 8, 9, 7, 12, 4, 2, 3, 19};

// The index is checked before use, so having no open document simply counts as not LAB.
bool currentDocIsLab() { return doc && cd >= 0 && cd < kDocumentCount && doc[cd].isColorModeLAB(); }

// Places cell (line, column) of a folder's grid and draws it.
void placeCell(_item& it, int line, int column, float Q, float top, float scroll, _rgbaf c) {
  it.x = float(column) * Q;
  it.y = float(line) * Q + scroll + top;
  // One unit larger than the step, so neighbours overlap and a fractional Q leaves no seams.
  it.width = it.height = Q + 1;
  it.picture = -2;
  // Stored before `draw`, which may return early, because picking a cell later reads its colour
  // from the item.
  it.colour = c;
  it.draw();
}

}  // namespace

// A width of 200 gives 14 cells; 20 would give 1 and is raised to 2; 400 would give 28 and is cut
// to 20. The lower bound also keeps the divisions by P - 1 valid.
int swatchCellsPerLine(float w) { return std::clamp(int(w / 14), 2, 20); }
int swatchBlendTableMode(int line) { return kBlendTableModes[std::clamp(line, 0, 10)]; }

// ---- Swatch grid ---------------------------------------------------------------------

float _sheet::drawItemsForSwatches(float bw) {
  // The indices below are fixed, so anything short of the full set made by `initForSwatches` is
  // refused and reported as zero height.
  if (!items || itemCount < 1500 || !folders || folderCount < 4) return 0;
  const float W = width - bw;
  const int P = swatchCellsPerLine(W);
  const float Q = W / float(P);
  const float header = Q / 2 + 8;
  // Height used so far without the scroll; the scroll is added only when a position is set, so the
  // returned total does not depend on it.
  float run = 0;
  for (int j = 0; j < 4; j++) {
    _folder& f = folders[j];
    f.x = 0, f.width = W, f.height = header, f.y = run + scroll;
    f.draw();
    run += header;
    // A closed folder adds its header to the height and nothing else.
    if (!f.open) continue;
    int lines = 0;
    if (j == 0) {
      for (int i = 0; i < 90; i++) placeCell(items[i], i / P, i % P, Q, run, scroll, swatchColour(i));
      // Rounds up to whole lines: with 14 cells per line, (90 + 13) / 14 = 7, the last line
      // holding 6 swatches.
      lines = (90 + P - 1) / P;
    } else if (j == 1 || j == 2) {
      // The first swatch of the four corners and the first item of the mixed cells, as assigned in
      // `initForSwatches`.
      const int c0 = j == 1 ? 90 : 94, first = j == 1 ? 100 : 500;
      const _rgbaf a = swatchColour(c0), b = swatchColour(c0 + 1), c = swatchColour(c0 + 2),
                   d = swatchColour(c0 + 3);
      for (int line = 0; line < P; line++)
        for (int col = 0; col < P; col++) {
          const bool top = line == 0, bottom = line == P - 1, left = col == 0, right = col == P - 1;
          int index = first + line * P + col;
          if (top && left) index = c0;
          else if (top && right) index = c0 + 1;
          else if (bottom && left) index = c0 + 2;
          else if (bottom && right) index = c0 + 3;
          // Corner cells show the stored swatch itself, unmixed. Other indices start at 100, so
          // they cannot fall in this range.
          if (index >= c0 && index <= c0 + 3) {
            placeCell(items[index], line, col, Q, run, scroll, swatchColour(index));
            continue;
          }
          const float z = float(col) / float(P - 1), y = float(line) / float(P - 1);
          _rgbaf m;
          // Bilinear mix of the four corners, with weights that add up to 1. At z = 0.25 and y =
          // 0.5 they are 0.375, 0.125, 0.375 and 0.125 for a, b, c and d.
          if (j == 1) {
            m.r = a.r * (1 - z) * (1 - y) + b.r * z * (1 - y) + c.r * (1 - z) * y + d.r * z * y;
            m.g = a.g * (1 - z) * (1 - y) + b.g * z * (1 - y) + c.g * (1 - z) * y + d.g * z * y;
            m.b = a.b * (1 - z) * (1 - y) + b.b * z * (1 - y) + c.b * (1 - z) * y + d.b * z * y;
          } else {
            // The second field mixes in two steps: the left and right edge colours are found for
            // this height in bytes, then `blend` mixes across. The result is read back from `r`,
            // its second argument.
            unsigned char l[4], r[4];
            for (int k = 0; k < 3; k++) {
              l[k] = (unsigned char)(int(swat[94][k] * (1 - y) + swat[96][k] * y));
              r[k] = (unsigned char)(int(swat[95][k] * (1 - y) + swat[97][k] * y));
            }
            blendmode = 9;
            blend(l, r, 1 - z, z);
            m = _rgbaf{r[0] / 255.0f, r[1] / 255.0f, r[2] / 255.0f, 1};
          }
          m.a = 1;
          placeCell(items[index], line, col, Q, run, scroll, m);
        }
      lines = P;
    } else {
      // The left end is the same for the whole table; only the mode changes from line to line and
      // the weight from column to column.
      unsigned char e0[4] = {swat[98][0], swat[98][1], swat[98][2], 255};
      for (int line = 0; line < 11; line++)
        for (int col = 0; col < P; col++) {
          // The last possible index is 1000 + 10 * 20 + 19 = 1219, within the 1500 items. Only the
          // two ends of the first line are real swatches; the same places on later lines are
          // blended cells.
          int index = 1000 + line * P + col;
          if (line == 0 && col == 0) index = 98;
          else if (line == 0 && col == P - 1) index = 99;
          if (index < 100) {
            placeCell(items[index], line, col, Q, run, scroll, swatchColour(index));
            continue;
          }
          const float z = float(col) / float(P - 1);
          // Made afresh for each cell, because `blend` leaves its result here and would otherwise
          // spoil the right end for the next column.
          unsigned char dst[4] = {swat[99][0], swat[99][1], swat[99][2], 255};
          blendmode = swatchBlendTableMode(line);
          blend(e0, dst, 1 - z, z);
          placeCell(items[index], line, col, Q, run, scroll, _rgbaf{dst[0] / 255.0f, dst[1] / 255.0f, dst[2] / 255.0f, 1});
        }
      lines = 11;
    }
    run += float(lines) * Q;
    // The editable swatches are outlined after all cells are down, since overlapping neighbours
    // would paint over the frames. The ranges are 90-93, 94-97 and 98-99.
    if (j >= 1 && !notRealDrawFl) {
      const int from = j == 1 ? 90 : j == 2 ? 94 : 98, to = j == 3 ? 99 : from + 3;
      for (int i = from; i <= to; i++)
        drawRectSimple(items[i].x, items[i].y, items[i].width, items[i].height, theme(kThemeDARKWHITE), 2);
    }
  }
  return run;
}

// ---- Shortcut rows -------------------------------------------------------------------

float _sheet::drawItemsForDefkey(float bw) {
  if (!defkeyItems) return 0;
  const _listinput& in = listInput;
  // Every row is parked out of sight first, so entries in closed folders or filtered out by a
  // search do not keep their old places.
  for (int i = 0; i < defkeyCount; i++) defkeyItems[i].x = defkeyItems[i].y = -2000;
  const float W = width - bw;
  const bool searching = in.hotkeySearching && in.hotkeySearching();
  float run = 0;
  std::vector<int32_t> found;
  for (int f = 0; f < folderCount; f++) {
    _folder& row = folders[f];
    // The header is parked too, and stays there if a search finds nothing in its group.
    row.x = -2000, row.y = -2000;
    if (searching) {
      found.clear();
      if (in.hotkeyMatches) in.hotkeyMatches(f, found);
      if (found.empty()) continue;
    }
    row.x = 0, row.y = run + scroll, row.width = W, row.height = 25;
    row.draw();
    run += 25;
    // A search shows its matches even in closed folders, without changing the open state.
    if (!row.open && !searching) continue;
    auto place = [&](int e) {
      if (e < 0 || e >= defkeyCount) return;
      const std::wstring text = in.hotkeyDescription ? in.hotkeyDescription(e) : L"";
      // A description that begins with a space marks an entry that gets no row and takes up no
      // height. An empty one still gets a row.
      if (!text.empty() && text[0] == L' ') return;
      _itemdefkey& r = defkeyItems[e];
      r.x = 0, r.y = run + scroll, r.width = W, r.height = 15;
      r.draw();
      if (!notRealDrawFl) {
        drawText(r.x + 3, r.y + 12, 1, theme(kThemeBLACK), text);
        // The divider stands at two thirds of the width, with the keys 10 units past it: for W =
        // 300, at 200 and 210.
        drawRazdelitelVert(r.x + W / 1.5f, r.y, r.x + W / 1.5f, r.y + r.height, theme(kThemeDARKBLACK), 1);
        if (in.hotkeyKeys) drawText(r.x + W / 1.5f + 10, r.y + 12, 1, theme(kThemeBLACK), in.hotkeyKeys(e));
        // Tints the row whose new key is being captured.
        if (tool == kToolDefineHotkey && listState.captureOwner == e)
          drawRectSimple(r.x, r.y, r.width, r.height, _rgbaf{1, 25 / 255.0f, 25 / 255.0f, 50 / 255.0f}, 1);
      }
      // One more than the row height, leaving a gap of one unit.
      run += 16;
    };
    if (searching) {
      for (int e : found) place(e);
    } else {
      // Without a search each group scans all entries for its own; if no group callback is set,
      // only the headers show.
      for (int e = 0; e < defkeyCount; e++)
        if (in.hotkeyGroup && in.hotkeyGroup(e) == f) place(e);
    }
  }
  return run;
}

// ---- Grids and row lists -------------------------------------------------------------

float _sheet::drawItemsForGraph(float bw) {
  if (!items) return 0;
  const float W = width - bw;
  // A width of 200 gives 7 columns, each stretched to about 28.6 so that they fill the line. The
  // minimum of 1 avoids dividing by zero in a very narrow list.
  const int n = std::max(1, int(W / 26));
  const float d = W / float(n);
  float run = 0;
  for (int f = 0; f < folderCount; f++) {
    _folder& row = folders[f];
    row.x = 0, row.y = run + scroll, row.width = W, row.height = d / 2;
    row.draw();
    run += d / 2;
    if (!row.open) continue;
    // Counts only this folder's items, so its grid has no holes even if their indices are not
    // consecutive.
    int k = 0;
    for (int i = 0; i < itemCount; i++) {
      if (items[i].folder != f) continue;
      _item& it = items[i];
      it.x = float(k % n) * d, it.y = float(k / n) * d + run + scroll, it.width = it.height = d;
      it.colour = (owner == 1 && i == 0) ? theme(kThemeSHINE) : theme(kThemeLIGHTGRAY);
      it.draw();
      if (i == listState.graphPreset && !notRealDrawFl)
        drawRectSimple(it.x, it.y, it.width, it.height, theme(kThemeDARKBLACK), 2);
      k++;
    }
    // Rounded up to whole lines: 11 items in 7 columns take 2.
    run += float((k + n - 1) / n) * d;
  }
  return run;
}

float _sheet::drawItemsForGradient(float bw) {
  if (!items) return 0;
  const float W = width - bw;
  const int n = std::max(1, int(W / 40));
  const float b = W / float(n);
  int k = 0;
  for (int i = 0; i < itemCount && i < 10000; i++) {
    _item& it = items[i];
    // Hidden presets take no cell, so the position k can fall behind i. The selection below is
    // compared with i, the real preset number.
    if (!it.visible) continue;
    it.x = float(k % n) * b, it.y = float(k / n) * b + scroll, it.width = b - 1, it.height = b - 2;
    it.colour = theme(kThemeRWHITE);
    // Drawn before the item so that it lies beneath the gradient's picture.
    if (!notRealDrawFl) drawRectTexturedOpacity(it.x + 2, it.y + 1, b - 4, b - 4);
    it.draw();
    if (i == listState.gradientPreset && !notRealDrawFl)
      drawRectSimple(it.x, it.y, it.width, it.height, theme(kThemeSHINE), 2);
    k++;
  }
  return float((k + n - 1) / n) * b;
}

namespace {

// Shared by the four row lists below. It places every row, even in a measuring pass, and returns
// the full height, including rows that have no text.
float drawRowList(_sheet& l, float bw, float rowH, float pitch, const _rowlisttexts& texts, bool fillCurrent,
                  float textDy) {
  if (!l.items) return 0;
  const float W = l.width - bw;
  const int named = texts.count ? texts.count() : 0;
  const int current = texts.current ? *texts.current : -1;
  for (int i = 0; i < l.itemCount; i++) {
    _item& it = l.items[i];
    // Picture -1 makes the item a bare hit area that draws only its hover veil; the content is
    // added here.
    it.x = 0, it.y = l.scroll + pitch * float(i), it.width = W, it.height = rowH, it.picture = -1;
    it.draw();
    if (notRealDrawFl) continue;
    // Filled before the text is drawn, so the text stays readable on top.
    if (fillCurrent && i == current) drawRectSimple(it.x, it.y, it.width, it.height, theme(kThemeDARKBLACK));
    // Rows past the count, or out of sight, are skipped before any callback is asked for their
    // picture or text.
    if (i >= named || it.y + pitch < 0 || it.y > l.height) continue;
    // A picture of 0 means none is ready, and the row falls back to its text.
    if (const uint32_t p = texts.picture ? texts.picture(i) : 0; p != 0)
      drawRectTexturedGlint(it.x, it.y, texts.pictureW, texts.pictureH, theme(kThemeBLACK), p);
    else if (texts.text)
      drawText(it.x + 10, it.y + (irf ? drawState.fontSize : 12) + textDy, 1, theme(kThemeBLACK), texts.text(i));
  }
  // The frame waits until all rows are drawn so that none covers it. A current index outside the
  // list draws no frame.
  if (!fillCurrent && current >= 0 && current < l.itemCount && !notRealDrawFl) {
    const _item& it = l.items[current];
    drawRectSimple(it.x, it.y, it.width, it.height, theme(kThemeBLACK), 2);
  }
  return pitch * float(l.itemCount);
}

}  // namespace

// The settings pages are the only list that fills its current row; the other three frame it. The
// pitch is one more than the row height in all four.
float _sheet::drawItemsForSettings(float bw) { return drawRowList(*this, bw, 18, 19, settingsRows, true, 2); }
float _sheet::drawItemsForFontslist(float bw) { return drawRowList(*this, bw, 20, 21, fontRows, false, 3); }
float _sheet::drawItemsForStabPresets(float bw) { return drawRowList(*this, bw, 18, 19, stabPresetRows, false, 2); }
float _sheet::drawItemsForFrawPresets(float bw) { return drawRowList(*this, bw, 18, 19, frawPresetRows, false, 2); }

// ---- Choosing an item ----------------------------------------------------------------

void _sheet::takeResult(int index, unsigned msg) {
  (void)msg;
  switch (owner) {
    case 36: {
      // Checked here because the index is used directly on both `items` and `swat`.
      if (listIndex != 0 || index < 0 || !items || index >= itemCount) return;
      // Swatches 90-99 always take the main colour. Swatches 0-89 take it only with Cmd or Shift
      // held, and mixed cells can only be picked from. So 92 stores, 45 stores with Shift and
      // picks without, and 250 picks either way.
      const bool store = (index >= 90 && index <= 99) ||
                         (index <= 99 && (listKeyHeld(kKeyCmd) || listKeyHeld(kKeyShift)));
      if (store) {
        uint8_t px[4] = {uint8_t(std::clamp(maincolor.r, 0.0f, 255.0f)),
                         uint8_t(std::clamp(maincolor.g, 0.0f, 255.0f)),
                         uint8_t(std::clamp(maincolor.b, 0.0f, 255.0f)), 255};
        // The main colour is in the document's own colour model, so a LAB value is converted
        // before it goes into the RGB swatches.
        if (currentDocIsLab()) _mlab::LAB2RGB_table(px);
        swat[index][0] = px[0], swat[index][1] = px[1], swat[index][2] = px[2];
      } else {
        // Takes the colour last laid out for the cell, which is the only place a mixed cell's
        // colour is kept.
        const _rgbaf c = items[index].colour;
        uint8_t px[4] = {uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255), uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255),
                         uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255), 255};
        if (currentDocIsLab()) _mlab::RGB2LAB_table(px);
        // The callback, when set, takes over the whole change; otherwise the main colour is
        // written directly on the 0..255 scale.
        if (listInput.setMainColour) listInput.setMainColour(px[0], px[1], px[2]);
        else maincolor = _rgbaf{float(px[0]), float(px[1]), float(px[2]), 255};
      }
      if (wnd) wnd[owner].dirty = 1;
      return;
    }
    case 20:
      if (settingsRows.current) *settingsRows.current = index;
      return;
    case 65:
      if (stabPresetRows.current) *stabPresetRows.current = index;
      return;
    case 1:
    case 3:
      listState.graphPreset = index;
      return;
    case 13:
      listState.gradientPreset = index;
      return;
    case 58:
      // Shares the selected gradient with window 13, so a choice in either shows in both.
      if (listIndex == 0) listState.gradientPreset = index;
      else if (frawPresetRows.current) *frawPresetRows.current = index;
      return;
    case 71:
      // Set before the callback runs, so `chosen` already sees the new current font.
      if (fontRows.current) *fontRows.current = index;
      if (fontRows.chosen) fontRows.chosen(index);
      return;
    case 11:
      if (listIndex == 0) brushListTakeResult(index);
      return;
    case 12:
      if (listIndex == 0) {
        resourceView.currentBrform = index;
        bgloader.onChooseBrform(index);
      }
      return;
    case 14:
      if (listIndex == 0 && irf) {
        irf->currentTexture = irf->chosenTexture = index;
        bgloader.onChooseTexture(index);
      } else if (listIndex == 1 && brush) {
        // The second list picks a texture within the brush's own pack and leaves the interface's
        // chosen texture alone.
        brush->texPack.current = index;
      }
      if (wnd) wnd[owner].dirty = 1;
      return;
    default:
      // The library panels (11, 12, 14, 19, 48, 79) act on their choice
      // through their own lists.
      return;
  }
}

