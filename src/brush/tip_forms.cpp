#include "brush/tip_forms.h"

#include "brush/brush_globals.h"

int findIdbyWri(int32_t id) {
  const int n = numberOfBrforms < int(brformf.size()) ? numberOfBrforms : int(brformf.size());
  for (int i = 0; i < n; ++i)
    if (brformf[size_t(i)].id == id) return i;
  return 0;
}
