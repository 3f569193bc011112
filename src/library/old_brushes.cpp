// The conversions of 2.00 textures and of brush files older than 230.
#include "library/old_brushes.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "library/arrangement_lists.h"
#include "library/brush_packages.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

struct _oldtexture {
  int32_t number;
  const wchar_t* path;
};

// 564148206 is the one number whose file and brush references differ.
constexpr int32_t kSplitNumber = 564148206;
const wchar_t* const kSplitFile = L"Patterns/Bump surface 01.png";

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

std::wstring userPath(const std::wstring& rel) { return appPath(rel) ? std::wstring(strPath) : L""; }

bool exists(const std::wstring& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
}

// The number a file name stands for: its stem read as a decimal number, 0
// when the stem is not one.
int32_t numberOfFile(const std::wstring& relPath) {
  const std::wstring stem = deleteExtensionFromPath(relPath.substr(relPath.find_last_of(L"/\\") + 1));
  if (stem.empty() || stem.size() > 10) return 0;
  for (wchar_t c : stem)
    if (c < L'0' || c > L'9') return 0;
  return int32_t(std::wcstol(stem.c_str(), nullptr, 10));
}

std::wstring folderOf(const std::wstring& rel) {
  const size_t cut = rel.find_last_of(L'/');
  return cut == std::wstring::npos ? L"" : rel.substr(0, cut);
}

}  // namespace

std::wstring textureOfOldNumber(int32_t number, bool forFiles) {
  if (number == kSplitNumber && forFiles) return kSplitFile;
  for (const _oldtexture& t : kOldTextures)
    if (t.number == number) return t.path;
  return L"";
}

bool _converoldbrushestonew::convertTextures200to230() {
  _trail trail("convertTextures200to230");
  bool done = false;
  // A 2.00 library has one of these; the named textures then come from the
  // installed default package.
  for (const wchar_t* marker : {L"Brush/Textures/Default/23991322.png", L"Brush/Textures/Default/480524448.png",
                                L"Brush/Textures/Patterns/393910315.png"})
    if (exists(userPath(marker)) && !defaultsTaken) {
      defaultsTaken = 1;
      if (exists(getExePath(L"/Defaults/brushes.cvnbrushes"))) importBrushes(3, 2);
      done = true;
      break;
    }
  const std::wstring root = userPath(L"Brush/Textures/");
  if (root.empty()) return false;
  for (int i = 0; i < numberOfTextures && i < int(texturef.size()); ++i) {
    _texture& t = texturef[size_t(i)];
    if (!t.present) continue;
    const std::wstring named = textureOfOldNumber(numberOfFile(t.relPath), true);
    if (named.empty()) continue;
    const std::wstring from = root + t.relPath;
    if (!tried.insert(from).second) continue;  // once per run
    const std::wstring to = root + named;
    if (exists(to)) {
      myDeleteFile(from);
      t.present = 0;
      done = true;
      continue;
    }
    myCreateFolder(root + folderOf(named));
    // A failed copy keeps the numbered file as it is.
    if (!myCopyFile(from, to)) continue;
    myDeleteFile(from);
    t.relPath = named;
    t.fullPath = to;
    t.name = deleteExtensionFromPath(named.substr(named.find_last_of(L'/') + 1));
    texarr.changePathstring(i);
    done = true;
  }
  if (done) texarr.saveList();
  return done;
}

void _converoldbrushestonew::convert200to230(_brush& b, int32_t number) {
  _trail trail("convert200to230");
  const std::wstring path = textureOfOldNumber(number, false);
  const int n = std::min(numberOfTextures, int(texturef.size()));
  for (int i = 0; i < n; ++i)
    if (texturef[size_t(i)].relPath == path) {
      b.textureIndex = i;
      return;
    }
  if (!path.empty()) return;
  for (int i = 0; i < n; ++i)
    if (texturef[size_t(i)].id == number) {
      b.textureIndex = i;
      return;
    }
}
