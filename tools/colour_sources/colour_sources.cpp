// The installed colour sources, written into the assembled data folder:
//   argv[1]/collib.cvncollib  the default colour library: greys, skin and
//                             earth tones and strong colours, one folder each;
//   argv[1]/previewlayer.bmp  a neutral grey picture of the mixing pad's size;
//   argv[1]/mixer0.cvd        the blank mixing pad of RGB work, paper-coloured;
//   argv[1]/mixer1.cvd        the same pad for LAB work.
#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/cvd_format.h"
#include "library/colour_library_file.h"

namespace {

constexpr int kPadSide = 600;

struct _tone {
  const wchar_t* name;
  int r, g, b;
};

struct _group {
  const wchar_t* name;
  std::vector<_tone> tones;
};

const _group kGroups[] = {
    {L"Greys",
     {{L"White", 255, 255, 255},
      {L"Light grey", 204, 204, 204},
      {L"Grey", 128, 128, 128},
      {L"Dark grey", 64, 64, 64},
      {L"Black", 0, 0, 0}}},
    {L"Skin",
     {{L"Pale", 255, 224, 196},
      {L"Light", 241, 194, 158},
      {L"Medium", 204, 150, 110},
      {L"Tan", 170, 112, 72},
      {L"Deep", 110, 68, 44}}},
    {L"Earth",
     {{L"Yellow ochre", 204, 153, 51},
      {L"Raw sienna", 199, 97, 20},
      {L"Burnt sienna", 138, 54, 15},
      {L"Raw umber", 115, 74, 18},
      {L"Burnt umber", 74, 44, 24},
      {L"Olive", 107, 110, 50}}},
    {L"Strong",
     {{L"Red", 230, 30, 30},
      {L"Orange", 255, 140, 0},
      {L"Yellow", 255, 220, 0},
      {L"Green", 30, 170, 60},
      {L"Cyan", 0, 180, 220},
      {L"Blue", 30, 60, 210},
      {L"Violet", 130, 40, 180},
      {L"Magenta", 220, 30, 150}}},
};

std::vector<_colorlib_color> library() {
  // Built top first; the positions count down from the top.
  std::vector<_colorlib_color> v;
  for (const _group& g : kGroups) {
    _colorlib_color f;
    f.isFolder = 1;
    f.name = g.name;
    v.push_back(f);
    const int folder = int(v.size()) - 1;
    for (const _tone& t : g.tones) {
      _colorlib_color e;
      e.parent = folder;
      e.name = t.name;
      e.color[0] = float(t.r) / 255, e.color[1] = float(t.g) / 255, e.color[2] = float(t.b) / 255;
      e.color[3] = 1;
      v.push_back(e);
    }
  }
  const int n = int(v.size());
  for (int i = 0; i < n; i++) v[size_t(i)].index = i, v[size_t(i)].position = n - 1 - i;
  return v;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// A 24-bit BMP of one grey.
std::vector<uint8_t> greyBmp(int side, uint8_t grey) {
  const uint32_t row = uint32_t(side) * 3, data = row * uint32_t(side);
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  b.push_back('B'), b.push_back('M');
  u32(54 + data), u32(0), u32(54);
  u32(40), u32(uint32_t(side)), u32(uint32_t(side)), u16(1), u16(24), u32(0), u32(data), u32(2835), u32(2835),
      u32(0), u32(0);
  b.resize(b.size() + data, grey);
  return b;
}

// A blank pad: one empty layer over the paper colour (252, 219, 167), in
// RGB or as its L, a, b bytes (L 89, a 4, b 27: a and b centred on 128).
bool writePad(const std::string& path, bool lab) {
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 0;
  _DOCUMENT& d = doc[0];
  // Without a GL context: the layer is made here, not by init (which would
  // build its thumbnail texture).
  d.init(kPadSide, kPadSide, 0);
  d.layers[0].arrange = 0;
  d.layers[0].init(kPadSide, kPadSide, 0);
  d.layersCount = 1;
  d.colorMode = lab ? 2 : 0;
  d.bgMode = 2;
  d.bgColor = lab ? _rgba{227, 132, 155, 255} : _rgba{252, 219, 167, 255};
  const bool ok = saveCvdFormat(std::wstring(path.begin(), path.end()));
  delete[] doc;
  doc = nullptr;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <Defaults folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = writeBytes(dir + "/collib.cvncollib", writeCollibBytes(library())) &&
                  writeBytes(dir + "/previewlayer.bmp", greyBmp(kPadSide, 128)) &&
                  writePad(dir + "/mixer0.cvd", false) && writePad(dir + "/mixer1.cvd", true);
  if (!ok) std::fprintf(stderr, "colour sources: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
