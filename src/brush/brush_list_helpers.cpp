/*
 * Adds brushes to the shared list `brushf`, keeps positions within a category gapless and picks
 * the eraser. An insertion first moves the later entries of the category down, then takes the
 * freed position in `arrange`. createNewBrush1 places and names the entry and points `brush` at
 * it, so createNewBrush2, which works on `brush`, has to run after it. Entries with group -1 are
 * free and get reused.
 */
#include "brush/brush_list_helpers.h"

#include <algorithm>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/main_colour.h"
#include "foundation/foundation_globals.h"
#include "foundation/strings.h"
#include "library/background_loader.h"
#include "library/brush_categories.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/redraw.h"

int32_t cureraser = -1;
std::vector<int32_t> recbru;

namespace {

bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

// Moves every other entry of group g at position p or later one down and
// writes their ".dat".
void openGapAt(int g, int p, int except) {
  // With p 3, entries at 3 and 4 go to 4 and 5, leaving 3 free. The new entry is excepted because
  // it already carries group g but has no position of its own yet.
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    if (i == except || b.group != g || b.arrange < p) continue;
    ++b.arrange;
    brtool.saveSingleBrushSoft(i);
  }
}

std::wstring groupFolder(int g) {
  return g >= 0 && g < int(brgroups.groups.size()) ? brgroups.groups[size_t(g)].folder : L"";
}

}  // namespace

std::wstring freeRandomName(const std::wstring& folder) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::wstring n = createRandomName(L"");
    if (!FileExistsWchar(folder + n + L".dat")) return n;
  }
  return createRandomName(L"");
}

int createNewBrush1(bool grouping) {
  // Held until return, because the resize below can move the brushes in memory and the background
  // loader must not run into that.
  const _loaderpause paused;
  const int o = validEntry(currentBrush) ? currentBrush : -1;
  int n = -1;
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i)
    if (brushf[size_t(i)].group == -1) {
      n = i;
      break;
    }
  if (n == -1) {
    brushf.resize(size_t(numberOfBrushes) + 1);
    n = numberOfBrushes++;
    brushf[size_t(n)].resId = n;
  }
  // Copied by value: the current entry may itself be the free one being reused, and init() would
  // then wipe the source.
  const _brush source = o >= 0 ? brushf[size_t(o)] : _brush{};
  const int og = source.group, of = source.folder, oa = source.arrange;
  currentBrush = n;
  brush = &brushf[size_t(n)];
  _brush& b = brushf[size_t(n)];
  if (!b.previewTexture && !b.iconTexture) b.initTextures();
  b.init();
  b.resId = n;
  if (o >= 0) _brushtool::copyBrush(const_cast<_brush*>(&source), &b);
  b.isFolder = b.isSeparator = 0;
  // The new brush must not share the source's double-brush partner.
  b.mainBrush = b.partner = -1;
  b.group = currentGroup;
  const int open = brtool.selFolder;
  auto slotOf = [](int i) { return validEntry(i) ? brushf[size_t(i)].arrange : 0; };
  if (b.group == og && grouping) {
    b.folder = -1;
    int d;
    if (of == -1 && open == -1) {
      d = oa + 1;
    } else {
      const int f = of != -1 ? of : open;
      // Behind the folder's last member: a folder at 4 with 3 brushes gives 8.
      d = slotOf(f) + brtool.howMuchBrushesInFolder(f) + 1;
    }
    if (!brtool.brbundle.empty()) {
      // A multi-selection puts the folder at its lowest member position: members at 3, 5 and 9
      // give 3, and the gap then moves them to 4, 6 and 10.
      d = kArrangeScanLow;
      for (int32_t m : brtool.brbundle)
        if (validEntry(m)) d = std::min(d, brushf[size_t(m)].arrange);
      for (int32_t m : brtool.brbundle)
        if (validEntry(m)) brushf[size_t(m)].folder = n;
    }
    openGapAt(b.group, d, n);
    b.arrange = d;
  } else if (b.group == og) {
    // A selected folder wins over the current brush's own place, and the new brush goes right
    // behind the folder entry. With none selected, or the same one, it follows the current brush.
    int after;
    if (of == -1 && open == -1) {
      b.folder = -1, after = o;
    } else if (of == -1) {
      b.folder = open, after = open;
    } else if (of == open || open == -1) {
      b.folder = of, after = o;
    } else {
      b.folder = open, after = open;
    }
    const int e = slotOf(after) + 1;
    openGapAt(b.group, e, n);
    b.arrange = e;
  } else if (validEntry(open) && brushf[size_t(open)].isFolder && brushf[size_t(open)].folderOpen &&
             brushf[size_t(open)].group == b.group) {
    b.folder = open;
    const int e = brushf[size_t(open)].arrange + 1;
    openGapAt(b.group, e, n);
    b.arrange = e;
  } else {
    b.folder = -1;
    // The new entry already has this group and is counted: four older ones make 5, so it goes to
    // 4.
    b.arrange = howMuchBrushesInGroup(b.group) - 1;
  }
  const std::wstring folder = groupFolder(b.group);
  const std::wstring root = appPath(L"Brush/Settings/") ? std::wstring(strPath) + folder + L"/" : L"";
  b.relPath = folder + L"/" + freeRandomName(root);
  b.fullPath = root + getFilenameFromPath(b.relPath);
  b.getWri();
  b.uniqueId = b.resId;
  if (grouping)
    for (int32_t m : brtool.brbundle) brtool.saveSingleBrushSoft(m);
  return n;
}

