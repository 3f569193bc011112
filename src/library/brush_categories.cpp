/*
 * Keeps the categories' display order and separators, and reads and writes them. A category's
 * index in groups stays fixed while its arrange value carries the order, so code that goes by
 * position looks it up with findIdByArrange. Loading takes positions as the files state them;
 * correctArrange then repairs them, and eraseSameSeparators does the same for separators, using
 * count. swapGroup saves the category files itself, but separator changes reach the disk only
 * through saveBrushGroupsSeparators.
 */
#include "library/brush_categories.h"

#include <cstdio>

#include "library/brush_icons.h"
#include "library/library_globals.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

bool writeI32(FILE* f, int32_t v) { return std::fwrite(&v, 4, 1, f) == 1; }
bool readI32(FILE* f, int32_t& v) { return std::fread(&v, 4, 1, f) == 1; }

}  // namespace

int _brgroups::findIdByArrange(int p) const {
  for (int i = 0; i < count && i < int(groups.size()); ++i)
    if (groups[size_t(i)].arrange == p) return i;
  return -1;
}

// The first pass lets valid positions stand, the lowest index winning a repeated one; the second
// gives the free positions to the remaining categories in index order. Positions 2, 2, -1 become
// 2, 0, 1.
void _brgroups::correctArrange() {
  const int n = int(groups.size());
  count = n;
  std::vector<uint8_t> taken(size_t(n), 0), placed(size_t(n), 0);
  for (int p = 0; p < n; ++p)
    for (int j = 0; j < n; ++j)
      if (!placed[size_t(j)] && groups[size_t(j)].arrange == p) {
        taken[size_t(p)] = placed[size_t(j)] = 1;
        break;
      }
  for (int p = 0; p < n; ++p) {
    if (taken[size_t(p)]) continue;
    for (int j = 0; j < n; ++j)
      if (!placed[size_t(j)]) {
        groups[size_t(j)].arrange = p;
        taken[size_t(p)] = placed[size_t(j)] = 1;
        break;
      }
  }
}

// A position equal to count is kept: it is the separator after the last category.
void _brgroups::eraseSameSeparators() {
  // Out-of-range positions go first, so the earliest valid separator of a
  // position is the one that stays.
  for (size_t k = 0; k < seps.size();)
    if (seps[k].pos < 0 || seps[k].pos > count) seps.erase(seps.begin() + long(k));
    else ++k;
  for (size_t k = 0; k < seps.size(); ++k)
    for (size_t m = k + 1; m < seps.size();)
      if (seps[m].pos == seps[k].pos) seps.erase(seps.begin() + long(m));
      else ++m;
}

void _brgroups::addCategorySeparator() {
  if (currentGroup < 0 || currentGroup >= int(groups.size())) return;
  const int p = groups[size_t(currentGroup)].arrange + 1;
  for (const _gsep& s : seps)
    if (s.pos == p) return;
  seps.push_back({p, 0, 0, 0});
}

// Takes the category out, closing the gap, then opens one at the target. Moving A to 2 in A0 B1 C2
// D3 first gives B0 C1 D2, then D3, then A2. The target has to lie in 0 to count - 1 for the
// positions to stay without gaps.
void _brgroups::swapGroup(int dragGroup, int dropGroupPos) {
  if (dragGroup < 0 || dragGroup >= int(groups.size())) return;
  const int s = groups[size_t(dragGroup)].arrange, t = dropGroupPos;
  for (_brushgroup& g : groups)
    if (g.arrange > s) --g.arrange;
  for (_brushgroup& g : groups)
    if (g.arrange >= t) ++g.arrange;
  groups[size_t(dragGroup)].arrange = t;
  saveIconsForBrushgroups();
  // Separators follow the category they stand before: in that example one at 2, before C, goes to
  // 1. Two can meet on one position, hence the clean-up at the end.
  for (_gsep& sp : seps) {
    if (s < t && sp.pos > s && sp.pos <= t) --sp.pos;
    else if (s >= t && sp.pos > t && sp.pos <= s) ++sp.pos;
  }
  eraseSameSeparators();
}

