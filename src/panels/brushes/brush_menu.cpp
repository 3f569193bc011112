// The Brushes panel's context menu: its items, their grouping and what a
// click on each one runs.
#include "panels/brushes/brush_menu.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "library/brush_categories.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/brush_packages.h"
#include "library/library_globals.h"
#include "panels/brushes/brushes_panel.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace brushmenu {

namespace {

// Places, draws and answers a popup whose items act on the current category and the highlighted
// brushes. An item's index ties it together: kRows, the window's items and runItem's switch go by
// it, while layout alone decides the order on screen. Opening runs a layout pass first, because
// the menu is centred by its height, and a click closes the menu before runItem acts. Items that
// need a further choice fill the shared combobox under a tag. The answer then reaches the Brushes
// window, where answerChoice or renameCategory finishes the work.
constexpr const wchar_t* kApp = L"Corvendale";

struct _itemrow {
  int text, icon;
};
// Rows stand in index order, not screen order: the last row is item 16, which layout puts right
// after item 3.
constexpr _itemrow kRows[kItems] = {
    {393, 12}, {394, 4},   {395, 54},  {396, 88},  {150, 13},  {811, 208}, {401, 149}, {402, 150}, {403, 149},
    {257, 90}, {258, 112}, {424, 151}, {500, 47},  {527, 127}, {404, 99},  {405, 180}, {819, 209},
};

const wchar_t* text(int n) { return loc ? locText(n) : L""; }

bool validBrush(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

// Exactly 180, 180, 180, 255 counts as no label. Item 13 writes these same numbers, so both places
// must change together.
bool greyLabel(const _rgbaf& c) { return c.r == 180 && c.g == 180 && c.b == 180 && c.a == 255; }

// The highlighted item, or every member of the multi-selection.
template <class F>
void forConcerned(F f) {
  // A selection replaces the highlighted item altogether: if none of its indices is valid, f is
  // not called at all.
  if (!brtool.brbundle.empty()) {
    for (int32_t m : brtool.brbundle)
      if (validBrush(m)) f(brushf[size_t(m)]);
    return;
  }
  const int i = brtool.getCbfs();
  if (validBrush(i)) f(brushf[size_t(i)]);
}

void openChoice(int tag, std::initializer_list<int> texts, bool withSelection) {
  if (!irf) return;
  irf->combobox.Set(kWndBrushes, 200, tag, int(mousex) - 100, int(mousey) - 20);
  for (int t : texts) irf->combobox.addItem(text(t));
  // The selection entry comes after the given texts. Behind three of them it has index 3, which
  // answerChoice turns into mode 2 for reset and save as default.
  if (withSelection && !brtool.brbundle.empty()) irf->combobox.addItem(text(823));
}

// The current category with its entries and folder, after the question.
// The last category stays.
void removeCurrentCategory() {
  const int g = currentGroup;
  if (g < 0 || g >= int(brgroups.groups.size()) || brgroups.count <= 1) return;
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i) {
    _brush& b = brushf[size_t(i)];
    const bool partnerOfMember = b.group == -2 && validBrush(b.mainBrush) && brushf[size_t(b.mainBrush)].group == g;
    if (b.group != g && !partnerOfMember) continue;
    if (b.group == g) b.deleteBrushFiles();
    // The slot stays in brushf and only leaves its category, so brush indices held elsewhere keep
    // their meaning.
    b.hotkey.clear();
    b.isFolder = b.isSeparator = 0;
    b.folder = -1;
    b.partner = -1;
    b.group = -1;
  }
  // Read before the erase, since the loops below close the hole at this display position.
  const int position = brgroups.groups[size_t(g)].arrange;
  if (appPath(L"Brush/Settings/" + brgroups.groups[size_t(g)].folder)) {
    std::error_code ec;
    // The error code overload does not throw on a file error, so the category still leaves the
    // lists when its folder can't be removed.
    std::filesystem::remove_all(std::filesystem::path(std::wstring(strPath)), ec);
  }
  brgroups.groups.erase(brgroups.groups.begin() + g);
  brgroups.count = int32_t(brgroups.groups.size());
  for (_brushgroup& c : brgroups.groups)
    if (c.arrange > position) --c.arrange;
  // A separator's pos is the gap before the category at that display position. With position 2
  // removed, separators at 2 and 3 both end at 2, which is why duplicates are erased next.
  for (_brgroups::_gsep& s : brgroups.seps)
    if (s.pos > position) --s.pos;
  brgroups.eraseSameSeparators();
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i) {
    _brush& b = brushf[size_t(i)];
    // The erase moved the later categories down one index, so their brushes follow. The marks -1
    // and -2 stay untouched because g is at least 0.
    if (b.group > g) --b.group;
  }
  brgroups.correctArrange();
  brgroups.saveIconsForBrushgroups();
  brgroups.saveBrushGroupsSeparators();
  currentGroup = brgroups.findIdByArrange(0) >= 0 ? brgroups.findIdByArrange(0) : 0;
  brtool.brbundle_reset();
  brtool.selFolder = brtool.selSeparator = -1;
  // The first ordinary brush of the new category, in index order, becomes current. A category
  // without one leaves the current brush as it was.
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i) {
    const _brush& b = brushf[size_t(i)];
    if (b.group == currentGroup && !b.isFolder && !b.isSeparator) {
      if (brushespanel::actions.brushChange) brushespanel::actions.brushChange(i);
      else selectCurrentBrush(i);
      break;
    }
  }
  brgroups.remakeGroupsBtns();
  brushesPanelList().initForBrushes();
}

