/*
 * Keeps the second brush of a double brush in step with its main brush, in memory and on disk. The
 * link is a pair of indices into brushf, partner on one side and mainBrush on the other, because
 * growing the vector can move the records and leave pointers dangling. Partner file names are
 * built from the main brush's relative path, not the partner's own. At load time onLoadBrushes
 * appends and links the partners, then loadDoubleBrush fills them; later makeNewDoubleBrush
 * appends single ones and writes their files. Drawing with a partner's settings happens while a
 * _lentengine for it is in scope.
 */
#include "brush/double_brush.h"

#include <algorithm>
#include <string>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/painting_engine.h"
#include "foundation/strings.h"
#include "library/background_loader.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/brush_packages.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

_dblbrush dblb;

namespace {

// The count and the vector's length are separate, so both are checked.
bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

// A brush linked to itself counts as having no partner. The link back through mainBrush is not
// tested here; toggleDoubleBrush and proverka do that.
bool hasPartner(int i) {
  return validEntry(i) && validEntry(brushf[size_t(i)].partner) &&
         brushf[size_t(i)].partner != i;
}

// "Brush/Settings/" + the folder part of brush i's relative path, ending
// in "/", in the user data folder.
std::wstring categoryRoot(int i) {
  // appPath leaves the full path in the shared strPath, so it has to run right before strPath is
  // read. The index must already be valid.
  if (!appPath(L"Brush/Settings/")) return L"";
  return std::wstring(strPath) + deleteFilenameFromPath(brushf[size_t(i)].relPath);
}

std::wstring stemOf(int i) { return getFilenameFromPath(brushf[size_t(i)].relPath); }

}  // namespace

void _dblbrush::makeNewDoubleBrush(int i) {
  if (!validEntry(i)) return;
  // Held until the function returns, since the resize below can move all the records.
  const _loaderpause paused;
  brushf.resize(size_t(numberOfBrushes) + 1);
  const int d = numberOfBrushes++;
  // The old pointer may refer to freed storage after the resize, so it is derived again from the
  // index; with nothing selected it falls back to entry 0. The reference p is taken after the
  // resize for the same reason.
  brush = &brushf[size_t(std::max(currentBrush, 0))];
  _brush& p = brushf[size_t(d)];
  p.initTextures();
  p.init();
  p.group = -2;
  p.name = createRandomName(L"");
  p.mainBrush = i;
  p.resId = p.uniqueId = brushf[size_t(i)].uniqueId + 1;
  p.fullPath = categoryRoot(i) + L"Dbl/" + stemOf(i);
  int partners = 0;
  for (int k = 0; k < numberOfBrushes; ++k)
    if (brushf[size_t(k)].group == -2) ++partners;
  // The new entry is already in the count, so the first partner gets position 0.
  p.arrange = partners - 1;
  // The link has to be in place before the two saves below, which write no files without a
  // partner.
  brushf[size_t(i)].partner = d;
  brushf[size_t(i)].partnerCopy = d;
  brushf[size_t(i)].doubleOn = 1;
  {
    const _lentengine lent(1, &p);
    p.makeCircleFade();
    p.makeBrushPreviewBlack(true);
  }
  saveDoubleBrush(i);
  saveDefaultDoubleBrush(i);
}

void _dblbrush::toggleDoubleBrush(int i) {
  if (!validEntry(i)) return;
  if (brushf[size_t(i)].doubleOn) {
    // Just the switch is cleared. Partner, link and files stay, and switching on again reuses
    // them.
    brushf[size_t(i)].doubleOn = 0;
    return;
  }
  // A partner that does not point back belongs to some other brush, so a new one is made.
  if (!hasPartner(i) || brushf[size_t(brushf[size_t(i)].partner)].mainBrush != i) {
    bgloader.waitForLoadBrforms();
    bgloader.waitForLoadTextures();
    makeNewDoubleBrush(i);
  }
  // Taken after makeNewDoubleBrush, whose resize would invalidate an earlier reference.
  _brush& b = brushf[size_t(i)];
  // Switching on starts in painting mode; a masking mode from before the switch-off is not
  // restored.
  b.doubleOn = 1;
  b.partnerCopy = b.partner;
  bgloader.makeForCurBrushForceSelfPack(i);
  {
    _brush& p = brushf[size_t(b.partnerCopy)];
    const _lentengine lent(1, &p);
    if (p.textureOn) scaleTexture(int(p.textureScale.val), p.textureIndex);
  }
  shad.createCircleFadeTexture(1);
  shad.createBrgradTexture(1);
  if (brush) brush->makeBrushPreview();
}

void _dblbrush::enterToDoubleBrush() {
  if (hasPartner(currentBrush)) selectCurrentBrush(brushf[size_t(currentBrush)].partner);
}

