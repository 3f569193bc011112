/*
 * Keeps the recent-brush list free of duplicates, newest first and limited in length; entries are
 * indices into brushf, so they are checked against it.
 */
#include "brush/recent_brushes.h"

#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"

namespace {
constexpr size_t kRecentBrushes = 30;
}

int32_t recentBrushesFitting = 0;

void addRecentBrush(int brush, int fitting) {
  // A brush already in front needs no change, which is the usual case when stroke follows stroke.
  if (!recbru.empty() && fitting > 0 && recbru.front() == brush) return;
  // The whole strip is searched, so a brush never shows twice.
  const auto old = std::find(recbru.begin(), recbru.end(), brush);
  if (old != recbru.end()) recbru.erase(old);
  recbru.insert(recbru.begin(), brush);
  if (recbru.size() > kRecentBrushes) recbru.resize(kRecentBrushes);
}

void pruneRecentBrushes() {
  const int count = std::min(numberOfBrushes, int(brushf.size()));
  // The index test must come first, as it guards the lookup in brushf.
  std::erase_if(recbru, [count](int32_t b) {
    return b < 0 || b >= count || brushf[size_t(b)].group == -1;
  });
}

void addCurrentRecentBrush() {
  // currentBrush may be out of range, so it is checked before it is used as an index.
  if (currentBrush < 0 || currentBrush >= std::min(numberOfBrushes, int(brushf.size()))) return;
  if (brushf[size_t(currentBrush)].mainBrush != -1) return;
  addRecentBrush(currentBrush, recentBrushesFitting);
}
