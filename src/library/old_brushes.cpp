// The conversions of 2.00 textures, of brush files older than 230 and of
// brushes older than 200.
#include "library/old_brushes.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/picture_file.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "gldraw/progress_box.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "library/arrangement_lists.h"
#include "library/brush_icons.h"
#include "library/brush_library.h"
#include "library/brush_categories.h"
#include "library/brush_packages.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"

namespace {

// One numbered texture file and the name that replaced it. The path is relative to Brush/Textures/
// and points at a string literal, so an entry owns nothing.
struct _oldtexture {
  int32_t number;
  const wchar_t* path;
};

// 564148206 is the one number whose file and brush references differ.
constexpr int32_t kSplitNumber = 564148206;
const wchar_t* const kSplitFile = L"Patterns/Bump surface 01.png";

// Searched from the front, and the first match wins. The order therefore does not matter, but a
// number entered twice would never reach its second path. The paths use forward slashes, which
// folderOf and the comparison with relPath in convert200to230 rely on.
const _oldtexture kOldTextures[] = {
    {23991322, L"Default/Rocks 01.png"},          {66125178, L"Default/Wasteland 01.png"},
    {98076853, L"Patterns/Spots.png"},            {99630261, L"Default/Wasteland 02.png"},
    {112467152, L"Patterns/Cells.png"},           {123190547, L"Patterns/Rhombuses.png"},
    {137363560, L"Patterns/Circles.png"},         {138169977, L"Patterns/Spines.png"},
    {140434967, L"Patterns/Flowers.png"},         {145565528, L"Canvases/Dirty canvas.png"},
    {165497408, L"Patterns/Stars.png"},           {171631425, L"Default/Wasteland 03.png"},
    {185865204, L"Patterns/Plaid.png"},           {195583683, L"Default/Small stones.png"},
    {195892265, L"Default/Stone path.png"},       {204543222, L"Default/Noise 01.png"},
    {208662516, L"Patterns/Oil.png"},             {211614708, L"Default/Grunge 01.png"},
    {222838864, L"Default/Earth.png"},            {232685624, L"Patterns/Targets.png"},
    {236881662, L"Default/Liquid noise.png"},     {262548359, L"Default/Wasteland 04.png"},
    {276455947, L"Default/Grunge 02.png"},        {344353586, L"Canvases/Canvas 01.png"},
    {383371711, L"Default/Stone 01.png"},         {386870878, L"Default/Stone 02.png"},
    {389716642, L"Default/Waves.png"},            {393910315, L"Patterns/Pattern 01.png"},
    {433204251, L"Default/Noise 02.png"},         {445140513, L"Canvases/Old canvas.png"},
    {459587638, L"Default/Vertical strokes.png"}, {467271632, L"Default/Grass 01.png"},
    {480524448, L"Canvases/Dots canvas.png"},     {500711780, L"Default/Rocks 02.png"},
    {503907535, L"Default/Displacement 02.png"},  {509953940, L"Patterns/Pattern 02.png"},
    {511253998, L"Default/Rocks 03.png"},         {563295792, L"Default/Grass 02.png"},
    {564148206, L"Patterns/Pattern 03.png"},      {618936313, L"Default/Rocks 04.png"},
    {630995405, L"Patterns/Lines.png"},           {636533763, L"Default/Rocks 05.png"},
    {691339709, L"Default/Snake.png"},            {710412316, L"Default/Ground 01.png"},
    {722960919, L"Default/Ground 02.png"},        {774538560, L"Patterns/Night sky.png"},
    {814881696, L"Patterns/Filled cells.png"},    {851033440, L"Default/Flat stones.png"},
    {864490359, L"Patterns/Triangles and dots.png"}, {886211547, L"Default/Spirals.png"},
    {888208497, L"Patterns/Skin.png"},            {889188588, L"Default/Wood 01.png"},
    {926043308, L"Default/Line noise 01.png"},    {929091721, L"Default/Line noise 02.png"},
    {943552654, L"Patterns/Dots.png"},            {944024979, L"Default/Wood 02.png"},
    {958261746, L"Patterns/Blur dots.png"},       {968241024, L"Default/Wood 03.png"},
    {972048911, L"Default/Displacement 01.png"},  {983315509, L"Canvases/Canvas 02.png"},
    {989688625, L"Patterns/Strips.png"},
};

// Old icon ids and the ids of the icons that replaced them.
const std::pair<int32_t, int32_t> kOldIcons[] = {
    {5416598, 223405320}, {12903505, 115504372}, {18848231, 87267812}, {24800059, 241599720},
    {51732227, 728692236}, {57931514, 983163164}, {68999733, 351116145}, {70729419, 271729472},
    {83847464, 698200738}, {94792942, 759460721}, {105134156, 729788583}, {118711422, 73946018},
    {141853593, 349288140}, {147185971, 928926054}, {155382677, 943844100}, {215515242, 590965687},
    {220596233, 537909809}, {222279730, 303361859}, {242538933, 310766397}, {268938185, 520361495},
    {281988739, 722066317}, {302341765, 322679111}, {318113717, 286860713}, {320422008, 943844100},
    {352531759, 793501974}, {355238224, 859372274}, {356298655, 537909809}, {359521352, 223405320},
    {387561369, 105322222}, {393506782, 554270970}, {421658988, 905817225}, {442461724, 310766397},
    {444351424, 680365392}, {451095664, 772702213}, {451321021, 622827111}, {506206387, 602363919},
    {517230857, 957494364}, {517993577, 719395544}, {554110252, 170154970}, {555173090, 999614965},
    {559327576, 806899595}, {580841671, 115648903}, {595698081, 912826271}, {604736054, 227219554},
    {615406226, 602440806}, {624112161, 743440387}, {634296805, 370046063}, {641787697, 943844100},
    {657365643, 881781122}, {668723121, 464059820}, {690587376, 672453773}, {695579590, 571244683},
    {698282280, 588492942}, {735302454, 153378963}, {749308102, 513301829}, {761442788, 580165167},
    {764659809, 772702213}, {777241981, 742348161}, {797220082, 367393272}, {800237056, 347593224},
    {801734324, 580165167}, {822810916, 121019810}, {852781499, 859372274}, {862725232, 395310639},
    {872942272, 776350176}, {923129453, 952932731}, {929928977, 806899595}, {943286780, 676364288},
};
// Handed out for an old id without a table entry. If no loaded icon has this id either,
// iconIndexOfId falls back to icon 0.
constexpr int32_t kUnknownOldIcon = 1000003;

// appPath leaves its result in the shared strPath, so it is copied at once into a string of its
// own. A failure gives an empty path, which exists() reports as absent.
std::wstring userPath(const std::wstring& rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

// The error_code overload turns a file system error into false instead of an exception.
bool exists(const std::wstring& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
}

// The number a file name stands for: its stem read as a decimal number, 0
// when the stem is not one.
int32_t numberOfFile(const std::wstring& relPath) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // taken. "Default/23991322.png" gives the stem "23991322".
  const std::wstring stem = deleteExtensionFromPath(relPath.substr(relPath.find_last_of(L"/\\") + 1));
  // Ten digits is the length of the largest int32_t, 2147483647; longer stems are rejected before
  // they are parsed.
  if (stem.empty() || stem.size() > 10) return 0;
  for (wchar_t c : stem)
    if (c < L'0' || c > L'9') return 0;
  return int32_t(std::wcstol(stem.c_str(), nullptr, 10));
}

// Splits at the last forward slash only: "Default/Rocks 01.png" gives "Default", and a path
// without a slash gives an empty folder.
std::wstring folderOf(const std::wstring& rel) {
  const size_t cut = rel.find_last_of(L'/');
  return cut == std::wstring::npos ? L"" : rel.substr(0, cut);
}

}  // namespace

