// Layout passes of the library lists: folders of grids in the user's order,
// and the small pack, icon and preset lists. Every pass places the items
// even while nothing is drawn (the measure pass), and a list narrower than
// one column still gets one.
#include "ui/widgets/resource_lists.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "foundation/colours.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "library/arrangement_lists.h"
#include "library/background_loader.h"
#include "library/brush_icons.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_scale.h"

// Shared by input and layout. gridDragFeedback writes the two drop flags while the list is laid
// out and drop reads them on release, so they are only meaningful together with the list's
// dropPos.
_resourcelistview resourceView;

namespace {

// Lets the layout passes run before the interface exists, using the built-in colour in place of
// the theme's.
_rgbaf theme(int slot, _rgbaf fallback) { return irf ? irf->themeColors[slot] : fallback; }
_rgbaf alpha(_rgbaf c, float a) { return _rgbaf{c.r, c.g, c.b, a}; }
float fontSize() { return irf ? drawState.fontSize : 12; }

// Takes the rectangle from the item, so it must be called after the item has been placed in this
// pass, and it draws nothing in the measure pass.
void frame(const _item& it, _rgbaf c, float width) {
  if (!notRealDrawFl) drawRectSimple(it.x, it.y, it.width, it.height, c, width);
}

// Folder rows in the arrangement's order, each open one followed by its
// resources as a grid of n columns of cells z wide (or rows z high).
struct _gridlayout {
  // A rows layout leaves n at 1, which also keeps layOutFolders from adding the blank row of an
  // empty folder.
  int n = 1;
  float z = 1, folderH = 1;
  bool rows = false;  // one resource per row (texture view 2)
};

// Places folder rows and items and returns the height of the whole content. S counts that height
// without the scroll offset; the offset is added only to the positions, so the result does not
// change as the list scrolls.
float layOutFolders(_sheet& l, const _arrlist& arr, const _gridlayout& g, float W, void (*preview)(_item&, int)) {
  float S = 0;
  // A folder index is used in both the list's folders and the arrangement's, so the walk goes no
  // further than the shorter of the two.
  const int folders = std::min(l.folderCount, int(arr.folders.size()));
  for (int k = 0; k < folders; k++) {
    const int f = arr.findFoldIdByArrange(k);
    if (f < 0 || f >= l.folderCount) continue;
    _folder& row = l.folders[f];
    row.x = 0, row.y = S + l.scroll, row.width = W, row.height = g.folderH;
    row.colour = theme(kThemeDARKBLACK, defc_DARKBLACK);
    row.draw();
    S += g.folderH;
    if (!row.open) continue;
    // b counts the items actually placed, not the places in the arrangement, so hidden or
    // mismatched resources leave no gap in the grid.
    int b = 0;
    const int files = int(arr.folders[size_t(f)].files.size());
    for (int a = 0; a < files; a++) {
      const int i = arr.findFiles_id_ByArrange(f, a);
      if (i < 0 || i >= l.itemCount) continue;
      _item& it = l.items[i];
      if (it.folder != f || !it.visible) continue;
      if (g.rows) {
        it.x = 0, it.y = float(b) * g.z + l.scroll + S, it.width = l.width, it.height = g.z - 2;
      } else {
        // With 3 columns of cells 50 wide, item b = 4 lands in column 1 of row 1, at x = 50 and 50
        // below the folder row. The cell is made slightly smaller than z to leave a gap between
        // neighbours; the previews add that gap back to recover z.
        it.x = float(b % g.n) * g.z, it.y = float(b / g.n) * g.z + l.scroll + S;
        it.width = g.z - 1, it.height = g.z - 2;
      }
      it.colour = theme(kThemeRWHITE, defc_RWHITE);
      if (!notRealDrawFl) preview(it, i);
      b++;
    }
    // The grid's row count rounds up: with 3 columns, 6 items give 5 / 3 + 1 = 2 rows and 7 items
    // give 3. A rows layout simply takes one row height per item.
    if (g.rows) S += float(b) * g.z;
    else if (b > 0) S += float((b - 1) / g.n + 1) * g.z;
    else if (g.n > 1) S += g.z;  // an open empty folder keeps a row to drop into
  }
  return S;
}

// Drawn after the layout because it takes its rectangle from the folder row. The tint is
// translucent and laid over the finished row, with a solid strip 3 wide at the left edge.
void currentFolderMark(_sheet& l, float alphaValue) {
  const int f = listState.currentFolder;
  if (notRealDrawFl || f < 0 || f >= l.folderCount) return;
  const _folder& row = l.folders[f];
  drawRectSimple(row.x, row.y, row.width, row.height, alpha(theme(kThemeRWHITE, defc_RWHITE), alphaValue));
  drawRectSimple(row.x, row.y, 3, row.height, theme(kThemeSHINE, defc_SHINE));
}

// Guards the frames around chosen items: items in a closed folder are not placed during the pass,
// so their rectangles are left from earlier. An index outside the folder list counts as open.
bool folderOpen(const _sheet& l, int folder) {
  return folder < 0 || folder >= l.folderCount || l.folders[folder].open;
}

// Shows the loading icon until the form has a list texture. A one-channel texture is drawn in a
// theme colour, others as a textured rectangle. Only the upper bound of i is tested, so callers
// pass an index that is not negative.
void formPreview(_item& it, int i) {
  if (i >= int(brformf.size())) return;
  const _brform& f = brformf[size_t(i)];
  if (!f.listTexture) drawLoadingIcon(it.x, it.y, it.width, it.height);
  else if (f.channels == 1)
    shirf.drawOnebpptex(it.x, it.y, it.width, it.height, f.listTexture, theme(kThemeRBLACK, defc_RBLACK),
                        Scale(it.owner));
  else
    drawRectTexturedGlint(it.x, it.y, it.width, it.height, theme(kThemeRWHITE, defc_RWHITE), f.listTexture);
  if (it.hover) drawRectSimple(it.x, it.y, it.width, it.height, _rgbaf{1, 1, 1, 50 / 255.0f});
}

void texturePreview(_item& it, int i) {
  const int view = resourceView.textureView;
  if (view == 2) {
    // Layout made the row 2 lower than its cell, so this recovers the cell size. The preview fills
    // a square of that size at the left, and the name starts 15 to the right of it.
    const float z = it.height + 2;
    drawRectSimple(0, it.y, it.width, z + 1, theme(kThemeLIGHTGRAY, defc_LIGHTGRAY));
    drawRazdelitel(z, it.y, it.width, it.y, theme(kThemeLIGHTGRAY, defc_LIGHTGRAY), 1);
    if (i < int(texturef.size()))
      drawText(z + 15, it.y + z / 2 + 4, 1, theme(kThemeBLACK, defc_BLACK), texturef[size_t(i)].name);
    shirf.drawTexpreview(0, it.y, z - 1, z - 2, i, 1);
  } else {
    shirf.drawTexpreview(it.x, it.y, it.width, it.height, i, 1);
    if (view == 1 && i < int(texturef.size())) {
      // The cell is one wider than the item, and the label is inset by a tenth of it. For a cell
      // of 128, q is 12, and the label is the text's width plus 7 but at most 104: a name 60 wide
      // gets 67, one 150 wide gets 104 and is fitted into it. startRenameTexture places its field
      // by the same measures.
      const float z = it.width + 1, q = std::floor((z - 1) / 10);
      const std::wstring& name = texturef[size_t(i)].name;
      const float L = getTextLengthW(name);
      drawRectSimple(it.x + q - 3, it.y + z - q / 1.5f - 11, std::min(std::floor(L + 7), std::floor(z - 2 * q)), 14,
                     theme(kThemeBLACK, defc_BLACK));
      drawTextFit(it.x + q, it.y + z - q / 1.5f, 1, theme(kThemeGRAY, defc_GRAY), name, z - 2 * q);
    }
  }
  if (it.hover) drawRectSimple(it.x, it.y, it.width, it.height, _rgbaf{1, 1, 1, 50 / 255.0f});
}

// Ghosts of a dragged resource, centred on the pointer.
void formGhost(int i, const _item& it, float x, float y) {
  // A form whose list texture has not arrived yet has no ghost, but the drag and its drop bar go
  // on without it.
  if (i >= int(brformf.size()) || !brformf[size_t(i)].listTexture) return;
  _rgbaf c = theme(kThemeRBLACK, defc_RBLACK);
  c.a = 0.7f;
  shirf.drawOnebpptex(x, y, it.width, it.height, brformf[size_t(i)].listTexture, c, Scale(it.owner));
}

void textureGhost(int i, const _item& it, float x, float y) {
  // In rows view the ghost follows the pointer only vertically: x is ignored, the preview stays at
  // the left edge and a translucent strip stands for the rest of the row.
  if (resourceView.textureView == 2) {
    const float z = it.height + 2;
    shirf.drawTexpreview(0, y, z - 1, z - 2, i, 0.6f);
    drawRectSimple(z, y, it.width - z, it.height, _rgbaf{1, 1, 1, 70 / 255.0f});
  } else {
    shirf.drawTexpreview(x, y, it.width, it.height, i, 0.6f);
  }
}

}  // namespace