void _dblbrush::backToMainBrush() {
  if (validEntry(currentBrush) && validEntry(brushf[size_t(currentBrush)].mainBrush))
    selectCurrentBrush(brushf[size_t(currentBrush)].mainBrush);
}

// Refreshes partnerCopy from partner, then checks that the entry exists and points back to the
// selected brush. A stale index that now hits another record fails the second test.
void _dblbrush::proverka() {
  if (!validEntry(currentBrush)) return;
  _brush& b = brushf[size_t(currentBrush)];
  if (!b.doubleOn) return;
  b.partnerCopy = b.partner;
  const int p = b.partnerCopy;
  if (p < 0 || p >= numberOfBrushes || p >= int(brushf.size()) || brushf[size_t(p)].mainBrush != currentBrush)
    b.doubleOn = 0;
}

void _dblbrush::loadDefaultDoubleBrush(int i) {
  if (!validEntry(i)) return;
  _brush& b = brushf[size_t(i)];
  const std::wstring stem = categoryRoot(i) + L"Default/Dbl/" + stemOf(i);
  if (hasPartner(i) && FileExistsWchar(stem + L".dat")) {
    _brush& p = brushf[size_t(b.partner)];
    p.loadBrush((stem + L".dat").c_str());
    p.loadBrushCtrl((stem + L".cdat").c_str());
    // Set again after loading, so that the entry stays brush i's partner whatever the file held.
    p.group = -2;
    p.mainBrush = i;
    const _lentengine lent(1, &p);
    p.makeCircleFade();
    p.makeBrushPreviewBlack(true);
    return;
  }
  // No factory copy: the partner keeps its settings and the link is refreshed.
  if (hasPartner(i)) {
    b.partnerCopy = b.partner;
  } else {
    b.doubleOn = 0;
    b.partnerCopy = 0;
  }
}

void _dblbrush::saveDoubleBrush(int i) {
  if (!validEntry(i)) return;
  const std::wstring folder = categoryRoot(i) + L"Dbl/";
  // The folder is made even when the checks below leave nothing to save.
  myCreateFolder(folder);
  const _brush& b = brushf[size_t(i)];
  if (b.group == -1 || !hasPartner(i)) return;
  _brush& p = brushf[size_t(b.partner)];
  const std::wstring stem = folder + stemOf(i);
  p.saveBrush((stem + L".dat").c_str());
  // With datOnly set, the settings file is all that is written; controls and previews keep their
  // old files.
  if (brtool.datOnly || b.isSeparator || b.isFolder) return;
  p.saveBrushCtrl((stem + L".cdat").c_str());
  p.saveBrushPreview((stem + L".pdat").c_str());
  p.saveBrushCirclefadePreview((stem + L".idat").c_str());
}

void _dblbrush::saveDefaultDoubleBrush(int i) {
  if (!hasPartner(i)) return;
  const std::wstring root = categoryRoot(i);
  myCreateFolder(root + L"Default");
  myCreateFolder(root + L"Default/Dbl");
  _brush& p = brushf[size_t(brushf[size_t(i)].partner)];
  const std::wstring stem = root + L"Default/Dbl/" + stemOf(i);
  // Previews are not stored with the factory copy, because loadDefaultDoubleBrush draws them anew.
  p.saveBrush((stem + L".dat").c_str());
  p.saveBrushCtrl((stem + L".cdat").c_str());
}

// Fills an existing partner, so the caller has to append and link it first, as onLoadBrushes does.
void _dblbrush::loadDoubleBrush(int i) {
  if (!validEntry(i)) return;
  const std::wstring folder = categoryRoot(i) + L"Dbl/";
  myCreateFolder(folder);
  if (brushf[size_t(i)].group == -1 || !hasPartner(i)) return;
  _brush& p = brushf[size_t(brushf[size_t(i)].partner)];
  const std::wstring stem = folder + stemOf(i);
  p.loadBrush((stem + L".dat").c_str());
  p.loadBrushCtrl((stem + L".cdat").c_str());
  p.fullPath = stem;
  if (bgloader.deferDecoding) return;  // the loader reads the previews
  // Both reads run before the test, so a missing stroke preview does not keep the icon from
  // loading.
  const bool a = p.loadBrushPreview((stem + L".pdat").c_str());
  const bool c = p.loadBrushCirclefadePreview((stem + L".idat").c_str());
  if (a || c) p.putPreviewDataToTextures();
  p.previewLoaded = 1;
}