// Item 11: the rename field over the highlighted row, only while the row
// is in the shown category.
void startRename() {
  if (!wnd || !irf) return;
  irf->activeWnd = kWndBrushes;
  if (!validBrush(currentBrush) || brushf[size_t(currentBrush)].group != currentGroup || brtool.searchOn) return;
  if (brushespanel::actions.centerSheetOnCur) brushespanel::actions.centerSheetOnCur(kWndBrushes);
  _wnd& p = wnd[kWndBrushes];
  const bool saved = p.layoutOnly;
  // A pass without drawing gives the rows their positions after the list was centred. It also
  // parks the inactive name field off screen, so the field is placed only afterwards.
  p.layoutOnly = 1;
  drawObjects_Brushes(p);
  p.layoutOnly = saved;
  const int i = brtool.getCbfs();
  _sheet& list = brushesPanelList();
  if (!validBrush(i) || i >= list.brushItemCount || p.edits.empty()) return;
  const _itembrush& row = list.brushItems[i];
  _edit& e = p.edits[0];
  const float fh = drawState.fontSize;
  e.x = row.textX + list.x - 2;
  // The field begins one font height and 3 units above the row's text position. With font size 12,
  // list.y 60 and textY 40 it starts at 85 and is 19.2 high.
  e.y = list.y + row.textY - fh - 3;
  e.w = std::max(20.0f, list.x + list.width - 30 - e.x);
  e.h = fh * 1.6f;
  e.text = brushf[size_t(i)].name;
  e.startInput();
}

}  // namespace

bool labelItemShown() {
  bool marked = false;
  forConcerned([&](const _brush& b) { marked = marked || !greyLabel(b.labelColor); });
  return marked;
}

float layout(_wnd& w) {
  if (w.items.size() < size_t(kItems)) return 0;
  // Items that are not placed below stay hidden, and both drawing and clicks skip them by this x.
  for (_cheack& c : w.items) c.x = kHidden, c.y = -10000;
  float y = 7;
  bool first = true;
  // Rows are 22 apart from 7 on, so the first five stand at 7, 29, 51, 73 and 95.
  auto put = [&](int i) {
    if (!first) y += 22;
    first = false;
    _cheack& c = w.items[size_t(i)];
    c.x = 0, c.y = y, c.w = kWidth, c.h = 16;
  };
  std::vector<float> lines;
  // Takes back the 22 that the next put adds. After a row at 95 the line is at 117 and the next
  // row at 124.
  auto separator = [&] {
    lines.push_back(y + 16 + 6);
    y = y + 16 + 6 + 7 - 22;
  };
  for (int i : {0, 1, 2, 3, 16}) put(i);
  separator();
  for (int i : {9, 10, 11, 12}) put(i);
  if (labelItemShown()) put(13);
  separator();
  for (int i : {4, 5}) put(i);
  separator();
  for (int i : {6, 7, 8}) put(i);
  separator();
  for (int i : {14, 15}) put(i);
  // The last row's 16 units and a margin of 9. Without item 13 the last row is at 365 and the
  // height 390; with it the height is 412.
  w.h = y + 16 + 9;
  if (!w.layoutOnly && !notRealDrawFl && irf) {
    const _rgbaf line = irf->themeColors[kThemeDARKWHITE];
    for (float l : lines) drawRazdelitel(8, l, kWidth - 8, l, line, 1);
  }
  return w.h;
}