// ---- Forms and textures ----------------------------------------------------------------

float _sheet::drawItemsForBrforms(float bw) {
  if (!items) return 0;
  brformsarr.proverka();
  const float W = width - bw;
  _gridlayout g;
  g.n = gridColumns(W, 40);
  // The cell size is the width divided by the column count, so the columns fill the list exactly.
  // A width of 210 with 5 columns gives cells of 42 and folder rows of 21.
  g.z = W / float(g.n);
  g.folderH = g.z / 2;
  const float S = layOutFolders(*this, brformsarr, g, W, formPreview);
  // Runs between the layout, whose rectangles it needs, and the frame and folder mark, which are
  // drawn over the ghost.
  gridDragFeedback(*this, false, formGhost);
  int& chosen = resourceView.currentBrform;
  if (itemCount > 0) {
    // The choice is written back within range, so it cannot point past a list that has become
    // shorter. The clamp needs at least one item, which the test above ensures.
    chosen = std::clamp(chosen, 0, itemCount - 1);
    if (folderOpen(*this, items[chosen].folder)) frame(items[chosen], theme(kThemeSHINE, defc_SHINE), 2);
  }
  currentFolderMark(*this, 0.2f);
  return S;
}

float _sheet::drawItemsForTextures(float bw) {
  if (!items) return 0;
  texarr.proverka();
  const float W = width - bw;
  _gridlayout g;
  if (resourceView.textureView == 2) {
    g.rows = true;
    // Rows view takes its row height from the full list width, not from the width without bw.
    g.z = width / 4;
    g.folderH = g.z / 3;
  } else {
    g.n = gridColumns(W, 128);
    g.z = W / float(g.n);
    g.folderH = g.z / 6;
  }
  const float S = layOutFolders(*this, texarr, g, W, texturePreview);
  gridDragFeedback(*this, g.rows, textureGhost);
  // The texture choice is not clamped here, unlike the form's; an index out of range just frames
  // nothing.
  const int chosen = irf ? irf->currentTexture : -1;
  if (chosen >= 0 && chosen < itemCount && folderOpen(*this, items[chosen].folder))
    frame(items[chosen], theme(kThemeSHINE, defc_SHINE), 3);
  currentFolderMark(*this, 0.07f);
  return S;
}

