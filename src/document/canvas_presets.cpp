// Minimal until the new-document presets land (see canvas_presets.h).
#include "document/canvas_presets.h"

#include <cstdio>

#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

_canvaspresets canvpres;

namespace {

struct _builtinpreset {
  const wchar_t* name;
  int width, height, dpi;
  uint8_t separator;
};

constexpr _builtinpreset kBuiltin[] = {
    {L"1024x768 (Classic)", 1024, 768, 72, 0},    {L"1280x720 (HD)", 1280, 720, 72, 0},
    {L"1920x1080 (Full HD)", 1920, 1080, 72, 0},  {L"2000x2000 (Quad)", 2000, 2000, 72, 1},
    {L"2732x2048 (Retina)", 2732, 2048, 72, 0},   {L"3508x2480 (A4 300dpi)", 3508, 2480, 300, 0},
    {L"2500x1700", 2500, 1700, 72, 0},            {L"3000x2000", 3000, 2000, 72, 0},
    {L"1600x900", 1600, 900, 72, 1},              {L"4096x3072 (4K)", 4096, 3072, 72, 0},
    {L"3840x2160 (2x Full HD)", 3840, 2160, 72, 0}, {L"4200x1800 (21:9)", 4200, 1800, 72, 0},
    {L"5000x3000", 5000, 3000, 72, 1},
};

// More presets than any list the program writes; a larger count is damage.
constexpr int32_t kMaxPresets = 1000;
// Canvas sides the document model accepts.
constexpr float kMaxSide = 65536;

std::wstring presetsPath() { return std::wstring(profilePath) + L"Data/canvp.dat"; }

}  // namespace

_canvaspresets::_canvaspresets() {
  for (const _builtinpreset& b : kBuiltin) {
    _canvaspresetslist p;
    p.name = b.name;
    p.width = float(b.width), p.height = float(b.height);
    p.dpi = b.dpi;
    p.separator = b.separator;
    items.push_back(p);
  }
}

bool _canvaspresets::loadPresetsList() {
  FILE* f = _wfopen(presetsPath(), L"rb");
  if (!f) return false;
  int32_t version = 0, n = 0;
  bool ok = fread(&version, 4, 1, f) == 1 && fread(&n, 4, 1, f) == 1 && n >= 0 &&
            n <= kMaxPresets;
  std::vector<_canvaspresetslist> read(ok ? size_t(n) : 0);
  for (size_t i = 0; ok && i < read.size(); i++) {
    _canvaspresetslist& p = read[i];
    ok = freadWstringFromFile(p.name, f) != 0;
    ok = ok && fread(&p.height, 4, 1, f) == 1 && fread(&p.width, 4, 1, f) == 1 &&
         fread(&p.dpi, 4, 1, f) == 1 && fread(&p.unit, 4, 1, f) == 1 &&
         fread(&p.separator, 1, 1, f) == 1;
    // Sizes beyond what a canvas can hold, or not numbers at all, are damage.
    ok = ok && p.width > 0 && p.height > 0 && p.width <= kMaxSide && p.height <= kMaxSide;
  }
  int32_t def = 0;
  ok = ok && fread(&def, 4, 1, f) == 1;
  std::fclose(f);
  if (!ok) return false;
  items = std::move(read);
  defaultIndex = def;
  return true;
}

bool _canvaspresets::savePresetsList() {
  return saveThroughTemporary(presetsPath(), [this](FILE* f) {
    const int32_t version = 203, n = int32_t(items.size());
    bool ok = fwrite(&version, 4, 1, f) == 1 && fwrite(&n, 4, 1, f) == 1;
    for (const _canvaspresetslist& p : items) {
      fwriteWstringToFile(p.name, f);
      ok = ok && fwrite(&p.height, 4, 1, f) == 1 && fwrite(&p.width, 4, 1, f) == 1 &&
           fwrite(&p.dpi, 4, 1, f) == 1 && fwrite(&p.unit, 4, 1, f) == 1 &&
           fwrite(&p.separator, 1, 1, f) == 1;
    }
    ok = ok && fwrite(&defaultIndex, 4, 1, f) == 1;
    // Background white in RGB for every preset.
    for (size_t i = 0; ok && i < items.size(); i++) {
      const int32_t modes[2] = {0, 0};
      const uint8_t rgb[3] = {255, 255, 255};
      ok = fwrite(modes, 4, 2, f) == 2 && fwrite(rgb, 1, 3, f) == 3;
    }
    for (const _canvaspresetslist& p : items) fwriteWstringToFile(p.docName, f);
    // No paper texture for any preset: the document defaults.
    for (size_t i = 0; ok && i < items.size(); i++) {
      const int32_t underBlend = 3, size = 512, overBlend = 12;
      const uint8_t overOn = 0, underOn = 1, invert = 0, mirror = 0, enabled = 0;
      const float values[7] = {512, 1, 100, 100, 1, 0, 0};
      ok = fwrite(&underBlend, 4, 1, f) == 1 && fwrite(&overOn, 1, 1, f) == 1 &&
           fwrite(&underOn, 1, 1, f) == 1 && fwrite(&invert, 1, 1, f) == 1 &&
           fwrite(&mirror, 1, 1, f) == 1 && fwrite(&size, 4, 1, f) == 1 &&
           fwrite(&overBlend, 4, 1, f) == 1 && fwrite(&enabled, 1, 1, f) == 1 &&
           fwrite(values, 4, 7, f) == 7;
      fwriteWstringToFile(std::wstring(), f);
    }
    return ok;
  });
}

_canvaspresetslist _canvaspresets::getDefaultList() const {
  if (defaultIndex >= 0 && size_t(defaultIndex) < items.size()) return items[size_t(defaultIndex)];
  _canvaspresetslist p;
  p.name = L"Default";
  p.width = 1900, p.height = 600;
  return p;
}

void _canvaspresets::getDefaultWH(int& width, int& height) const {
  const _canvaspresetslist p = getDefaultList();
  width = int(p.width);
  height = int(p.height);
}
