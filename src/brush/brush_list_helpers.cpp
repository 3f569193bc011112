#include "brush/brush_list_helpers.h"

#include <algorithm>
#include <vector>

#include "brush/brush_globals.h"

void correctBrushesArrange() {
  const int n = std::min(numberOfBrushes, int(brushf.size()));
  int groups = 0;
  for (int i = 0; i < n; ++i) groups = std::max(groups, brushf[size_t(i)].group + 1);
  for (int g = 0; g < groups; ++g) {
    std::vector<int> members;
    for (int i = 0; i < n; ++i)
      if (brushf[size_t(i)].group == g) members.push_back(i);
    const int k = int(members.size());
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