void createNewBrush2() {
  if (!brush) return;
  brush->makeCircleFade();
  brush->savePending = 1;
  if (brush->isBristle)
    brush->genVors();
  else
    setBrushColor(maincolor.r, maincolor.g, maincolor.b);
  if (brush->textureOn) scaleTexture(int(brush->textureScale.val), brush->textureIndex);
  // Comes last, since the preview stroke needs the falloff, colour and texture set up above.
  brush->makeBrushPreview();
}

void correctBrushesArrange() {
  const int n = std::min(numberOfBrushes, int(brushf.size()));
  int groups = 0;
  for (int i = 0; i < n; ++i) groups = std::max(groups, brushf[size_t(i)].group + 1);
  for (int g = 0; g < groups; ++g) {
    std::vector<int> members;
    for (int i = 0; i < n; ++i)
      if (brushf[size_t(i)].group == g) members.push_back(i);
    const int k = int(members.size());
    // Positions 0, 2, 2, 7 show the repair: the first two entries keep 0 and 2, while the
    // duplicate and the out-of-range one take the free 1 and 3 in list order, giving 0, 2, 1, 3.
    std::vector<uint8_t> taken(size_t(k), 0), claimed(size_t(k), 0);
    for (int m = 0; m < k; ++m) {
      const int a = brushf[size_t(members[size_t(m)])].arrange;
      if (a >= 0 && a < k && !taken[size_t(a)]) taken[size_t(a)] = claimed[size_t(m)] = 1;
    }
    int next = 0;
    for (int j = 0; j < k; ++j) {
      if (taken[size_t(j)]) continue;
      while (next < k && claimed[size_t(next)]) ++next;
      if (next == k) break;
      brushf[size_t(members[size_t(next)])].arrange = j;
      claimed[size_t(next)] = 1;
    }
  }
}

void findEraserBrush() {
  const int count = std::min(numberOfBrushes, int(brushf.size()));
  if (cureraser > 0 && (cureraser >= count || brushf[size_t(cureraser)].group == -1)) cureraser = -1;
  for (int32_t r : recbru)
    if (r >= 0 && r < count && brushf[size_t(r)].eraser && brushf[size_t(r)].group >= 0) {
      cureraser = r;
      return;
    }
  // A recently used eraser has replaced the remembered one by now; the searches below run only
  // when neither exists.
  if (cureraser >= 0) return;
  auto first = [count](auto test) {
    for (int i = 0; i < count; ++i)
      if (brushf[size_t(i)].group >= 0 && test(brushf[size_t(i)])) return i;
    return -1;
  };
  int found = first([](const _brush& b) { return isWstringContainSubstr(b.name, L"Eraser sharp"); });
  if (found == -1)
    found = first([](const _brush& b) {
      return b.eraser && b.group < int(brgroups.groups.size()) && brgroups.groups[size_t(b.group)].arrange == 1;
    });
  if (found == -1) found = first([](const _brush& b) { return b.eraser != 0; });
  // The last entry stands in when no eraser is found; an empty list gives -1.
  cureraser = found != -1 ? found : count - 1;
}

void changeBrushToEraser() {
  for (int id : {kWndTools, kWndBrushes, kWndUp}) markWndDirty(id);
  findEraserBrush();
  if (cureraser < 0) return;
  selectCurrentBrush(cureraser);
  if (brush) brush->eraser = 1;
}
