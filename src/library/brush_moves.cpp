// Moving brush-list items by drag and drop: one item, a folder with its
// members, or the multi-selection, inside the shown category or into
// another one, with the items' files following them on disk.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/double_brush.h"
#include "foundation/strings.h"
#include "library/background_loader.h"
#include "library/brush_categories.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

std::wstring settingsRoot() { return appPath(L"Brush/Settings/") ? std::wstring(strPath) : L""; }

std::wstring groupFolder(int g) {
  return g >= 0 && g < int(brgroups.groups.size()) ? brgroups.groups[size_t(g)].folder : L"";
}

void soft(int i) { brtool.saveSingleBrushSoft(i); }

// Every entry of group g at position p or later (except `except`) moves by
// amount and is soft-saved.
void shiftFrom(int g, int p, int amount, int except = -1) {
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    if (i == except || b.group != g || b.arrange < p) continue;
    b.arrange += amount;
    soft(i);
  }
}

// The item's .dat-only save under its new category, its pending state kept.
void saveDatOnly(int i) {
  _brush& b = brushf[size_t(i)];
  const uint8_t kept = b.savePending;
  b.savePending = 1;
  brtool.datOnly = 1;
  saveSingleBrush(i);
  brtool.datOnly = 0;
  b.savePending = kept;
}

}  // namespace

bool moveFilesChecked(const std::vector<std::pair<std::wstring, std::wstring>>& moves) {
  // Holds only the targets written by this call, so a failed copy can undo them. Sources are
  // deleted in a second pass, which starts once every copy has succeeded.
  std::vector<std::wstring> made;
  for (const auto& [from, to] : moves) {
    // A missing source is no failure, so callers may list optional files without checking for
    // them.
    if (!FileExistsWchar(from)) continue;
    if (!myCopyFile(from, to)) {
      for (const std::wstring& m : made) myDeleteFile(m);
      return false;
    }
    made.push_back(to);
  }
  for (const auto& [from, to] : moves)
    if (FileExistsWchar(from)) myDeleteFile(from);
  return true;
}

bool _brushtool::moveItemFiles(int i, int g) {
  if (!validEntry(i)) return false;
  const _loaderpause paused;  // the loader reads the paths changed here
  _brush& b = brushf[size_t(i)];
  const std::wstring root = settingsRoot();
  if (root.empty()) return false;
  const std::wstring oldRel = b.relPath;
  const std::wstring folder = groupFolder(g);
  myCreateFolder(root + folder);
  const std::wstring newRel = folder + L"/" + freeRandomName(root + folder + L"/");
  const bool plain = !b.isFolder && !b.isSeparator;
  std::vector<std::pair<std::wstring, std::wstring>> moves;
  moves.push_back({root + oldRel + L".dat", root + newRel + L".dat"});
  if (plain) {
    for (const wchar_t* ext : {L".cdat", L".pdat", L".idat"})
      moves.push_back({root + oldRel + ext, root + newRel + ext});
    myCreateFolder(root + folder + L"/Default");
    // The factory copy lies in a Default folder beside the item: for "Ink/a" it is
    // "Ink/Default/a". It takes the item's new name, which keeps the two matched.
    const std::wstring oldCopy = root + deleteFilenameFromPath(oldRel) + L"Default/" + getFilenameFromPath(oldRel);
    const std::wstring newCopy = root + folder + L"/Default/" + getFilenameFromPath(newRel);
    if (FileExistsWchar(oldCopy + L".dat"))
      for (const wchar_t* ext : {L".dat", L".cdat"}) moves.push_back({oldCopy + ext, newCopy + ext});
  }
  // The link must hold from both sides: the partner's files go along only when its mainBrush names
  // this item.
  const bool paired = validEntry(b.partner) && brushf[size_t(b.partner)].mainBrush == i;
  if (paired)
    for (auto& m : dblb.partnerFileMoves(oldRel, newRel)) moves.push_back(m);
  if (!moveFilesChecked(moves)) return false;
  b.relPath = newRel;
  b.fullPath = root + newRel;
  b.getWri();
  if (paired) {
    _brush& p = brushf[size_t(b.partner)];
    p.resId = p.uniqueId = b.resId + 1;
    p.fullPath = root + folder + L"/Dbl/" + getFilenameFromPath(newRel);
    p.savePending = 1;
  }
  return true;
}

void swapBrush(int from, int to, int source, int folder) {
  const int d = brtool.dragItem;
  // Dragging a member moves the whole bundle. Dragging anything else empties the selection and
  // moves that item, with its members if it is a folder.
  if (!brtool.brbundle.empty() && brtool.brbundle_isBrushInBundle(d)) {
    brtool.brbundle_swap(from, to, source, folder);
    return;
  }
  brtool.brbundle.clear();
  if (!validEntry(d)) return;
  if (brushf[size_t(d)].isFolder) {
    brtool.swapBrsuhFolder(from, to, source);
    return;
  }
  _brush& b = brushf[size_t(d)];
  const int target = currentGroup;
  if (source == target) {
    if (from == to) {
      if (b.folder != folder) {
        b.folder = folder;
        soft(d);
      }
      return;
    }
    if (from < to) {
      // Moving 2 to 5 sends 3, 4 and 5 to 2, 3 and 4. Ascending order matters: otherwise 5 would
      // become 4 before 4 is looked up, and two entries would share that position.
      for (int p = from + 1; p <= to; ++p)
        if (const int i = findBrushByArrange(p, source); i != kNoBrush && i != d) {
          --brushf[size_t(i)].arrange;
          soft(i);
        }
    } else {
      for (int p = from - 1; p >= to; --p)
        if (const int i = findBrushByArrange(p, source); i != kNoBrush && i != d) {
          ++brushf[size_t(i)].arrange;
          soft(i);
        }
    }
    b.arrange = to;
    b.folder = folder;
    soft(d);
    return;
  }
  // Both shifts run while the item still belongs to the source category, so the target's shift
  // leaves it out. The first also shifts the item itself, but its position is overwritten by `to`
  // below.
  shiftFrom(source, from, -1);
  shiftFrom(target, to, 1);
  brtool.moveItemFiles(d, target);
  b.savePending = 1;
  b.group = target;
  b.arrange = to;
  b.folder = folder;
  saveBrushes();
}