// ---- Form packs ------------------------------------------------------------------------

float _sheet::drawItemsForBrformsPack2(float bw) {
  if (!items || itemCount < 1) return 0;
  const float W = width - bw, rowH = W / 4;
  const _rgbaf text = theme(kThemeRBLACK, defc_RBLACK);
  // Item 0 stands for the current brush and lies above the folders, outside any of them. The packs
  // start at item 1, which is why the loop below does too.
  _item& own = items[0];
  own.x = 0, own.y = scroll, own.width = W, own.height = rowH, own.picture = -1;
  own.draw();
  if (!notRealDrawFl) drawText(3, own.y + 14, 1, text, L"Current brush");
  float S = rowH;
  for (int f = 0; f < folderCount; f++) {
    _folder& row = folders[f];
    // A hidden folder is skipped together with its packs and adds no height. With W = 200, an open
    // folder of 3 packs and a closed one, the content is 50 + 16 + 150 + 16 = 232 high.
    if (!row.visible) continue;
    row.x = 0, row.y = scroll + S, row.width = W, row.height = 16;
    row.draw();
    S += 16;
    if (!row.open) continue;
    int v = 0;
    for (int k = 1; k < itemCount && k <= 9999; k++) {
      _item& it = items[k];
      if (!it.visible || it.folder != f) continue;
      it.x = 0, it.y = float(v) * rowH + scroll + S, it.width = W, it.height = rowH, it.picture = -1;
      it.draw();
      if (!notRealDrawFl && k < int(bfp.packs.size())) drawText(3, it.y + 14, 1, text, bfp.packs[size_t(k)].name);
      v++;
    }
    S += float(v) * rowH;
  }
  const int c = bfp.currentPack;
  // Pack 0 is framed whatever its folder index says, since it belongs to no folder row. Other
  // packs need an open folder to have a current position.
  if (c >= 0 && c < itemCount && (c == 0 || folderOpen(*this, items[c].folder)) && !notRealDrawFl) {
    const _item& it = items[c];
    drawRectSimple(it.x, it.y, it.width - 1, it.height - 1, theme(kThemeSHINE, defc_SHINE), 2);
  }
  currentFolderMark(*this, 0.2f);
  return S;
}

