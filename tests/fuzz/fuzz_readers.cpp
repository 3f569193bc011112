#include "fuzz_readers.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../common/library_setup.h"
#include "../common/test_support.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "brush/brush.h"
#include "brush/curves.h"
#include "brush/form_packs.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "document/canvas_presets.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "files/cvd_format.h"
#include "files/image_files.h"
#include "files/psd.h"
#include "files/psd_document.h"
#include "brush/curve_records.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "library/brush_icons.h"
#include "library/brush_packages.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/user_folders.h"
#include "platform/window_placement.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"

namespace cvfuzz {

namespace fs = std::filesystem;

std::vector<std::wstring>& shownMessages() {
  static std::vector<std::wstring> m;
  return m;
}

namespace {

std::string narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out.push_back(char(c));
  return out;
}

// A private data folder for the readers of installed files (layouts,
// language and tip files), so a fuzz input never replaces the real ones.
std::string privateDataDir() { return cvtest::homeDir() + "/installed"; }

// Evaluates a curve over its whole range, as painting does.
double touchCurve(const _graphminibase& g) {
  double sum = 0;
  for (int i = -2; i <= 12; ++i) sum += g.returnXY(i / 10.0).y;
  return sum;
}

void touchBrush(const _brushsettings& s) {
  volatile double sum = touchCurve(s.hardnessCurve);
  for (const _control& c : s.ctrl)
    for (const _graphminibase& g : c.graph) sum = sum + touchCurve(g);
}

bool feedCurveRecord(const std::wstring& path) {
  FILE* f = std::fopen(narrow(path).c_str(), "rb");
  if (!f) return false;
  _graphminibase g;
  const bool ok = readGraphminibaseFromFile(&g, f);
  std::fclose(f);
  volatile double sum = touchCurve(g);
  (void)sum;
  return ok;
}

bool feedGraphFile(const std::wstring& path) {
  static _graphminibase presets[kCurvePresets];
  _graphminibase pressure;
  const bool ok = readGraphFile(path.c_str(), presets, kCurvePresets, &pressure);
  volatile double sum = touchCurve(pressure);
  for (const _graphminibase& g : presets) sum = sum + touchCurve(g);
  return ok;
}

bool feedBrushFile(const std::wstring& path) {
  _brush b;
  b.init();
  const bool ok = b.loadBrush(path.c_str()) != 0;
  touchBrush(b);
  for (const _brushsettings& p : b.presets) touchBrush(p);
  b.destructor();
  return ok;
}

bool feedDynamicsFile(const std::wstring& path) {
  _brush b;
  b.init();
  const bool ok = b.loadBrushCtrl(path.c_str()) != 0;
  touchBrush(b);
  b.destructor();
  return ok;
}

bool feedDynamicsPicture(const std::wstring& path) {
  _brush b;
  b.init();
  const bool ok = b.loadBrushPreview(path.c_str());
  b.destructor();
  return ok;
}

bool feedBrushPackage(const std::wstring& path) {
  shownMessages().clear();
  importBrushesFrom(path, 0, 0);
  return shownMessages().empty();
}

bool feedGroupIcon(const std::wstring& path) {
  shownMessages().clear();
  _groupicon g;
  g.loadData(path);
  g.destructor();
  return shownMessages().empty();
}

bool feedBrushIcon(const std::wstring& path) {
  _brprev icons;
  icons.icons.resize(1);
  icons.count = 1;
  icons.loadTexture(path, 0);
  const bool ok = icons.icons[0].texture != 0;
  icons.destructor();
  return ok;
}

bool feedTipForm(const std::wstring& path) {
  shownMessages().clear();
  _brform f;
  f.loadData(path);
  f.destructor();
  return shownMessages().empty();
}

bool feedTexture(const std::wstring& path) {
  shownMessages().clear();
  _texture t;
  t.loadData(path);
  t.destructor();
  return shownMessages().empty();
}

bool feedFormPack(const std::wstring& path) {
  if (bfp.packs.empty()) return false;
  const _pack kept = bfp.packs[0];
  const bool ok = bfp.load(path, 0);
  bfp.packs[0] = kept;
  return ok;
}

bool feedPicture(const std::wstring& path, int kind) {
  // One layer for every input: a layer's tile grid is costly to make. Id
  // 999 keeps it without a GL thumbnail.
  static _layer* layer = [] {
    auto* l = new _layer;
    l->init(64, 64, 999);
    return l;
  }();
  return loadBmpJpg(path, layer, false, kind);
}
bool feedBmp(const std::wstring& path) { return feedPicture(path, 0); }
bool feedJpg(const std::wstring& path) { return feedPicture(path, 1); }
bool feedPng(const std::wstring& path) { return feedPicture(path, 2); }

// A fresh set of documents for the next input, after one was opened.
void freshDocuments() {
  delete[] doc;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
}

bool feedCvd(const std::wstring& path) {
  cd = 1;
  const bool ok = loadCvdFormat(path) == 1;
  if (ok) freshDocuments();
  return ok;
}

bool feedPsd(const std::wstring& path) {
  cd = 1;
  shownMessages().clear();
  const bool ok = loadPsdFormat(path) == 1;
  if (ok) freshDocuments();
  return ok;
}

// The PSD library alone: the whole file, then the header and merged image
// (which a file with broken layers may still give). The file is taken when
// it reads whole.
bool feedPsdFile(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  psdlib::Psd whole;
  const bool ok = whole.loadFromMemory(b.data(), b.size()) == psdlib::kOk;
  psdlib::Psd merged;
  merged.loadOnlyImagedataFromMemory(b.data(), b.size());
  return ok;
}

// A run-length block of the native format alone: the first byte gives the
// rows (1 to 16), the second the width (1 to 64), the rest is the block.
bool feedRleBlock(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 2) return false;
  const int rows = b[0] % 16 + 1, width = b[1] % 64 + 1;
  std::vector<uint8_t> out(size_t(rows) * size_t(width));
  int64_t written = 0;
  const int stated = _cvd::unpackRle(b.data() + 2, int(b.size() - 2), out.data(), rows, width,
                                     &written);
  return stated >= 0 && written == int64_t(out.size());
}

