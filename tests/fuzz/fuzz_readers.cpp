/*
 * Hands fuzz inputs to the program's file readers, through a table that pairs a reader's name with
 * the place its input is written to and the function that reads it. setUpProcess() runs once;
 * then, for each input, writeInput() stores the bytes and the path it returns goes to the reader's
 * feed function, whose result says whether the file was taken. Some feed functions ignore that
 * path, because the code they call finds the file by itself. Messages the program would show are
 * collected in shownMessages(), and several feed functions clear that list before reading and
 * treat any entry as a refusal. Many of the objects read into are globals that outlive one input,
 * so a feed function that changes them has to restore or rebuild what the next input relies on.
 */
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
#include "aids/ruler_states.h"
#include "app/abr_import.h"
#include "app/fast_export_slots.h"
#include "app/recording_hooks.h"
#include "app/window_kinds.h"
#include "app/workspace_files.h"
#include "ui/wnd.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "colourcorrection/colour_mask.h"
#include "colourcorrection/fraw.h"
#include "colourcorrection/fraw_files.h"
#include "dialogs/keyboard/shortcuts_dialog.h"
#include "document/anim_frames.h"
#include "document/usage_stats.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "files/recent_files.h"
#include "files/timelapse.h"
#include "library/abr_file.h"
#include "library/arrangement_lists.h"
#include "library/ase_swatches.h"
#include "library/brush_categories.h"
#include "library/colour_library_file.h"
#include "library/gradient_packages.h"
#include "panels/colour_library.h"
#include "platform/version_check.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/slider.h"