float _sheet::drawItemsForBrformsPack(float bw) {
  if (!items) return 0;
  const int c = bfp.currentPack;
  if (c < 0 || c >= int(bfp.packs.size())) return 0;
  const _pack& p = bfp.packs[size_t(c)];
  const float W = width - bw;
  // The smallest of the pack's count, the items available and the size of the forms array, so i
  // stays inside both the list and the array.
  const int n = std::min({p.count, itemCount, int(std::size(p.forms))});
  for (int i = 0; i < n; i++) {
    _item& it = items[i];
    it.x = 0, it.y = float(i) * W + scroll, it.width = it.height = W, it.picture = -1;
    it.colour = theme(kThemeRBLACK, defc_RBLACK);
    it.draw();
    const int f = p.forms[i];
    // The entry is an index into the global forms. An entry below 0 or not covered by the loaded
    // forms keeps its empty cell, so the other cells do not shift.
    if (!notRealDrawFl && f >= 0 && f < numberOfBrforms && f < int(brformf.size())) formPreview(it, f);
  }
  const int chosen = (brush && c == 0) ? brush->formsPack.current : -1;
  if (chosen >= 0 && chosen < n) frame(items[chosen], theme(kThemeSHINE, defc_SHINE), 2);
  // A negative count would make n negative, so the height is cut off at 0.
  return float(std::max(n, 0)) * W;
}

float _sheet::drawItemsForTextures_pack(float bw) {
  if (!items || !brush) return 0;
  _texselfpack& pack = brush->texPack;
  const int n = std::min(int(pack.names.size()), itemCount);
  // The list can hold more items than the brush's pack has names. The surplus is hidden here, and
  // the loop below shows the others again, so the list follows a pack that shrinks or grows.
  for (int i = n; i < itemCount; i++) items[i].visible = 0;
  const float W = width - bw;
  float S = 0;
  for (int i = 0; i < n; i++) {
    _item& it = items[i];
    it.visible = 1;
    it.x = 0, it.y = S + scroll, it.width = it.height = W, it.picture = -1;
    if (!notRealDrawFl) shirf.drawTexpreview(it.x, it.y, W, W, pack.getTexId(i), 1);
    S += W;
  }
  // An empty pack keeps its entry and frames nothing.
  if (n > 0) {
    // Writes the corrected choice back into the brush's own pack, so it stays valid for later
    // users of the pack.
    pack.current = std::clamp(pack.current, 0, n - 1);
    frame(items[pack.current], theme(kThemeSHINE, defc_SHINE), 3);
  }
  return S;
}

// ---- Icons and presets -----------------------------------------------------------------