bool feedLayout(const std::wstring&) {
  shownMessages().clear();
  unpackDefaultLayout(1);
  return shownMessages().empty();
}

bool feedOptions(const std::wstring&) {
  opt.loadOptions();
  return true;
}

bool feedWindowPlacement(const std::wstring&) {
  // The program reads the placement after its interface exists.
  static _INTERFACE iface;
  if (!irf) irf = &iface;
  hwndplace.load();
  return true;
}

bool feedCanvasPresets(const std::wstring&) { return canvpres.loadPresetsList(); }

// The first keyboard preset over a fresh table of the default chords.
bool feedKeyboardPreset(const std::wstring&) {
  static _INTERFACE iface;
  if (!irf) irf = &iface;
  irf->keybPreset = 0;
  if (!loc) {
    createDefaultLanguageFile();
    loadLoc();
  }
  keyb = _keyboard();
  keyb.init();
  const bool whole = keyb.loadKeybPreset();
  // Every chord the table holds names keys of the key table.
  for (const _hotkeyentry& e : keyb.entries)
    for (uint8_t k : e.chord.key)
      if (k >= kKeyCount && k != kNoKey) std::abort();
  return whole;
}

bool feedStabiliserPresets(const std::wstring& path) {
  _stabpresets presets;
  return presets.loadfile(path, false);
}

bool feedStabiliserSettings(const std::wstring&) {
  stabglob.load();
  return true;
}

bool feedLanguageFile(const std::wstring&) {
  shownMessages().clear();
  loadLoc();
  return shownMessages().empty();
}

bool feedTooltipFile(const std::wstring& path) {
  std::wstring text;
  if (!readUtf8File(path, text)) return false;
  tooltips.reset();
  tooltips.loadText(text);
  tooltips.reset();
  return true;
}

}  // namespace