// The split number is tested before the table because the table holds 564148206 too. With forFiles
// it gives "Patterns/Bump surface 01.png", for a brush reference "Patterns/Pattern 03.png". An
// empty result means "not an old number", and both converters test for it.
std::wstring textureOfOldNumber(int32_t number, bool forFiles) {
  if (number == kSplitNumber && forFiles) return kSplitFile;
  for (const _oldtexture& t : kOldTextures)
    if (t.number == number) return t.path;
  return L"";
}

// Works in two stages: the named textures are fetched once if a marker file is found, then each
// numbered entry of texturef is renamed in place or dropped in favour of its twin. Entries keep
// their index throughout, since brushes refer to textures by textureIndex.
bool _converoldbrushestonew::convertTextures200to230() {
  _trail trail("convertTextures200to230");
  bool done = false;
  // A 2.00 library has one of these; the named textures then come from the
  // installed default package.
  for (const wchar_t* marker : {L"Brush/Textures/Default/23991322.png", L"Brush/Textures/Default/480524448.png",
                                L"Brush/Textures/Patterns/393910315.png"})
    if (exists(userPath(marker)) && !defaultsTaken) {
      // Set before the import, so the package is asked for once per run even when it is not
      // installed. One marker is enough, hence the break.
      defaultsTaken = 1;
      if (exists(getExePath(L"/Defaults/brushes.cvnbrushes"))) importBrushes(3, 2);
      done = true;
      break;
    }
  // With an empty root the joined paths below would be relative, and the copies and deletions
  // would act on the working directory.
  const std::wstring root = userPath(L"Brush/Textures/");
  if (root.empty()) return false;
  // Bounded by the count and by the vector's size, so a count that runs ahead of the vector cannot
  // index past its end.
  for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i) {
    _texture& t = texturef[size_t(i)];
    if (!t.present) continue;
    // A stem that is not a number gives 0, which the table does not hold, so files that already
    // have a name fall out at the next test.
    const std::wstring named = textureOfOldNumber(numberOfFile(t.relPath), true);
    if (named.empty()) continue;
    const std::wstring from = root + t.relPath;
    if (!tried.insert(from).second) continue;  // once per run
    const std::wstring to = root + named;
    // The named twin wins. The entry is only marked absent, not erased, because erasing it would
    // shift the index of every later texture.
    if (exists(to)) {
      myDeleteFile(from);
      t.present = 0;
      done = true;
      continue;
    }
    // The target folder may not exist yet, and the copy below needs it.
    myCreateFolder(root + folderOf(named));
    // A failed copy keeps the numbered file as it is.
    if (!myCopyFile(from, to)) continue;
    // Deleted only after the copy has succeeded, so the picture is on disk under at least one name
    // at every moment.
    myDeleteFile(from);
    // Path and name change together while the index stays: "Default/23991322.png" becomes
    // "Default/Rocks 01.png" with the name "Rocks 01".
    t.relPath = named;
    t.fullPath = to;
    t.name = deleteExtensionFromPath(named.substr(named.find_last_of(L'/') + 1));
    texarr.changePathstring(i);
    done = true;
  }
  // One save after the loop covers all renames; an unchanged list is not written.
  if (done) texarr.saveList();
  return done;
}

