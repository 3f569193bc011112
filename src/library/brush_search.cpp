// Services on brushes as a whole: the search of the Brushes panel, the
// step-by-step reset to (or save as) factory copies and the colour-label
// test. The undo copy of a reset and the settings clipboard are in
// brush_settings_clipboard.cpp.
#include <algorithm>
#include <string>
#include <vector>

#include "brush/brush_globals.h"
#include "foundation/strings.h"
#include "library/brush_categories.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/message_boxes.h"

namespace {

// Searches the brush list, runs a reset over many brushes one step per call, and tests for changed
// label colours. A search walks categories and brushes in arranged order and leaves brushf indices
// in found. A reset run lives in resetMode and resetStep, where -1 means no run:
// resetAllBrushesToDefault starts it, calcResetAllBrushes handles one entry per call, and
// endResetRun closes it. The capture hook is switched on at the start and off at the end.
bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

std::vector<std::wstring> searchWords(const std::wstring& text) {
  // Starts with one empty word so that back() is valid from the first character.
  std::vector<std::wstring> words(1);
  for (wchar_t c : text)
    if (c == L' ')
      words.emplace_back();
    else
      words.back() += c;
  return words;
}

bool nameHasAll(const std::wstring& name, const std::vector<std::wstring>& words) {
  // The words may occur in any order: "ink soft" matches "soft round ink".
  for (const std::wstring& w : words)
    if (!isWstringContainSubstr(name, w)) return false;
  return true;
}

bool sameColour(const _rgbaf& a, const _rgbaf& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void _brushtool::findBrushes() {
  if (!searchOn) return;
  found.clear();
  if (searchText.empty()) return;
  const std::vector<std::wstring> words = searchWords(searchText);
  for (int p = 0; p < brgroups.count; ++p) {
    const int g = brgroups.findIdByArrange(p);
    if (g < 0) continue;
    const int k = howMuchBrushesInGroup(g);
    for (int a = 0; a < k; ++a) {
      const int i = findBrushByArrange(a, g);
      if (i == kNoBrush) continue;
      const _brush& b = brushf[size_t(i)];
      bool take = false;
      switch (searchMode) {
        case 0: take = !b.isFolder && !b.isSeparator && nameHasAll(b.name, words); break;
        case 1: take = !b.hotkey.empty(); break;
        case 2:
          // Takes matching folders and the entries inside them. An entry qualifies once its
          // folder's index is in found, so the folder has to come earlier in the walk.
          take = (b.isFolder && nameHasAll(b.name, words)) ||
                 (b.folder != -1 && std::find(found.begin(), found.end(), b.folder) != found.end());
          break;
        case 3: take = !b.presets.empty(); break;
        default: break;
      }
      if (take) found.push_back(i);
    }
  }
}

int _brushtool::resetStepCount() const {
  switch (resetMode) {
    case 0: return numberOfBrushes;
    case 1: return howMuchBrushesInGroup(currentGroup);
    case 2: return int(brbundle.size());
    default: return 1;
  }
}

void _brushtool::resetAllBrushesToDefault(int mode) {
  if (MessageBoxMy(0, L"Are you sure?", L"Corvendale", 1) != 1) return;
  resetMode = mode;
  resetStep = 0;
  if (captureHook) captureHook(true);
}

void _brushtool::endResetRun() {
  // Makes a second call harmless: Esc after the run has finished does not release the capture
  // again.
  if (resetStep == -1) return;
  resetStep = -1;
  if (captureHook) captureHook(false);
}

void _brushtool::calcResetAllBrushes() {
  if (resetStep == -1) return;
  const int m0 = currentBrush;
  int target = currentBrush;
  switch (resetMode) {
    case 0:
      // Free slots and partners have no category and no factory copy.
      target = validEntry(resetStep) && brushf[size_t(resetStep)].group >= 0 ? resetStep : kNoBrush;
      break;
    case 1: target = findBrushByArrange(resetStep, currentGroup); break;
    case 2: target = resetStep < int(brbundle.size()) ? brbundle[size_t(resetStep)] : kNoBrush; break;
    default: break;
  }
  // Moving the current brush may change the multiple selection, yet mode 2 indexes brbundle by
  // step and takes its size as the step count. It is therefore restored after each entry.
  const std::vector<int32_t> kept = brbundle;
  if (validEntry(target)) {
    pointCurrentBrushAt(target);
    if (resetAllAction == 33) {
      brush->SaveDefaultBrush();
    } else {
      brush->loadDefaultBrush();
      brush->curPreset = -1;
    }
    selectCurrentBrush(m0);
    brbundle = kept;
  }
  // Advances even when the entry was skipped, otherwise the run would stay on it. With 3 entries,
  // steps 0, 1 and 2 do the work and reaching 3 ends the run.
  ++resetStep;
  if (resetStep >= resetStepCount()) endResetRun();
}

void _brushtool::resetAllBr_onEsc() { endResetRun(); }

bool _brushtool::someBrushNotDefaultColor() const {
  const _rgbaf grey{180, 180, 180, 255};
  // validEntry screens out unset indices such as -1, so the selections can be passed in unchecked.
  auto marked = [&](int i) { return validEntry(i) && !sameColour(brushf[size_t(i)].labelColor, grey); };
  if (marked(currentBrush) || marked(selFolder) || marked(selSeparator)) return true;
  for (int32_t m : brbundle)
    if (marked(m)) return true;
  return false;
}