const std::vector<_fuzzreader>& readers() {
  static const std::vector<_fuzzreader> list = {
      {"curve_record", "fuzz/curve.bin", false, false, feedCurveRecord},
      {"graph_file", "fuzz/graph.dat", false, false, feedGraphFile},
      {"brush_file", "fuzz/brush.dat", true, true, feedBrushFile},
      {"dynamics_file", "fuzz/dynamics.ctrl", true, true, feedDynamicsFile},
      {"dynamics_picture", "fuzz/preview.png", true, true, feedDynamicsPicture},
      {"brush_package", "fuzz/package.cvnbrushes", true, true, feedBrushPackage},
      {"group_icon", "fuzz/group.png", true, false, feedGroupIcon},
      {"brush_icon", "fuzz/icon.png", true, false, feedBrushIcon},
      {"tip_form", "fuzz/form.png", true, false, feedTipForm},
      {"texture", "fuzz/texture.png", true, false, feedTexture},
      {"form_pack", "fuzz/pack.dat", true, true, feedFormPack},
      {"image_png", "fuzz/picture.png", false, false, feedPng},
      {"image_bmp", "fuzz/picture.bmp", false, false, feedBmp},
      {"image_jpg", "fuzz/picture.jpg", false, false, feedJpg},
      {"cvd", "fuzz/picture.cvd", true, false, feedCvd},
      {"psd", "fuzz/picture.psd", true, false, feedPsd},
      {"psd_file", "fuzz/file.psd", false, false, feedPsdFile},
      {"rle_block", "fuzz/block.bin", false, false, feedRleBlock},
      {"layout", "../installed/Defaults/1.cvnui", false, false, feedLayout},
      {"options", "Data/opt.dat", false, false, feedOptions},
      {"window_placement", "Data/wplace.dat", false, false, feedWindowPlacement},
      {"canvas_presets", "Data/canvp.dat", false, false, feedCanvasPresets},
      {"keyboard_preset", "Data/prs1.kbd", false, false, feedKeyboardPreset},
      {"stabiliser_presets", "fuzz/presets.cvnstab", false, false, feedStabiliserPresets},
      {"stabiliser_settings", "Data/stg.dat", false, false, feedStabiliserSettings},
      {"language_file", "../installed/Local/English.txt", false, false, feedLanguageFile},
      {"tooltip_file", "fuzz/t-English.txt", false, false, feedTooltipFile},
  };
  return list;
}

const _fuzzreader* findReader(const std::string& name) {
  for (const _fuzzreader& r : readers())
    if (name == r.name) return &r;
  return nullptr;
}

void setUpProcess(const _fuzzreader& reader) {
  const std::string data = privateDataDir();
  const std::string user = cvtest::homeDir() + "/Corvendale";
  fs::create_directories(user + "/Data");
  fs::create_directories(user + "/fuzz");
  // The readers of installed files read a private copy of the parts
  // they need.
  if (std::string(reader.fileName).rfind("../installed/", 0) == 0) {
    fs::create_directories(data + "/Defaults");
    fs::create_directories(data + "/Local");
    fs::create_directories(data + "/Tooltips");
    std::ofstream(user + "/language.txt") << "English";
    std::ofstream(data + "/Tooltips/t-English.txt") << "";
    setenv("CORVENDALE_DATA", data.c_str(), 1);
  }
  GETProfilePath();
  gtemp.quietFl = 1;
  messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
    shownMessages().push_back(text ? text : L"");
    return 1;
  };
  if (!doc) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  }
  cd = 1;
  if (reader.needsLibrary) {
    cvtest::resetLists();
    cvtest::startLibrary();
  }
  createCorvendaleFolders(2);
  shownMessages().clear();
}

std::wstring writeInput(const _fuzzreader& reader, const uint8_t* bytes, size_t size) {
  const fs::path path = fs::path(cvtest::homeDir()) / "Corvendale" / reader.fileName;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(bytes, 1, size, f);
    std::fclose(f);
  }
  const std::string s = path.lexically_normal().string();
  return std::wstring(s.begin(), s.end());
}

}  // namespace cvfuzz