namespace cvfuzz {

namespace fs = std::filesystem;

// A function-local static is built on first use, so the list is there whenever the message hook
// from setUpProcess() first adds to it.
std::vector<std::wstring>& shownMessages() {
  static std::vector<std::wstring> m;
  return m;
}

namespace {

// Undoes the widening in writeInput(), which turns each byte of the path into one wchar_t. It
// keeps one byte per character, so it suits those paths and not wide text in general.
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
  // Samples x from -0.2 to 1.2 in steps of 0.1, so the curve is also asked for values below 0 and
  // above 1.
  double sum = 0;
  for (int i = -2; i <= 12; ++i) sum += g.returnXY(i / 10.0).y;
  return sum;
}

void touchBrush(const _brushsettings& s) {
  // Being volatile, the sum keeps the compiler from dropping curve evaluations whose result nobody
  // uses.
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
  // The curve is evaluated even when the read failed, so a record left half read must also bear
  // it.
  volatile double sum = touchCurve(g);
  (void)sum;
  return ok;
}

bool feedGraphFile(const std::wstring& path) {
  // The presets are static and carry over from one input to the next, while the pressure curve
  // starts anew each time.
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
  // Touched whether or not the load succeeded, and before destructor() gives the brush up. The
  // presets get the same treatment one by one.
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
  // Without this a message from an earlier input would count against this one, since the import is
  // judged by the messages alone.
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
  // The single slot is made by hand because loadTexture() is asked to fill index 0. OpenGL gives
  // no texture the name 0, so a value other than 0 there afterwards means the picture was taken.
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
  // The pack is loaded over slot 0, so there must be one to load over.
  if (bfp.packs.empty()) return false;
  const _pack kept = bfp.packs[0];
  const bool ok = bfp.load(path, 0);
  // Put back on failure too, so the next input again starts from the pack that was there at first.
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
// The number passed on tells loadBmpJpg() the format: 0 for BMP, 1 for JPEG, 2 for PNG. It has to
// agree with the extension in the reader table.
bool feedBmp(const std::wstring& path) { return feedPicture(path, 0); }
bool feedJpg(const std::wstring& path) { return feedPicture(path, 1); }
bool feedPng(const std::wstring& path) { return feedPicture(path, 2); }

// A fresh set of documents for the next input, after one was opened.
void freshDocuments() {
  // Deletes the whole array, so a reference to a document taken earlier is dead after this call;
  // read what is needed from it first. The new documents get their indices again, as in
  // setUpProcess().
  delete[] doc;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
}

bool feedCvd(const std::wstring& path) {
  cd = 1;
  const bool ok = loadCvdFormat(path) == 1;
  // A result of 1 alone counts as opened, and then the documents are replaced so that the next
  // input does not meet this one's picture.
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
  // A second object, so that nothing from the first parse, failed or not, takes part in this one.
  psdlib::Psd merged;
  merged.loadOnlyImagedataFromMemory(b.data(), b.size());
  return ok;
}

// A run-length block of the native format alone: the first byte gives the
// rows (1 to 16), the second the width (1 to 64), the rest is the block.
bool feedRleBlock(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  // Both size bytes must be there before they are read. A file of exactly two bytes passes and
  // gives an empty block.
  if (b.size() < 2) return false;
  // The bytes 5 and 64 give 5 % 16 + 1 = 6 rows and 64 % 64 + 1 = 1 column, so the block has to
  // unpack to 6 bytes. Adding 1 keeps both sizes from being 0.
  const int rows = b[0] % 16 + 1, width = b[1] % 64 + 1;
  std::vector<uint8_t> out(size_t(rows) * size_t(width));
  int64_t written = 0;
  const int stated = _cvd::unpackRle(b.data() + 2, int(b.size() - 2), out.data(), rows, width,
                                     &written);
  // Taken when the unpacker reports no error and has filled the output exactly; a block that ends
  // early is refused.
  return stated >= 0 && written == int64_t(out.size());
}

// The path goes unused: the layout is asked for by its number, and the reader table puts the input
// where layout 1 lies in the private data folder.
bool feedLayout(const std::wstring&) {
  shownMessages().clear();
  unpackDefaultLayout(1);
  return shownMessages().empty();
}

bool feedOptions(const std::wstring&) {
  // Nothing here tells a refused file from a taken one, so the result is a plain true and the run
  // serves to find crashes.
  opt.loadOptions();
  return true;
}

bool feedWindowPlacement(const std::wstring&) {
  // The program reads the placement after its interface exists.
  static _INTERFACE iface;
  // An interface that another feed function has already set is kept. The static one lives as long
  // as the process, so irf never dangles.
  if (!irf) irf = &iface;
  hwndplace.load();
  return true;
}

bool feedCanvasPresets(const std::wstring&) { return canvpres.loadPresetsList(); }

// The first keyboard preset over a fresh table of the default chords.
bool feedKeyboardPreset(const std::wstring&) {
  static _INTERFACE iface;
  if (!irf) irf = &iface;
  // Selects the first preset, which is the file the reader table writes for this reader.
  irf->keybPreset = 0;
  if (!loc) {
    // The default file is written first, so that loadLoc() has something to read. Both steps are
    // skipped while loc is set.
    createDefaultLanguageFile();
    loadLoc();
  }
  // A new table for every input; otherwise chords from an earlier file could reach the check below
  // and be blamed on this one.
  keyb = _keyboard();
  keyb.init();
  // The result is held back until the table has been checked, so a preset that was refused midway
  // is checked as well. The abort() is what libFuzzer reports as a crash.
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
  // Takes no path: setUpProcess() has chosen English in language.txt, and the input stands in for
  // that language's file in the private data folder.
  loadLoc();
  return shownMessages().empty();
}

bool feedTooltipFile(const std::wstring& path) {
  std::wstring text;
  if (!readUtf8File(path, text)) return false;
  // Cleared before and after, so the text is parsed into an empty set and leaves nothing for the
  // next input. A file counts as taken once it decodes as UTF-8, whatever loadText() makes of it.
  tooltips.reset();
  tooltips.loadText(text);
  tooltips.reset();
  return true;
}

// ---- Readers of the library, the workspace and the small records ----

std::vector<uint8_t> bytesAt(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

bool feedAbr(const std::wstring& path) {
  const std::vector<uint8_t> b = bytesAt(path);
  abrlib::Abr abr;
  // parseFile() answers 0 on success, the reverse of the bool returned here.
  return abr.parseFile(b.data(), b.size()) == 0;
}

bool feedAse(const std::wstring& path) {
  const std::vector<uint8_t> b = bytesAt(path);
  return !readAseSwatches(b.data(), b.size()).empty();
}

bool feedColourLibrary(const std::wstring& path) {
  const std::vector<uint8_t> b = bytesAt(path);
  std::vector<_colorlib_color> items;
  if (!readCollibBytes(b.data(), b.size(), items)) return false;
  // The repair runs on whatever the reader accepted, so it has to cope with each tree that passes
  // the read.
  repairCollibTree(items);
  return true;
}

// A bundle into a folder of its own, emptied for every input.
bool feedColourBundle(const std::wstring& path) {
  const std::string folder = cvtest::homeDir() + "/Corvendale/fuzz/presets/";
  std::error_code ec;
  // The error code keeps a missing folder, as on the first input, from throwing.
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const std::wstring wfolder(folder.begin(), folder.end());
  return ccfiles::importBundle(path, wfolder, false, nullptr);
}

bool feedColourPreset(const std::wstring& path) {
  // Initialised once: an existing global is adopted, otherwise one is made and published as fraw.
  // The pointer is kept for good, so fraw must not be deleted or replaced later in the process.
  static _fraw* own = fraw ? fraw : (fraw = new _fraw);
  const std::vector<uint8_t> b = bytesAt(path);
  return own->readPreset(b.data(), b.size(), nullptr);
}

bool feedColourMask(const std::wstring& path) {
  _colormaskrec m;
  const bool ok = m.loadFromFile(path);
  // Only a mask that was accepted goes on to have its graphs worked out.
  if (ok) m.precalculateGraphs();
  return ok;
}

void makeInterface();

bool feedCustomPanels(const std::wstring& path) {
  makeInterface();
  shownMessages().clear();
  // Cuts the file name but keeps the slash: fuzz/panels/customwnds.dat becomes fuzz/panels/. The
  // loader gets just the folder, so the name in the reader table has to be the one it looks for.
  const std::wstring folder = path.substr(0, path.find_last_of(L'/') + 1);
  return loadCustomPanels(folder);
}

bool feedFastExport(const std::wstring&) {
  makeInterface();
  loadQuickExportSettings();
  return true;
}

bool feedFolderStates(const std::wstring& path) {
  const std::vector<uint8_t> b = bytesAt(path);
  std::vector<_saveFolderNames::_saveFolderNamesfolder> forms, textures;
  return _saveFolderNames::parse(b.data(), b.size(), forms, textures);
}

bool feedGradientFile(const std::wstring& path) {
  _gradientmini g;
  if (!_gradientmini::readFile(path.c_str(), g)) return false;
  // One square texture at four bytes a pixel; makeTexturePixels() gets no size, so the buffer must
  // match the class's own constant.
  uint8_t pixels[_gradientmini::kTextureSide * _gradientmini::kTextureSide * 4];
  g.makeTexturePixels(pixels);
  return true;
}

// A package read, then added twice to an empty gradient folder, as the
// artist may do.
bool feedGradientPackage(const std::wstring& path) {
  std::error_code ec;
  fs::remove_all(cvtest::homeDir() + "/Corvendale/Gradients", ec);
  shownMessages().clear();
  // The second import meets what the first one left in the folder. It is skipped when the first is
  // refused.
  const bool ok = importGradientsFrom(path, 0) && importGradientsFrom(path, 0);
  // The gradients are released one by one before the list is emptied, so repeated inputs do not
  // pile up.
  for (_gradientmini& g : grmini) g.destructor();
  grmini.clear();
  return ok;
}

bool feedKeyboardImport(const std::wstring& path) {
  static _INTERFACE iface;
  if (!irf) irf = &iface;
  irf->keybPreset = 0;
  if (!loc) {
    createDefaultLanguageFile();
    loadLoc();
  }
  keyb = _keyboard();
  keyb.init();
  // The verdict comes from importFrom() itself; clearing here just keeps the list from growing
  // with every input.
  shownMessages().clear();
  return shortcuts::importFrom(path);
}

// A layout package: parsed, then every part through its own file's check,
// as an import does before it writes anything.
bool feedLayoutImport(const std::wstring& path) {
  makeInterface();
  const std::vector<uint8_t> b = bytesAt(path);
  std::vector<_layoutpart> parts;
  if (!parseLayoutPackage(b, parts)) return false;
  bool sound = true;
  // The call stands left of the && on purpose: with the operands swapped, the first unsound part
  // would keep the later ones from being checked.
  for (const _layoutpart& part : parts) sound = layoutPartIsSound(part.kind, part.bytes) && sound;
  return sound;
}

// A document of one small layer, made once per input: placing adds layers.
_DOCUMENT& smallDocument() {
  freshDocuments();
  // The reference points into the doc array and ends with the next freshDocuments().
  _DOCUMENT& d = doc[1];
  cd = 1;
  d.init(64, 48, 1);
  d.layersCount = 1;
  return d;
}

// Placing is silent: a picture that does not load leaves its new layer
// empty, and only a placed one takes the file's name.
bool feedPlaceImage(const std::wstring& path) {
  _DOCUMENT& d = smallDocument();
  d.placeImage({path});
  // The name is the stem of fuzz/place.png in the reader table, so renaming that entry would turn
  // every result into false. It is read before freshDocuments() deletes the document.
  const bool placed = d.layers[d.currentLayer].name == L"place";
  freshDocuments();
  return placed;
}

bool feedCvdPlace(const std::wstring& path) {
  smallDocument();
  shownMessages().clear();
  // The flag makes the loader place the picture into the small document made above. It is taken
  // back right after the call, so that no later load is treated as a placing.
  gtemp.placeImageFl = 1;
  const bool ok = loadCvdFormat(path) == 1;
  gtemp.placeImageFl = 0;
  // Done for refused files too, unlike in feedCvd(), because a placing that fails may already have
  // changed the document.
  freshDocuments();
  return ok;
}

bool feedRecentFiles(const std::wstring& path) {
  const std::vector<uint8_t> b = bytesAt(path);
  std::vector<_recfile> list;
  std::string why;
  const bool ok = _recentfilesN::parse(b, list, why);
  // Entries read before a failure are in the list as well, so they are destroyed whatever the
  // result.
  for (_recfile& r : list) r.destroy();
  return ok;
}

bool feedRulerStates(const std::wstring& path) {
  _rulerstates states;
  std::vector<_rulerstatebuf> list;
  int32_t current = -1;
  // An empty answer from readFile() means success.
  return states.readFile(path, 640, 480, list, current).empty();
}

// Both script readers share this one global object, which is made on first need and kept for the
// whole process.
_script& fuzzScript() {
  if (!script) script = new _script;
  return *script;
}

bool feedDrawingScript(const std::wstring& path) {
  shownMessages().clear();
  // A script that loads but raises a message still counts as refused.
  return fuzzScript().load(path) && shownMessages().empty();
}

// The recovery at start-up of a recording a crash cut off.
bool feedScriptAutosave(const std::wstring&) {
  // The static initialiser runs once, so the recording hooks are connected a single time however
  // many inputs follow.
  static const bool connected = [] {
    connectRecording();
    return true;
  }();
  (void)connected;
  // Called for its side effect: the global script has to exist before the recovery runs.
  fuzzScript();
  shownMessages().clear();
  autosave.loadScriptCrash();
  return shownMessages().empty();
}

bool feedSliderKeys(const std::wstring& path) {
  makeInterface();
  return loadPolzunsKeysFrom(path);
}

bool feedTextProfile(const std::wstring& path) {
  mttool.loadFrom(path);
  return true;
}

// The version file as the check reads it: its first line against ours; a
// file with a line is taken, whatever the line says.
bool feedVersionFile(const std::wstring& path) {
  FILE* f = std::fopen(narrow(path).c_str(), "r");
  if (!f) return false;
  wchar_t line[255] = {};
  // fgetws() stores at most 254 characters and a terminator, so a longer first line is cut. It
  // gives null for an empty file, and also when the first bytes are not valid in the current
  // locale.
  const bool haveLine = std::fgetws(line, 255, f) != nullptr;
  std::fclose(f);
  if (!haveLine) return false;
  volatile bool newer = isNewerVersion(line, L"1.0");
  (void)newer;
  return true;
}

// The interface and its windows, as the program has them when it reads a
// workspace.
void makeInterface() {
  static _INTERFACE iface;
  if (!irf) irf = &iface;
  // The windows are built once and shared by the inputs that follow, so a later workspace is read
  // over whatever the earlier ones left. The kinds are registered before the windows are made.
  if (!wnd) {
    registerWindowKinds();
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    // No real window is opened here, so the sizes that would come from one are set by hand.
    WindowWidth = DisplayWidth = 1920;
    WindowHeight = DisplayHeight = 1080;
  }
}

// The shared body of the six workspace readers. Their loaders have the same signature, so each
// wrapper just names its own.
bool feedWorkspace(bool (*load)(const std::wstring&), const std::wstring& path) {
  makeInterface();
  shownMessages().clear();
  return load(path);
}
bool feedWorkspaceCur(const std::wstring& path) { return feedWorkspace(loadCurFile, path); }
bool feedWorkspaceIrf(const std::wstring& path) { return feedWorkspace(loadIrfFile, path); }
bool feedWorkspaceIrfColours(const std::wstring& path) { return feedWorkspace(loadIrfColorsFile, path); }
bool feedWorkspaceSwatches(const std::wstring& path) { return feedWorkspace(loadSwatchesFile, path); }
bool feedWorkspaceWndColours(const std::wstring& path) { return feedWorkspace(loadWndColorsFile, path); }
bool feedWorkspaceWnds(const std::wstring& path) { return feedWorkspace(loadWndsFile, path); }

// The icon of the first category, read from its folder.
bool feedCategoryIcon(const std::wstring& path) {
  // Category 0 must exist, so this reader depends on the library having been started by
  // setUpProcess().
  if (brgroups.groups.empty()) return false;
  shownMessages().clear();
  brgroups.loadIconsForBrushgroups(0, path.substr(0, path.find_last_of(L'/') + 1));
  return shownMessages().empty();
}

bool feedSeparators(const std::wstring&) {
  brgroups.loadBrushGroupsSeparators();
  return true;
}

bool feedArrangement(const std::wstring&) {
  texarr.loadList();
  return true;
}

bool feedAnimation(const std::wstring& path) {
  animsteps.loadFrom(path);
  return true;
}

bool feedStatistics(const std::wstring&) {
  globalstat.load(3, 14);
  return true;
}

bool feedVideoOptions(const std::wstring&) {
  globvideo.loadVideoOpt();
  return true;
}

bool feedCrashRecord(const std::wstring& path) {
  // The two outputs are needed for the call alone; the result is whether the record could be read.
  bool dirty = false;
  std::wstring last;
  return readCrashRecord(path, dirty, last);
}

}  // namespace

const std::vector<_fuzzreader>& readers() {
  // The paths are relative to the Corvendale folder in HOME, and ../installed/ climbs out of it to
  // the private data folder. Where a feed function ignores its path, the entry must name the very
  // file the program opens; otherwise the input is written but not read.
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
      {"abr", "fuzz/brushes.abr", false, false, feedAbr},
      {"ase", "fuzz/swatches.ase", false, false, feedAse},
      {"colour_library", "fuzz/library.cvncollib", false, false, feedColourLibrary},
      {"colour_bundle", "fuzz/bundle.cvnfraw", false, false, feedColourBundle},
      {"colour_preset", "fuzz/preset.dat", false, false, feedColourPreset},
      {"colour_mask", "fuzz/mask.dat", false, false, feedColourMask},
      {"custom_panels", "fuzz/panels/customwnds.dat", false, false, feedCustomPanels},
      {"fast_export", "Data/fexp.dat", false, false, feedFastExport},
      {"folder_states", "Data/folders.dat", false, false, feedFolderStates},
      {"gradient_file", "fuzz/gradient.dat", false, false, feedGradientFile},
      {"gradient_package", "fuzz/set.cvngrad", true, false, feedGradientPackage},
      {"keyboard_import", "fuzz/keys.cvnkbd", false, false, feedKeyboardImport},
      {"layout_import", "fuzz/layout.cvnui", false, false, feedLayoutImport},
      {"place_image", "fuzz/place.png", true, false, feedPlaceImage},
      {"cvd_place", "fuzz/place.cvd", true, false, feedCvdPlace},
      {"recent_files", "Data/recfiles.dat", false, false, feedRecentFiles},
      {"ruler_states", "fuzz/rulers.cvnrul", false, false, feedRulerStates},
      {"drawing_script", "fuzz/steps.cvnscript", false, false, feedDrawingScript},
      {"script_autosave", "Autosaves/autosavescript.cvnscript", false, false, feedScriptAutosave},
      {"slider_keys", "Data/sliderskeys.dat", false, false, feedSliderKeys},
      {"text_profile", "Data/texttool.dat", false, false, feedTextProfile},
      {"version_file", "version.ini", false, false, feedVersionFile},
      {"workspace_cur", "Data/cur.dat", false, false, feedWorkspaceCur},
      {"workspace_irf", "fuzz/irf.dat", false, false, feedWorkspaceIrf},
      {"workspace_irf_colours", "fuzz/irfcolors.dat", false, false, feedWorkspaceIrfColours},
      {"workspace_swatches", "fuzz/swatches.dat", false, false, feedWorkspaceSwatches},
      {"workspace_wndcolors", "fuzz/wndcolors.dat", false, false, feedWorkspaceWndColours},
      {"workspace_wnds", "fuzz/wnds.dat", false, false, feedWorkspaceWnds},
      {"category_icon", "fuzz/ico.dtt", true, true, feedCategoryIcon},
      {"separators", "Data/gsep.dat", false, false, feedSeparators},
      {"arrangement", "Data/texarr.dat", false, false, feedArrangement},
      {"animation", "fuzz/anim.dat", false, false, feedAnimation},
      {"statistics", "stats.dat", false, false, feedStatistics},
      {"video_options", "Data/vopt.dat", false, false, feedVideoOptions},
      {"crash_record", "Data/cr.dat", false, false, feedCrashRecord},
  };
  return list;
}

// Needs an exact match and gives null for an unknown name. The pointer leads into the static list,
// so it stays valid for the whole process.
const _fuzzreader* findReader(const std::string& name) {
  for (const _fuzzreader& r : readers())
    if (name == r.name) return &r;
  return nullptr;
}

void setUpProcess(const _fuzzreader& reader) {
  const std::string data = privateDataDir();
  const std::string user = cvtest::homeDir() + "/Corvendale";
  // These calls take no error code, so a folder that cannot be made throws and ends the run before
  // any input is fed.
  fs::create_directories(user + "/Data");
  fs::create_directories(user + "/fuzz");
  // The readers of installed files read a private copy of the parts
  // they need.
  if (std::string(reader.fileName).rfind("../installed/", 0) == 0) {
    fs::create_directories(data + "/Defaults");
    fs::create_directories(data + "/Local");
    fs::create_directories(data + "/Tooltips");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program looks for it.
    std::ofstream(user + "/language.txt") << "English";
    std::ofstream(data + "/Tooltips/t-English.txt") << "";
    // Overwrites the value LLVMFuzzerInitialize() may have set, which points at the build tree's
    // data.
    setenv("CORVENDALE_DATA", data.c_str(), 1);
  }
  GETProfilePath();
  gtemp.quietFl = 1;
  // Records the message and answers 1 at once, so no reader waits for a person. A null text is
  // stored as an empty string and still counts as a message.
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
  // Drops what the setup itself may have raised, so the first input starts from an empty list.
  shownMessages().clear();
}

std::wstring writeInput(const _fuzzreader& reader, const uint8_t* bytes, size_t size) {
  const fs::path path = fs::path(cvtest::homeDir()) / "Corvendale" / reader.fileName;
  std::error_code ec;
  // Repeated for each input: some entries lie in folders that setUpProcess() does not make, such
  // as fuzz/panels and Autosaves.
  fs::create_directories(path.parent_path(), ec);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    // An empty input still leaves an empty file, since opening with wb truncates what the previous
    // input wrote.
    if (size) std::fwrite(bytes, 1, size, f);
    std::fclose(f);
  }
  const std::string s = path.lexically_normal().string();
  return std::wstring(s.begin(), s.end());
}

}  // namespace cvfuzz
