// The four lookup tables: allocation, the slice-by-slice build, the cache
// file and the per-frame tick.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>

#include "colourcorrection/fraw.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

// The pixel function reads the tables at scattered places, so they sit on
// 2 MiB pages where the system allows it: far fewer address-translation
// misses per pixel.
constexpr size_t kHugePage = size_t(2) << 20;

uint8_t* allocateOnHugePages(size_t bytes) {
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p) madvise(p, rounded, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}

}  // namespace

_tableallocator colourTableAllocator = &allocateOnHugePages;

bool _fraw::prepareTables() {
  createHueColors(hueColors);
  if (rgbToHcl && hslToRgb && rgbToHsb && hsbToRgb) return true;
  releaseTables();
  rgbToHcl = colourTableAllocator(kColourTableBytes);
  hslToRgb = colourTableAllocator(kColourTableBytes);
  rgbToHsb = colourTableAllocator(kColourTableBytes);
  hsbToRgb = colourTableAllocator(kColourTableBytes);
  if (!rgbToHcl || !hslToRgb || !rgbToHsb || !hsbToRgb) {
    releaseTables();
    return false;
  }
  tablesDone = 0;
  return true;
}

void _fraw::releaseTables() {
  std::free(rgbToHcl);
  std::free(hslToRgb);
  std::free(rgbToHsb);
  std::free(hsbToRgb);
  rgbToHcl = hslToRgb = rgbToHsb = hsbToRgb = nullptr;
  tablesDone = 0;
}

bool _fraw::isGradientEditTool(int tool) {
  return tool == kToolGradientStopDrag || tool == kToolGradientColourStop ||
         tool == kToolGradientAddStop || tool == kToolGradientPickColour;
}

void _fraw::buildTableSlice(int a) {
  // Forward tables: the colours (a, g, b).
  for (int g = 0; g < 256; ++g) {
    for (int b = 0; b < 256; ++b) {
      uint8_t* hcl = rgbToHcl + colourTableEntry(a, g, b);
      R_G_B_255_2_H_S_L255(a, g, b, hcl);
      uint8_t* hsb = rgbToHsb + colourTableEntry(a, g, b);
      int s, v;
      R_G_B_255_2_S_B255(a, g, b, s, v);
      hsb[0] = hcl[0];
      hsb[1] = uint8_t(s);
      hsb[2] = uint8_t(v);
    }
  }
  // Back tables: hue byte a with every chroma or saturation and luma or
  // brightness.
  int deg = a * 360 / 255;
  if (deg >= 360) deg -= 360;
  for (int s = 0; s < 256; ++s) {
    for (int l = 0; l < 256; ++l) {
      H_S_L_255_2_R_G_B255(hueColors + a * 3, s, l, hslToRgb + colourTableEntry(a, s, l));
      H_S_B_255_2_R_G_B255(deg, s, l, hsbToRgb + colourTableEntry(a, s, l));
    }
  }
}

std::wstring _fraw::tablesFilePath() { return std::wstring(profilePath) + L"Data/rgbtables.dat"; }

bool _fraw::loadTablesFile(const std::wstring& path) {
  if (!rgbToHcl) return false;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) == long(kColourTablesFileBytes) &&
            std::fseek(f, 0, SEEK_SET) == 0;
  int32_t version = 0;
  ok = ok && std::fread(&version, 4, 1, f) == 1 && version == kColourTablesVersion;
  uint8_t* const blocks[4] = {hslToRgb, rgbToHcl, hsbToRgb, rgbToHsb};
  for (uint8_t* block : blocks) ok = ok && std::fread(block, 1, kColourTableBytes, f) == kColourTableBytes;
  // Nothing may follow the four blocks.
  ok = ok && std::fgetc(f) == EOF;
  std::fclose(f);
  return ok;
}

bool _fraw::saveTablesFile(const std::wstring& path) const {
  if (!rgbToHcl) return false;
  const uint8_t* const blocks[4] = {hslToRgb, rgbToHcl, hsbToRgb, rgbToHsb};
  return saveThroughTemporary(path, [&](FILE* f) {
    const int32_t version = kColourTablesVersion;
    if (std::fwrite(&version, 4, 1, f) != 1) return false;
    for (const uint8_t* block : blocks)
      if (std::fwrite(block, 1, kColourTableBytes, f) != kColourTableBytes) return false;
    return true;
  });
}

bool _fraw::createTables() {
  if (!running || !rgbToHcl) return false;
  if (tablesDone >= kTableSlices) {
    if (!recalc) return false;
    recalc = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return true;
  }
  if (!tablesFileTried) {
    tablesFileTried = true;
    if (tablesDone == 0 && loadTablesFile(tablesFilePath())) {
      tablesDone = kTableSlices;
      return false;
    }
  }
  buildTableSlice(tablesDone);
  ++tablesDone;
  // A cache that cannot be written costs only the next run's build.
  if (tablesDone == kTableSlices) saveTablesFile(tablesFilePath());
  return false;
}