void _brgroups::remakeGroupsBtns() {
  firstGroupButton = 10;
  if (remakeButtons) remakeButtons();
}

bool _brgroups::saveIconForBrushgroup(int i) {
  if (i < 0 || i >= int(groups.size())) return false;
  const _brushgroup& g = groups[size_t(i)];
  if (!appPath(L"Brush/Settings/" + g.folder + L"/ico.dtt")) return false;
  const std::wstring path = strPath;
  // The file stores the icon's resource id and not its index, which depends on the order of
  // groupiconf.
  const int32_t iconId = g.icon >= 0 && g.icon < int(groupiconf.size())
                             ? groupiconf[size_t(g.icon)].wri : -1;
  const bool ok = saveThroughTemporary(path, [&](FILE* f) {
    // The name must report 4 bytes plus 2 per character, 10 for a three-letter name; another
    // result counts as a failed save.
    return writeI32(f, kCategoryFileVersion) && writeI32(f, iconId) && writeI32(f, g.arrange) &&
           fwriteWstringToFile(g.name, f) == 4 + 2 * g.name.size();
  });
  if (!ok) MessageBoxMy(0, L"Error save ico", L"Error", 0);
  return ok;
}

bool _brgroups::saveIconsForBrushgroups() {
  for (int i = 0; i < int(groups.size()); ++i)
    if (!saveIconForBrushgroup(i)) return false;
  return true;
}

void _brgroups::loadIconsForBrushgroups(int i, const std::wstring& folderPath) {
  if (i < 0 || i >= int(groups.size())) return;
  FILE* f = _wfopen(folderPath + L"ico.dtt", L"rb");
  if (!f) return;
  _brushgroup& g = groups[size_t(i)];
  int32_t version = 0, iconId = 0, arrange = 0;
  if (readI32(f, version) && readI32(f, iconId)) {
    for (size_t k = 0; k < groupiconf.size(); ++k)
      if (groupiconf[k].wri == iconId) {
        g.icon = int32_t(k);
        break;
      }
    if (readI32(f, arrange)) {
      g.arrange = arrange;
      // Read into a copy, so a name that cannot be read leaves the category's present name
      // untouched.
      std::wstring name = g.name;
      if (freadWstringFromFile(name, f)) g.name = name;
    }
  }
  std::fclose(f);
}

bool _brgroups::saveBrushGroupsSeparators() {
  if (!appPath(L"Data/gsep.dat")) return false;
  const bool ok = saveThroughTemporary(strPath, [&](FILE* f) {
    bool good = writeI32(f, kSeparatorFileVersion) && writeI32(f, int32_t(seps.size()));
    for (const _gsep& s : seps) good = good && writeI32(f, s.pos);
    return good;
  });
  if (!ok) MessageBoxMy(0, L"Error save separators", L"Error", 0);
  return ok;
}

void _brgroups::loadBrushGroupsSeparators() {
  if (appPath(L"Data/gsep.dat"))
    if (FILE* f = _wfopen(strPath, L"rb")) {
      int32_t version = 0, n = 0;
      std::fseek(f, 0, SEEK_END);
      const long size = std::ftell(f);
      std::fseek(f, 0, SEEK_SET);
      // A count the file cannot hold is damage: the separators stay as they were.
      if (readI32(f, version) && readI32(f, n) && n >= 0 && n <= kMaxSeparators &&
          long(n) * 4 <= size - 8) {
        // The file is 8 bytes of header and 4 per separator, so three need at least 20 bytes.
        // Testing n against kMaxSeparators first also keeps the product small.
        seps.assign(size_t(n), _gsep{});
        for (_gsep& s : seps) readI32(f, s.pos);
      }
      std::fclose(f);
    }
  // Needs count to be set already: with count still 0, separators at higher positions would be
  // dropped.
  eraseSameSeparators();
}
