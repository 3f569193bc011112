// Resetting a brush to its factory copy in its category's "Default/" folder.
#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "foundation/strings.h"
#include "library/brush_categories.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

void _brush::loadDefaultBrush() {
  if (mainBrush != -1 || isFolder || isSeparator) return;
  const int keptArrange = arrange, keptGroup = group;
  const _definekeybase keptKey = hotkey;
  if (group >= 0 && group < int(brgroups.groups.size()) && appPath(L"Brush/Settings/")) {
    const std::wstring stem = std::wstring(strPath) + brgroups.groups[size_t(group)].folder + L"/Default/" +
                              getFilenameFromPath(relPath);
    // The copy's own sections are skipped: the brush keeps its presets,
    // current preset and folder links. A damaged copy changes nothing.
    brtool.skipSections = 1;
    loadBrush((stem + L".dat").c_str());
    brtool.skipSections = 0;
    loadBrushCtrl((stem + L".cdat").c_str());
  }
  arrange = keptArrange;
  group = keptGroup;
  hotkey = keptKey;
  _brush* const keptBrush = brush;
  brush = this;
  makeCircleFade();
  if (isBristle) genVors();
  const long i = this - brushf.data();
  if (i >= 0 && i < long(brushf.size())) dblb.loadDefaultDoubleBrush(int(i));
  makeBrushPreview();
  brush = keptBrush;
  savePending = 1;
}