// Works in two passes, because appending during the first would invalidate the reference b. With
// 10 brushes of which 3 and 7 have partner files, the partners become entries 10 and 11.
void _dblbrush::onLoadBrushes() {
  std::vector<int> noted;
  for (int f = 0; f < numberOfBrushes; ++f) {
    _brush& b = brushf[size_t(f)];
    if (b.group >= 0 && FileExistsWchar(categoryRoot(f) + L"Dbl/" + stemOf(f) + L".dat")) {
      noted.push_back(f);
    } else {
      b.doubleOn = 0;
      b.partnerCopy = 0;
    }
  }
  if (noted.empty()) return;
  // Remembers the selection as an index, since the resize can move the records brush points into.
  const int kept = brush ? int(brush - brushf.data()) : 0;
  const int first = numberOfBrushes;
  brushf.resize(size_t(first) + noted.size());
  brush = &brushf[size_t(std::max(kept, 0))];
  int partners = 0;
  for (int k = 0; k < first; ++k)
    if (brushf[size_t(k)].group == -2) ++partners;
  // Raised before the loop: loadDoubleBrush rejects partners at or beyond this count.
  numberOfBrushes = first + int(noted.size());
  for (size_t k = 0; k < noted.size(); ++k) {
    const int m = noted[k], d = first + int(k);
    _brush& p = brushf[size_t(d)];
    p.initTextures();
    p.init();
    p.group = -2;
    p.arrange = partners - 1;
    p.fullPath = categoryRoot(m) + L"Dbl/" + stemOf(m);
    p.name = createRandomName(L"");
    p.mainBrush = m;
    p.resId = p.uniqueId = brushf[size_t(m)].uniqueId + 1;
    brushf[size_t(m)].partner = d;
    brushf[size_t(m)].partnerCopy = d;
    loadDoubleBrush(m);
  }
}

// Asks for no linked partner, so leftover files go too. The partner's entry in the list is not
// touched.
void _dblbrush::deleteDoubleBrushFiles(int i) {
  if (!validEntry(i)) return;
  const std::wstring root = categoryRoot(i), stem = stemOf(i);
  for (const wchar_t* ext : {L".dat", L".cdat", L".pdat", L".idat"}) myDeleteFile(root + L"Dbl/" + stem + ext);
  for (const wchar_t* ext : {L".dat", L".cdat"}) myDeleteFile(root + L"Default/Dbl/" + stem + ext);
}

std::vector<std::pair<std::wstring, std::wstring>> _dblbrush::partnerFileMoves(const std::wstring& oldRel,
                                                                                const std::wstring& newRel) {
  std::vector<std::pair<std::wstring, std::wstring>> moves;
  if (!appPath(L"Brush/Settings/")) return moves;
  const std::wstring root = strPath;
  const std::wstring of = root + deleteFilenameFromPath(oldRel), on = getFilenameFromPath(oldRel);
  const std::wstring nf = root + deleteFilenameFromPath(newRel), nn = getFilenameFromPath(newRel);
  // Nothing is moved here, but the target folders must exist before the caller moves the files.
  myCreateFolder(nf + L"Dbl");
  // For a move from "Ink/Pen" to "Dry/Nib" the first pair is "Ink/Dbl/Pen.dat" to
  // "Dry/Dbl/Nib.dat", each under the settings folder. These four are listed whether or not they
  // exist; the factory pairs depend on their .dat file.
  for (const wchar_t* ext : {L".dat", L".cdat", L".idat", L".pdat"})
    moves.push_back({of + L"Dbl/" + on + ext, nf + L"Dbl/" + nn + ext});
  if (FileExistsWchar(of + L"Default/Dbl/" + on + L".dat")) {
    myCreateFolder(nf + L"Default");
    myCreateFolder(nf + L"Default/Dbl");
    for (const wchar_t* ext : {L".dat", L".cdat"})
      moves.push_back({of + L"Default/Dbl/" + on + ext, nf + L"Default/Dbl/" + nn + ext});
  }
  return moves;
}

bool _dblbrush::swapDoubleBrush(const std::wstring& oldRel, const std::wstring& newRel, int i) {
  // Having nothing to move counts as success.
  if (!hasPartner(i)) return true;
  return moveFilesChecked(partnerFileMoves(oldRel, newRel));
}

void _dblbrush::exportSingleBrush_Double(int i, FILE* f) {
  if (!hasPartner(i)) return;
  for (int32_t k = kElemDblDat; k <= kElemDblPdat; ++k) addElementToMainFile(k, i, f);
  _brush& p = brushf[size_t(brushf[size_t(i)].partner)];
  // A tip of kind 1 takes no form picture. For the others, the whole pack goes out if one is in
  // use, otherwise the single form.
  if (p.tipKind != 1) {
    if (p.formPackRes != -1 && !p.formsPack.names.empty())
      for (int k = 0; k < int(p.formsPack.names.size()); ++k)
        addElementToMainFile(kElemForm, p.formsPack.getId(k), f);
    else
      addElementToMainFile(kElemForm, p.formIndex, f);
  }
  if (p.textureOn) {
    addElementToMainFile(kElemTexture, p.textureIndex, f);
    if (p.texPack.on)
      for (int k = 0; k < int(p.texPack.names.size()); ++k)
        addElementToMainFile(kElemTexture, p.texPack.getTexId(k), f);
  }
}