void _brushtool::brbundle_swap(int from, int to, int source, int folder) {
  const int target = currentGroup;
  const int n = int(brbundle.size());
  std::vector<uint8_t> marked(size_t(numberOfBrushes), 0);
  std::vector<int> memberArrange;
  for (int32_t m : brbundle)
    if (validEntry(m)) memberArrange.push_back(brushf[size_t(m)].arrange);
  bool met = false;
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    if (b.group != source) continue;
    const int q = b.arrange;
    if (brbundle_isBrushInBundle(i) && q != to) continue;
    const int m = int(std::count_if(memberArrange.begin(), memberArrange.end(), [q](int a) { return a < q; }));
    // Turns `to` into a position in the list without the members. With members at 1 and 2 dragged
    // from 1 to 4, m is 2 and `to` becomes 4 - 2 + 1 = 3, just behind the entry dropped on. `met`
    // keeps the changed value from matching again.
    if (!met && q == to) {
      met = true;
      if (source == target) to = from < to ? to - m + 1 : to - m;
    }
    b.arrange = q - m;
    marked[size_t(i)] = 1;
  }
  // Opens n places at `to`. In the same example the entry once at 5 has closed up to 3 and now
  // returns to 5, leaving 3 and 4 to the members.
  for (int i = 0; i < numberOfBrushes; ++i) {
    _brush& b = brushf[size_t(i)];
    if (b.group != target || brbundle_isBrushInBundle(i) || b.arrange < to) continue;
    b.arrange += n;
    marked[size_t(i)] = 1;
  }
  // Without a folder in the bundle every member enters the drop folder. With one, the drop folder
  // is ignored: members keep a link to a folder that moves along, and the rest end up outside any
  // folder.
  const bool folders = brbundle_containFolder();
  for (int k = 0; k < n; ++k) {
    const int m = brbundle[size_t(k)];
    if (!validEntry(m)) continue;
    _brush& b = brushf[size_t(m)];
    b.arrange = to + k;
    if (!folders)
      b.folder = folder;
    else if (!(brbundle_isBrushInBundle(b.folder) && validEntry(b.folder) && brushf[size_t(b.folder)].isFolder))
      b.folder = -1;
    marked[size_t(m)] = 1;
  }
  for (int i = 0; i < numberOfBrushes; ++i)
    if (marked[size_t(i)]) soft(i);
  if (source == target) return;
  for (int32_t m : brbundle) {
    if (!validEntry(m)) continue;
    moveItemFiles(m, target);
    brushf[size_t(m)].group = target;
    saveDatOnly(m);
  }
  saveBrushes();
}

void _brushtool::swapBrsuhFolder(int from, int to, int source) {
  const int f = dragItem;
  if (!validEntry(f)) return;
  const int target = currentGroup;
  std::vector<int> block;
  const int count = howMuchBrushesInGroup(source);
  // Walking by position collects the folder and its members in their shown order, which the
  // renumbering below keeps.
  for (int p = 0; p < count; ++p) {
    const int i = findBrushByArrange(p, source);
    if (i != kNoBrush && (i == f || brushf[size_t(i)].folder == f)) block.push_back(i);
  }
  const int s = int(block.size());
  if (source == target) {
    if (from == to) return;
    if (to < from) {
      // Runs downwards so that a shifted entry is not met again. With s = 3, going from 6 to 2
      // sends 5, 4, 3 and 2 to 8, 7, 6 and 5, and the block takes 2 to 4.
      for (int p = from - 1; p >= to; --p)
        if (const int i = findBrushByArrange(p, source); i != kNoBrush) {
          brushf[size_t(i)].arrange += s;
          soft(i);
        }
      for (int j = 0; j < s; ++j) {
        brushf[size_t(block[size_t(j)])].arrange = to + j;
        soft(block[size_t(j)]);
      }
    } else {
      // Here `to` is the block's last place: from 1 to 6 with s = 3, the entries at 4, 5 and 6 go
      // to 1, 2 and 3, and the block starts at 6 - 3 + 1 = 4.
      for (int p = from + s; p <= to; ++p)
        if (const int i = findBrushByArrange(p, source); i != kNoBrush) {
          brushf[size_t(i)].arrange -= s;
          soft(i);
        }
      for (int j = 0; j < s; ++j) {
        brushf[size_t(block[size_t(j)])].arrange = to - s + 1 + j;
        soft(block[size_t(j)]);
      }
    }
    return;
  }
  // Closes the gap the block leaves: with from at 2 and s = 3, the entry at 5 goes to 2.
  for (int p = from + s; p < count; ++p)
    if (const int i = findBrushByArrange(p, source); i != kNoBrush) {
      brushf[size_t(i)].arrange -= s;
      soft(i);
    }
  shiftFrom(target, to, s);
  for (int j = 0; j < s; ++j) {
    // Folder links name list indices, not positions or paths, so the members stay linked to their
    // folder in the new category.
    const int i = block[size_t(j)];
    moveItemFiles(i, target);
    brushf[size_t(i)].group = target;
    brushf[size_t(i)].arrange = to + j;
    saveDatOnly(i);
  }
  saveBrushes();
}