void runItem(int i) {
  using namespace brushespanel;
  switch (i) {
    case 0: createNewBrushCategory(); break;
    case 1:
      if (MessageBoxMy(0, L"Are you sure?", kApp, 1) == 1) removeCurrentCategory();
      break;
    case 2:
      panel.editedCategory = currentGroup;
      showMenuWnd(kWndBrushgroupicons, int(mousex) - 100, int(mousey) - 100);
      break;
    case 3:
      // Shares its tag with the reset choice. The two stay apart by message: a typed name arrives
      // as kMsgComboNamed, a chosen entry as kMsgComboChosen.
      if (irf) irf->combobox.SetNewfolder(kWndBrushes, int(mousex), int(mousey), kTagReset);
      break;
    case 16: brgroups.addCategorySeparator(); break;
    case 9: openChoice(kTagReset, {820, 821, 822}, true); break;
    case 10: openChoice(kTagSaveDefault, {820, 821, 822}, true); break;
    case 11: startRename(); break;
    case 12: {
      // The picker starts from the label; the painting colour comes back
      // when it closes, chosen or cancelled.
      _rgbaf label{180, 180, 180, 255};
      const int h = brtool.getCbfs();
      if (validBrush(h)) label = brushf[size_t(h)].labelColor;
      showFastColorPicker(mousex - 50, mousey - 50, kWndBrushes, true);
      maincolor = _rgbaf{label.r, label.g, label.b, 255};
      break;
    }
    case 13:
      // Tested again because runItem can be called for an item that is not shown. Without it,
      // unlabelled brushes would be marked for saving though nothing changed.
      if (!labelItemShown()) break;
      forConcerned([](_brush& b) {
        b.labelColor = _rgbaf{180, 180, 180, 255};
        b.savePending = 1;
      });
      break;
    case 4: brtool.createNewFolder(); break;
    case 5: brtool.addSeparator(); break;
    case 6:
      if (irf) {
        irf->combobox.Set(kWndBrushes, 200, kTagImport, int(mousex) - 100, int(mousey) - 20);
        irf->combobox.addItem(text(611));
        irf->combobox.addItem(text(612));
      }
      break;
    // No selection entry here, as answerChoice exports only for indices 0 to 2.
    case 7: openChoice(kTagExport, {667, 668, 669}, false); break;
    case 8:
      if (actions.importAbr) actions.importAbr(false);
      break;
    case 14: resetBrushesCategory(); break;
    case 15: importBrushes(2, 0); break;
    default: break;
  }
  brushesPanelList().initForBrushes();
}

}  // namespace brushmenu

using namespace brushmenu;

void showBrushMenu() {
  if (!wnd) return;
  _wnd& m = wnd[kWndRclickBrushes];
  const uint8_t saved = m.layoutOnly;
  m.layoutOnly = 1;
  layout(m);
  m.layoutOnly = saved;
  m.dirty = 1;
  showMenuWnd(kWndRclickBrushes, int(mousex - m.w / 2), int(mousey - m.h / 2));
}

void createObj_RclickBrushes(_wnd& w) {
  setUpPopupWnd(w);
  addPlainItems(w, kItems, 16);
  for (int i = 0; i < kItems; ++i) {
    w.items[size_t(i)].text = text(kRows[i].text);
    w.items[size_t(i)].icon = kRows[i].icon;
  }
}

void drawObjects_RclickBrushes(_wnd& w) {
  w.w = kWidth;
  // Set at each draw, so the menu follows a change of the language texts.
  for (int i = 0; i < kItems && i < int(w.items.size()); ++i) w.items[size_t(i)].text = text(kRows[i].text);
  layout(w);
  if (w.layoutOnly || notRealDrawFl) return;
  for (_cheack& c : w.items)
    if (c.x > kHidden) c.draw();
}

void getMessage_RclickBrushes(_wnd& w, unsigned msg) {
  if (msg == kMsgCancel) {
    if (irf) irf->modalOpen = 0;
    w.shown = 0;
    return;
  }
  for (int i = 0; i < kItems && i < int(w.items.size()); ++i) {
    _cheack& c = w.items[size_t(i)];
    if (c.x <= kHidden || !c.getMessage(msg)) continue;
    c.checked = 0;
    // The menu's modal state is cleared before runItem, which may open another popup.
    if (irf) irf->modalOpen = 0;
    w.shown = 0;
    if (wnd) wnd[kWndBrushes].dirty = 1;
    runItem(i);
    return;
  }
}