float _sheet::drawItemsForBrprev(float bw) {
  if (!items) return 0;
  const float W = width - bw;
  const int n = gridColumns(W, 30);
  const float z = W / float(n);
  float S = 0;
  // Folders come in index order here, with no arrangement list involved. The cell and height
  // arithmetic is the same as in layOutFolders.
  for (int f = 0; f < folderCount; f++) {
    _folder& row = folders[f];
    row.x = 0, row.y = scroll + S, row.width = W, row.height = z / 2;
    row.draw();
    S += z / 2;
    if (!row.open) continue;
    int m = 0;
    // m counts placed icons separately from j, so hidden icons and those of other folders leave no
    // holes.
    for (int j = 0; j < itemCount && j <= 9999; j++) {
      _item& it = items[j];
      if (!it.visible || it.folder != f) continue;
      it.x = float(m % n) * z, it.y = float(m / n) * z + scroll + S, it.width = z - 1, it.height = z - 2;
      it.colour = theme(kThemeRWHITE, defc_RWHITE);
      if (j < int(brprev.icons.size())) it.picture = int32_t(brprev.icons[size_t(j)].texture);
      it.draw();
      m++;
    }
    // Rounds up to whole rows, and an open empty folder keeps one blank row as long as the grid
    // has more than one column.
    if (m > 0) S += float((m - 1) / n + 1) * z;
    else if (n > 1) S += z;
  }
  const int c = resourceView.currentBrprev;
  if (c >= 0 && c < itemCount && folderOpen(*this, items[c].folder)) frame(items[c], theme(kThemeBLACK, defc_BLACK), 2);
  const int f = listState.currentFolder;
  if (f >= 0 && f < folderCount && !notRealDrawFl) {
    const _folder& row = folders[f];
    drawRectSimple(row.x, row.y, row.width, row.height, theme(kThemeBLACK, defc_BLACK), 1);
  }
  return S;
}

float _sheet::drawItemsForBrushgroupicons(float bw) {
  if (!items) return 0;
  const float W = width - bw;
  const int n = gridColumns(W, 30);
  const float z = W / float(n);
  // Counts visible icons only; both the grid position and the final height come from it. With 4
  // columns, 9 visible icons take 8 / 4 + 1 = 3 rows, and none take no height.
  int m = 0;
  for (int i = 0; i < itemCount && i <= 9999; i++) {
    _item& it = items[i];
    if (!it.visible) continue;
    it.x = float(m % n) * z, it.y = float(m / n) * z + scroll, it.width = z - 1, it.height = z - 2;
    it.colour = theme(kThemeRWHITE, defc_RWHITE);
    if (i < int(groupiconf.size())) it.picture = int32_t(groupiconf[size_t(i)].texture);
    it.draw();
    m++;
  }
  const int c = resourceView.currentGroupicon;
  if (c >= 0 && c < itemCount && items[c].visible) frame(items[c], theme(kThemeBLACK, defc_BLACK), 2);
  return m > 0 ? float((m - 1) / n + 1) * z : 0;
}

float _sheet::drawItemsForBrushPresets(float bw) {
  if (!items) return 0;
  const float W = width - bw;
  // One row for the brush's own state, one per preset.
  const int rows = std::min(itemCount, brush ? int(brush->presets.size()) + 1 : 1);
  float S = 0;
  // Hides the items beyond the last preset, and shows them again once the brush has enough
  // presets. Without a brush only row 0 remains.
  for (int i = 0; i < itemCount; i++) items[i].visible = i < rows;
  for (int i = 0; i < rows; i++) {
    _item& it = items[i];
    it.x = 0, it.y = S + scroll, it.width = W - 1, it.height = 20, it.picture = -2;
    it.draw();
    // The step is one less than the row height, so neighbouring rows overlap by one unit and share
    // an edge. Three rows return 57.
    S += 19;
    if (notRealDrawFl) continue;
    // A row above 0 exists only when there is a brush, because the row count is at most 1 without
    // one. That is why brush can be used here without a test.
    const std::wstring text = i == 0 ? std::wstring(locText(580)) : brush->presets[size_t(i - 1)].presetName;
    // Presets are shifted down by the brush's own row, so curPreset 2 marks row 3 and -1 marks row
    // 0. This red text is separate from the frame below, which follows the selected row in
    // resourceView.
    const bool current = brush && i == brush->curPreset + 1;
    drawText(it.x + 10, it.y + fontSize() + 3, 1,
             current ? theme(kThemeRED, defc_RED) : theme(kThemeBLACK, defc_BLACK), text);
  }
  const int c = resourceView.presetRow;
  if (c >= 0 && c < rows) frame(items[c], theme(kThemeBLACK, defc_BLACK), 2);
  return S;
}