// Matches by path first, then by id. The path comparison is exact and uses the new names, so a
// texture that still has its numbered relPath is not found by it. For 98076853 the loop looks for
// "Patterns/Spots.png".
void _converoldbrushestonew::convert200to230(_brush& b, int32_t number) {
  _trail trail("convert200to230");
  const std::wstring path = textureOfOldNumber(number, false);
  const int n = std::min(numberOfTextures, int(texturef.size()));
  for (int i = 0; i < n; ++i)
    if (texturef[size_t(i)].relPath == path) {
      b.textureIndex = i;
      return;
    }
  // The id search is kept for numbers outside the table. A number that has a named texture which
  // is not in the list ends here, and textureIndex stays as it was.
  if (!path.empty()) return;
  for (int i = 0; i < n; ++i)
    if (texturef[size_t(i)].id == number) {
      b.textureIndex = i;
      return;
    }
}

_oldbrushhooks oldBrushHooks;

// Apply it once per brush: 5416598 gives 223405320, and feeding that back in gives 1000003.
// convertOldBrushToNew ensures this by raising fileVersion to 200. Several old ids share a new
// one, such as 155382677 and 320422008 with 943844100, so the mapping cannot be reversed.
int32_t newIconIdOfOld(int32_t oldId) {
  for (const auto& [from, to] : kOldIcons)
    if (from == oldId) return to;
  return kUnknownOldIcon;
}

namespace {

// An id that no loaded icon has gives 0, the same as a match on the first icon, so callers cannot
// tell the two apart.
int iconIndexOfId(int32_t id) {
  for (size_t i = 0; i < brprev.icons.size(); ++i)
    if (brprev.icons[i].wri == id) return int(i);
  return 0;
}

// The installed default package's bytes; false when it cannot be read.
bool readDefaultPackage(std::vector<uint8_t>& bytes) {
  return readWholeFile(getExePath(L"/Defaults/brushes.cvnbrushes"), bytes);
}

// A stroke is painted on the current document or the pen is down: the
// upgrade waits for a quiet turn.
bool strokeUnderWay() {
  // The pen counts even when no document exists. Below, cd is checked against its range before it
  // indexes doc.
  if (wacom && wacom->penDown) return true;
  return doc && cd >= 0 && cd < kDocumentCount && doc[cd].canvas.strokeActive.load() != 0;
}

}  // namespace

void _converoldbrushestonew::convertOldBrushToNew() {
  // The first 99 calls only count. On the 100th selftimer is 99, 99 + 1 passes the limit, and the
  // value 200 set below lets every later call through at once.
  if (selftimer + 1 <= 99) {
    ++selftimer;
    return;
  }
  selftimer = 200;
  // Leaves pending set when a stroke is under way, so the next turn tries again.
  if (!pending || strokeUnderWay()) return;
  // Cleared before the work, so a run that finds no old brush uses up the attempt as well.
  pending = 0;
  _trail trail("convertOldBrushToNew");
  const int n = std::min(numberOfBrushes, int(brushf.size()));
  // The old brushes are counted first: the progress box needs the total, and with none the icon
  // extraction is skipped.
  int k = 0;
  for (int j = 0; j < n; ++j)
    if (brushf[size_t(j)].fileVersion < 200) ++k;
  if (k == 0) return;
  // Must precede the loop, because iconIndexOfId searches brprev.icons and would miss icons that
  // have not been extracted yet.
  extractBrprevsFromDefault();
  int d = 0;
  for (int j = 0; j < n; ++j) {
    _brush& b = brushf[size_t(j)];
    if (b.fileVersion >= 200) continue;
    ++d;
    // Folders, separators and partners have no preview and no factory copy.
    const bool real = !b.isFolder && !b.isSeparator && b.mainBrush == -1 && b.group >= 0;
    if (real) {
      if (oldBrushHooks.chooseBrush) {
        oldBrushHooks.chooseBrush(j);
      } else {
        // Without the hook both globals are set here, so the index and the pointer name the same
        // brush while its preview is made.
        currentBrush = j;
        brush = &b;
      }
      b.makeBrushPreviewBlack(true);
    }
    // The id is translated before it is looked up; an old id would search for an icon that has
    // been replaced.
    b.iconIdRead = newIconIdOfOld(b.iconIdRead);
    b.iconIndex = iconIndexOfId(b.iconIdRead);
    b.labelColor = _rgbaf{180, 180, 180, 255};
    // Taken after the preview, icon and colour are in place, so that the factory copy is made from
    // the upgraded brush.
    if (real) b.SaveDefaultBrush();
    // The new version takes the brush out of any later upgrade, and savePending marks it for the
    // single saveBrushes call after the loop.
    b.fileVersion = 200;
    b.savePending = 1;
    drawProgressBar(d, k, 300, 100, locText(528));
  }
  saveBrushes();
}

void _converoldbrushestonew::extractBrprevsFromDefault() {
  _trail trail("extractBrprevsFromDefault");
  // A missing package leaves the icons and all icon indices untouched; convertOldBrushToNew then
  // carries on with the icons already loaded.
  if (!exists(getExePath(L"/Defaults/brushes.cvnbrushes"))) {
    MessageBoxMy(0, L"Error read preset file", L"Error", 0);
    return;
  }
  importBrushes(3, 3);
  // The old list is released before the scan rebuilds it with the icons just extracted.
  brprev.destructor();
  prepareBrprev();
  if (oldBrushHooks.iconsRescanned) oldBrushHooks.iconsRescanned();
  // A rescan can move icons to other positions, so each index is worked out again from the id,
  // which does not depend on position.
  for (_brush& b : brushf) b.iconIndex = iconIndexOfId(b.iconIdRead);
}

bool _converoldbrushestonew::findCategoryInDefaultBrushes() {
  const std::wstring source = getExePath(L"/Defaults/brushes.cvnbrushes");
  std::vector<uint8_t> bytes;
  if (!readDefaultPackage(bytes)) {
    MessageBoxW(0, source.c_str(), L"Can not load default brush file", 0);
    return false;
  }
  // Checked after the package was read, so an unreadable package is reported even when no valid
  // category is selected.
  if (currentGroup < 0 || currentGroup >= int(brgroups.groups.size())) return false;
  const std::wstring& folder = brgroups.groups[size_t(currentGroup)].folder;
  _packagereader r(bytes);
  if (!r.skip(8)) return false;
  _packageelement e;
  // Any result other than 1 ends the search, so the end of the package and an element that cannot
  // be read both give false. Only brush files count, and their folder must equal the category's
  // folder exactly.
  while (readPackageElement(r, e) == 1)
    if (e.kind == kElemDat && getFolderFromPathstring(e.path) == folder) return true;
  return false;
}
