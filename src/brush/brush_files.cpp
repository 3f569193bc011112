// Brush settings files (".dat"): the settings body, the brush's place in the
// list (Main section) and its presets (Presets section).
//
// Contents
//   1. The settings body, row by row
//   2. Repairs after reading
//   3. Sections and preset records
//   4. The settings file
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "brush/brush.h"
#include "brush/brush_body.h"
#include "brush/brush_globals.h"
#include "brush/brush_records.h"
#include "library/brush_icons.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "platform/message_boxes.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

// Version 250 is also the lowest one for which loadBrush looks for the two sections after the
// body.
constexpr int32_t kFileVersion = 250;
// Nesting of frames: the Main section holds record frames; the Presets section holds preset
// frames, each with a body chunk and a controls chunk.
constexpr int32_t kTagMain = 10001;
constexpr int32_t kTagMainRecord = 1001;
constexpr int32_t kTagPresets = 10102;
constexpr int32_t kTagPreset = 4410102;
constexpr int32_t kTagPresetBody = 2001;
constexpr int32_t kTagPresetControls = 2002;

// Caps on counts read from a file; each is also checked against the bytes
// the file still holds.
constexpr int32_t kMaxPresets = 10000;
constexpr int32_t kMaxPackEntries = 1000;
constexpr int32_t kMaxStoredControls = 1 << 20;  // only the first 30 are kept
constexpr long kMinControlBytes = 17 + 16 + 7;   // flags, floats, curve flags
// The three tail bytes make a preset control at least 43 bytes, so a count of 30 needs 1290 bytes
// still to come.
constexpr long kMinPresetControlBytes = kMinControlBytes + 3;

// =============================================================================
// 1. The settings body, row by row
// =============================================================================

// What a body needs besides the settings themselves.
struct _bodycontext {
  // The defaults of these two flags fit the writer and presets, whose bodies carry both rows; only
  // loadBrush changes them, from the file's version.
  bool hasGpuFlag = true;      // row 105
  bool hasTextureName = true;  // row 125
  int32_t partnerIndex = 0;    // reading: the owning brush's partner
  int32_t textureIdRead = 0;   // reading: the stored texture id, for old files
  int32_t iconIdRead = 0;      // reading: the stored icon id, for old files
  // Shows how far a short body got: a value below 138 tells afterBodyRead that the texture pack
  // rows were missing.
  int lastRow = 0;             // reading: the last row read completely
  bool texNamesRead = false;   // reading: the texture pack list was read
};

// Checks the list's separate count as well as its real size, so a count that disagrees with the
// vector cannot lead past its end.
template <class T>
bool validIndex(int32_t i, const std::vector<T>& list, int32_t valid) {
  return i >= 0 && i < valid && i < int32_t(list.size());
}

// Percent values are stored as an offset from 100: 150 is written as 0.5, and decodeVal gives 100
// * 0.5 + 100 = 150. The rounded coding writes 149.6 as 0.5 too, so the fraction is lost on
// reading.
float encodeVal(float v, _paramcoding coding) {
  switch (coding) {
    case _paramcoding::percent: return (v - 100) / 100;
    case _paramcoding::roundedPercent: return (std::round(v) - 100) / 100;
    default: return v;
  }
}

float decodeVal(float x, _paramcoding coding) {
  return coding == _paramcoding::plain ? x : 100 * x + 100;
}

// Must match the size of the member the row points to, because these rows copy raw bytes to and
// from it. A colour is four floats; i32 and f32 fall under the default.
size_t fieldBytes(_rowkind kind) {
  switch (kind) {
    case _rowkind::u8: return 1;
    case _rowkind::color: return sizeof(_rgbaf);
    default: return 4;
  }
}

// Writes exactly what readRow expects for the same row; the body has no row numbers or lengths, so
// one byte more or less shifts every later row. List positions are written as ids, with 0 where
// the index is not valid.
void writeRow(_recordwriter& w, _brushsettings& s, const _bodyrow& row,
              const _bodycontext& c) {
  switch (row.kind) {
    case _rowkind::paramMin: w.f32((s.*kBrushParams[row.param].member).min); break;
    case _rowkind::paramMax: {
      const _paramdef& d = kBrushParams[row.param];
      w.f32(encodeVal((s.*d.member).val, d.coding));
      break;
    }
    case _rowkind::u8:
    case _rowkind::i32:
    case _rowkind::f32:
    case _rowkind::color: w.bytes(row.at(s), fieldBytes(row.kind)); break;
    case _rowkind::curve: w.curve(s.hardnessCurve); break;
    case _rowkind::gradient: {
      // The stops live in a fixed array, so the count is clamped before it sizes the copy; the
      // reader refuses a count above the same limit.
      int32_t n = s.grad.count;
      if (n < 0) n = 0;
      if (n > _gradientmini::kMaxStops) n = _gradientmini::kMaxStops;
      w.i32(n);
      w.bytes(s.grad.stops, sizeof(_gradstop) * size_t(n));
      break;
    }
    case _rowkind::formId:
      w.i32(validIndex(s.formIndex, brformf, numberOfBrforms) ? brformf[size_t(s.formIndex)].id : 0);
      break;
    // The index is clamped into the list, and an empty list gives 0. readRow discards this id and
    // takes the partner index from its context, but the four bytes must still be there.
    case _rowkind::partner: {
      int32_t p = s.partnerCopy;
      if (p >= int32_t(brushf.size())) p = int32_t(brushf.size()) - 1;
      if (p < 0) p = 0;
      w.i32(brushf.empty() ? 0 : brushf[size_t(p)].uniqueId);
      break;
    }
    // Writes the count row and the ids row together; the covered row after it adds nothing. An
    // unknown form keeps its place as id 0, so the number of ids still equals the count.
    case _rowkind::formPack: {
      const int32_t n = int32_t(s.formsPack.names.size());
      w.i32(n);
      for (int32_t i = 0; i < n; ++i) {
        const int k = s.formsPack.getId(i);  // heals an unknown name in the brush too
        w.i32(validIndex(k, brformf, numberOfBrforms) ? brformf[size_t(k)].id : 0);
      }
      break;
    }
    case _rowkind::iconId: {
      const int32_t i = s.iconIndex;
      w.i32(i >= 0 && i < int32_t(brprev.icons.size()) ? brprev.icons[size_t(i)].wri : 0);
      break;
    }
    case _rowkind::textureId:
      w.i32(validIndex(s.textureIndex, texturef, numberOfTextures)
                ? texturef[size_t(s.textureIndex)].id
                : 0);
      break;
    case _rowkind::gpuFlag:
      if (c.hasGpuFlag) w.u8(s.gpuFl);
      break;
    case _rowkind::textureName:
      if (c.hasTextureName)
        w.wstring(validIndex(s.textureIndex, texturef, numberOfTextures)
                      ? texturef[size_t(s.textureIndex)].name
                      : std::wstring());
      break;
    case _rowkind::texPackOn: w.u8(s.texPack.on); break;
    // The stored meaning is the reverse of the member's: a brush that follows the global
    // stabiliser writes 0.
    case _rowkind::ownStabiliser: w.u8(s.followsGlobalStabilizer ? 0 : 1); break;
    case _rowkind::texPackNames:
      w.i32(int32_t(s.texPack.names.size()));
      for (const std::wstring& n : s.texPack.names) w.wstring(n);
      break;
    case _rowkind::covered:
    case _rowkind::unset: break;
  }
}

// Reads one row into s. Values that need decoding or lookup go through a local first, so a failed
// read leaves the setting as it was.
void readRow(_recordreader& r, _brushsettings& s, const _bodyrow& row, _bodycontext& c) {
  switch (row.kind) {
    case _rowkind::paramMin: r.f32((s.*kBrushParams[row.param].member).min); break;
    case _rowkind::paramMax: {
      const _paramdef& d = kBrushParams[row.param];
      float x;
      if (r.f32(x)) (s.*d.member).val = decodeVal(x, d.coding);
      break;
    }
    case _rowkind::u8:
    case _rowkind::i32:
    case _rowkind::f32:
    case _rowkind::color: r.bytes(row.at(s), fieldBytes(row.kind)); break;
    case _rowkind::curve: r.curve(s.hardnessCurve); break;
    // Count and stops are taken over together, after both were read; a file ending inside the
    // stops leaves the old gradient whole.
    case _rowkind::gradient: {
      int32_t n;
      _gradstop stops[_gradientmini::kMaxStops];
      if (r.count(n, _gradientmini::kMaxStops, sizeof(_gradstop)) &&
          r.bytes(stops, sizeof(_gradstop) * size_t(n))) {
        std::memcpy(s.grad.stops, stops, sizeof(_gradstop) * size_t(n));
        s.grad.count = n;
      }
      break;
    }
    case _rowkind::formId: {
      int32_t id;
      if (r.i32(id)) s.formIndex = findIdbyWri(id);
      break;
    }
    case _rowkind::partner: {
      int32_t ignored;
      if (r.i32(ignored)) s.partnerCopy = c.partnerIndex;
      break;
    }
    // Ids become form paths. An id with no loaded form adds an empty name instead of being
    // dropped, so the other entries keep their positions. The pack is replaced only after the last
    // id was read.
    case _rowkind::formPack: {
      int32_t n;
      if (!r.count(n, kMaxPackEntries, 4)) break;
      std::vector<std::wstring> names;
      for (int32_t i = 0; i < n; ++i) {
        int32_t id;
        if (!r.i32(id)) return;
        const int k = findIdbyWri(id);
        names.push_back(validIndex(k, brformf, numberOfBrforms) ? brformf[size_t(k)].relPath
                                                                : std::wstring());
      }
      s.formsPack.names = std::move(names);
      break;
    }
    case _rowkind::iconId: {
      int32_t id;
      if (!r.i32(id)) break;
      c.iconIdRead = id;
      // Icon 0 is the fallback when no icon has this id; the id itself goes back to the caller
      // through the context.
      s.iconIndex = 0;
      for (size_t i = 0; i < brprev.icons.size(); ++i)
        if (brprev.icons[i].wri == id) {
          s.iconIndex = int32_t(i);
          break;
        }
      break;
    }
    // Only resets the index. The texture is found later: by name at row 125, or in files before
    // version 230 by convert200to230 from the id kept here.
    case _rowkind::textureId:
      if (r.i32(c.textureIdRead)) s.textureIndex = 0;
      break;
    case _rowkind::gpuFlag:
      if (c.hasGpuFlag) r.u8(s.gpuFl);
      break;
    case _rowkind::textureName: {
      std::wstring name;
      if (!c.hasTextureName || !r.wstring(name)) break;
      // The search stays within both the count and the vector. With no match, the index 0 set by
      // the texture id row remains.
      const int32_t n = std::min(numberOfTextures, int32_t(texturef.size()));
      for (int32_t i = 0; i < n; ++i)
        if (texturef[size_t(i)].name == name) {
          s.textureIndex = i;
          break;
        }
      break;
    }
    case _rowkind::texPackOn: r.u8(s.texPack.on); break;
    case _rowkind::ownStabiliser: {
      // Files from before brushes could follow the global stabiliser hold 1
      // here and keep their own settings; any other value than 0 or 1 is
      // damage and changes nothing.
      uint8_t own;
      if (r.u8(own) && own <= 1) s.followsGlobalStabilizer = own == 0;
      break;
    }
    // The list is swapped in only when complete. An empty list is still taken over, but
    // texNamesRead stays false, so afterBodyRead does not ask the pack for a texture.
    case _rowkind::texPackNames: {
      int32_t n;
      if (!r.count(n, kMaxPackEntries, 4)) break;
      std::vector<std::wstring> names(static_cast<size_t>(n));
      for (std::wstring& name : names)
        if (!r.wstring(name)) return;
      s.texPack.names = std::move(names);
      c.texNamesRead = n > 0;
      break;
    }
    case _rowkind::covered:
    case _rowkind::unset: break;
  }
}

// Both ends are included. Callers split the body into ranges where the settings file puts a field
// of the brush itself between two rows.
void writeRows(_recordwriter& w, _brushsettings& s, int from, int to, const _bodycontext& c) {
  for (int row = from; row <= to; ++row) writeRow(w, s, kBody[size_t(row)], c);
}

// The second check keeps a row that was cut off out of lastRow. Rows after the stop keep the
// values s had before.
void readRows(_recordreader& r, _brushsettings& s, int from, int to, _bodycontext& c) {
  for (int row = from; row <= to && !r.stopped(); ++row) {
    readRow(r, s, kBody[size_t(row)], c);
    if (!r.stopped()) c.lastRow = row;
  }
}

// =============================================================================
// 2. Repairs after reading
// =============================================================================

std::wstring firstTextureName() { return texturef.empty() ? std::wstring() : texturef[0].relPath; }

// What every body gets after reading, in settings files and presets alike.
void afterBodyRead(_brushsettings& s, const _bodycontext& c) {
  const float prefMax = maxBrushSizePref();
  for (const _paramdef& d : kBrushParams) {
    _property& p = s.*d.member;
    switch (d.read) {
      case _paramread::spacing:
        // Not a positive number (NaN included) would stall the dab spacing.
        if (!(p.val > 0)) p.val = 0.0001f;
        p.val2 = 1;
        break;
      // The limit comes from the user's preference and not from the file, so a brush saved under a
      // larger limit is cut down to the current one.
      case _paramread::prefLimit:
        p.max = prefMax;
        if (p.val > p.max) p.val = p.max;
        if (p.min > p.max) p.min = p.max;
        break;
      // val is clamped before min because min is bounded by it: val 1.4 with min 1.2 ends as 1 and
      // 1, and val 0.3 with min 0.5 ends as 0.3 and 0.3.
      case _paramread::unitClamp:
        if (p.val < 0) p.val = 0;
        if (p.val > 1) p.val = 1;
        if (p.min < 0) p.min = 0;
        if (p.min > p.val) p.min = p.val;
        break;
      case _paramread::asRead: break;
    }
  }
  // The first texture of an active pack takes precedence over the texture the body named.
  if (s.texPack.on && c.texNamesRead) s.textureIndex = s.texPack.getTexId(0);
  // A file too old to hold the texture pack has it switched off.
  if (c.lastRow < 138) {
    s.texPack.on = 0;
    s.texPack.names.assign(1, firstTextureName());
  }
  // The icon is not stored; it follows from the source flags and must be refreshed whenever they
  // may have changed.
  for (_control& k : s.ctrl) k.updateIcon();
}

// What a settings file gets after reading, beyond afterBodyRead.
void afterFileRead(_brush& b, int32_t version) {
  b.nanFix();
  for (const _paramdef& d : kBrushParams) {
    _property& p = b.*d.member;
    // Small values collapse to nearly nothing: 0.05 becomes 0.001 with min 0, while 0.1 stays.
    // Presets do not get this repair, as they pass only through afterBodyRead.
    if (d.fix == _paramfix::jitterFloor && p.val < 0.1f) {
      p.val = 0.001f;
      p.val2 = d.fixCur;
      p.min = 0;
    }
  }
  if (version <= 200) {
    // Older files kept the colour variations in degrees and halves.
    b.hueShift.val = b.hueShift.val / 360 + 0.5f;
    // Maps a range centred on 0 to one centred on 0.5: 0.4 becomes 0.7, and 0 becomes 0.5.
    b.saturationShift.val = b.saturationShift.val * 0.5f + 0.5f;
    b.brightnessShift.val = b.brightnessShift.val * 0.5f + 0.5f;
    // On the new scale 0.5 means no shift, so all three minimums are set there and the stored ones
    // dropped.
    b.hueShift.min = b.saturationShift.min = b.brightnessShift.min = 0.5f;
  }
  if (version <= 210) b.hardnessCurveOn = 1;
  _property& sp = b.spacing;
  // The value 5000 marks the present scale. It is saved with the spacing (row 65), so a converted
  // brush is not scaled again at its next load.
  if (sp.max != 5000) {
    // Older spacings were a fraction of the size on a shorter scale.
    if (!b.spacingAbsolute) {
      float g = sp.val, a = sp.min;
      if (sp.max > 20) {
        g /= 10;
        a /= 10;
      }
      // With max above 20, val 10 and min 5 first become g = 1 and a = 0.5; then val is (1 + 1) *
      // 25 = 50 and min 0.5 * (50 / 1) = 25. The ratio of min to val is kept, and g must not be 0.
      sp.val = (1 + g) * 25;
      sp.min = a * (sp.val / g);
    } else if (sp.max <= 20) {
      // Absolute spacings on the short scale only grow tenfold: 15 becomes 150.
      sp.val *= 10;
      sp.min *= 10;
    }
    sp.max = 5000;
  }
}

// =============================================================================
// 3. Sections and preset records
// =============================================================================

void writePreset(_recordwriter& w, _brushsettings& p) {
  // A preset has no version of its own, so its body is written with the default context, and
  // readPreset relies on the same defaults.
  const _bodycontext c;
  w.beginFrame(kTagPreset);
  w.beginFrame(kTagPresetBody);
  w.wstring(p.presetName);
  writeRows(w, p, 1, kBodyRows, c);
  w.endFrame();
  w.beginFrame(kTagPresetControls);
  w.i32(kControls);
  // Unlike the dynamics file, a preset keeps the three tail bytes inside each control record;
  // readPreset must ask for them too.
  for (const _control& k : p.ctrl) writeControlRecord(w, k, true);
  w.endFrame();
  w.endFrame();
}

void readPreset(_recordreader& r, _brushsettings& p, int32_t partnerIndex) {
  int32_t tag;
  if (!r.enterFrame(tag)) return;
  // A frame of another kind is reported and stepped over, with p unchanged; the load itself goes
  // on.
  if (tag != kTagPreset) {
    MessageBoxMy(0, L"Error read preset Section", L"error", 0);
    r.leaveFrame();
    return;
  }
  while (!r.stopped() && r.left() >= 8) {
    int32_t chunk;
    if (!r.enterFrame(chunk)) break;
    if (chunk == kTagPresetBody) {
      // Each body needs a fresh context, or lastRow and texNamesRead of an earlier one would steer
      // the repairs of this one.
      _bodycontext c;
      c.partnerIndex = partnerIndex;
      r.wstring(p.presetName);
      readRows(r, p, 1, kBodyRows, c);
      afterBodyRead(p, c);
    } else if (chunk == kTagPresetControls) {
      int32_t n;
      // Controls beyond the brush's 30 are not read; leaving the chunk's frame has to step over
      // them. With fewer stored, the remaining controls keep their values.
      if (r.count(n, kMaxStoredControls, kMinPresetControlBytes))
        for (int32_t i = 0; i < n && i < kControls; ++i) readControlRecord(r, p.ctrl[i], true);
      for (_control& k : p.ctrl) k.updateIcon();
    } else {
      r.leaveFrame();  // a chunk of another kind ends the record
      break;
    }
    r.leaveFrame();
  }
  r.leaveFrame();
}

// Everything reading a settings file may change, so that a damaged file
// changes nothing: filled from the brush, read into, then committed.
struct _brushimage {
  _brushsettings s;
  int32_t version = 0;
  int32_t group = 0, arrange = 0;
  uint8_t textureChoice = 0;
  std::wstring name;
  _definekeybase hotkey;
  uint8_t isFolder = 0, folderOpen = 1, isSeparator = 0;
  int32_t folderIdRead = -1, folderSlotRead = -1;
  std::wstring folderNameRead;
  int32_t curPreset = -1;
  std::vector<_brushsettings> presets, partnerPresets;

  // s(b) copies just the settings part of the brush. What the file lacks is therefore committed
  // back with the value the brush already had. The version is left at 0, since loadBrush reads it
  // first.
  explicit _brushimage(const _brush& b)
      : s(b), group(b.group), arrange(b.arrange), textureChoice(b.textureChoice),
        name(b.name), hotkey(b.hotkey), isFolder(b.isFolder), folderOpen(b.folderOpen),
        isSeparator(b.isSeparator), folderIdRead(b.folderIdRead),
        folderSlotRead(b.folderSlotRead), folderNameRead(b.folderNameRead),
        curPreset(b.curPreset), presets(b.presets), partnerPresets(b.partnerPresets) {}

  void commitTo(_brush& b) {
    // Assigning through the base type replaces the settings and leaves the rest of the brush
    // alone: its list links, ids, bristles, buffers and textures. The image is moved from, so it
    // can be committed only once.
    static_cast<_brushsettings&>(b) = std::move(s);
    b.fileVersion = version;
    b.group = group;
    b.arrange = arrange;
    b.textureChoice = textureChoice;
    b.name = std::move(name);
    b.hotkey = hotkey;
    b.isFolder = isFolder;
    b.folderOpen = folderOpen;
    b.isSeparator = isSeparator;
    b.folderIdRead = folderIdRead;
    b.folderSlotRead = folderSlotRead;
    b.folderNameRead = std::move(folderNameRead);
    b.curPreset = curPreset;
    b.presets = std::move(presets);
    b.partnerPresets = std::move(partnerPresets);
  }
};

void readSectionMain(_recordreader& r, _brushimage& img) {
  int32_t tag;
  if (!r.enterFrame(tag)) return;
  if (tag != kTagMain) {
    // Reported but not marked as damage, so loadBrush still goes on to the Presets section.
    MessageBoxMy(0, L"Error read Main Section", L"error", 0);
    r.leaveFrame();
    return;
  }
  // A later record overwrites an earlier one; another tag ends the section.
  while (!r.stopped() && r.left() >= 8) {
    int32_t record;
    if (!r.enterFrame(record)) break;
    if (record != kTagMainRecord) {
      r.leaveFrame();
      break;
    }
    r.u8(img.isFolder);
    r.u8(img.folderOpen);
    // The folder is only noted as id, place and name; the brush's folder index stays as it is
    // until the whole list is loaded.
    r.i32(img.folderIdRead);
    r.i32(img.folderSlotRead);
    r.wstring(img.folderNameRead);
    r.u8(img.isSeparator);
    r.leaveFrame();
  }
  r.leaveFrame();
}

void readSectionPresets(_recordreader& r, _brushimage& img, int32_t partnerIndex) {
  int32_t tag;
  if (!r.enterFrame(tag)) return;
  if (tag != kTagPresets) {
    MessageBoxMy(0, L"Error read Presets Section", L"error", 0);
    r.leaveFrame();
    return;
  }
  int32_t n;
  if (r.i32(img.curPreset) && r.count(n, kMaxPresets, 8)) {
    // The lists start as copies of the brush's own, so resizing keeps existing entries, and a
    // preset record with a chunk missing leaves the old values there. New entries start from the
    // defaults.
    img.presets.resize(size_t(n));
    // Both lists get the same length even when no partner presets follow, so that index i is valid
    // in both.
    img.partnerPresets.resize(size_t(n));
    for (_brushsettings& p : img.presets) readPreset(r, p, partnerIndex);
    uint8_t hasPartner = 0;
    if (r.u8(hasPartner) && hasPartner == 1)
      for (_brushsettings& p : img.partnerPresets) readPreset(r, p, partnerIndex);
  }
  r.leaveFrame();
}

}  // namespace

// =============================================================================
// 4. The settings file
// =============================================================================

void _brush::saveBrush_sectionMain(FILE* f) {
  _recordwriter w(f);
  // An entry outside any folder writes -1, -1 and a single space, the same values a new brush
  // starts with.
  const bool inFolder = folder >= 0 && folder < int32_t(brushf.size());
  w.beginFrame(kTagMain);
  w.beginFrame(kTagMainRecord);
  w.u8(isFolder);
  w.u8(folderOpen);
  w.i32(inFolder ? brushf[size_t(folder)].uniqueId : -1);
  w.i32(inFolder ? brushf[size_t(folder)].arrange : -1);
  w.wstring(inFolder ? brushf[size_t(folder)].name : std::wstring(L" "));
  w.u8(isSeparator);
  w.endFrame();
  w.endFrame();
}

void _brush::saveBrush_Preset(_brushsettings* p, FILE* f) {
  _recordwriter w(f);
  writePreset(w, *p);
}

void _brush::saveBrush_sectionPresets(FILE* f) {
  _recordwriter w(f);
  const int32_t n = int32_t(presets.size());
  w.beginFrame(kTagPresets);
  w.i32(curPreset);
  w.i32(n);
  for (_brushsettings& p : presets) writePreset(w, p);
  const uint8_t hasPartner = partner >= 0 ? 1 : 0;
  w.u8(hasPartner);
  if (hasPartner) {
    // The partner list has no count of its own in the file; the reader takes as many records as
    // there are presets. With 3 presets and 1 partner preset, two default entries are added, and
    // they stay in the brush after saving.
    partnerPresets.resize(size_t(n));
    for (_brushsettings& p : partnerPresets) writePreset(w, p);
  }
  w.endFrame();
}

void _brush::saveBrush_sections(FILE* f) {
  saveBrush_sectionMain(f);
  saveBrush_sectionPresets(f);
}

bool _brush::saveBrush(const wchar_t* path) {
  const bool ok = saveThroughTemporary(path, [this](FILE* f) {
    _recordwriter w(f);
    const _bodycontext c;
    w.i32(kFileVersion);
    w.i32(group);
    // Fields of the brush itself sit between the row ranges: the name after row 15, the hot key
    // after 55, the place after 60 and the texture choice after 84. loadBrush must split the rows
    // at the same points.
    writeRows(w, *this, 1, 15, c);
    w.wstring(name);
    writeRows(w, *this, 16, 55, c);
    w.bytes(hotkey.key, 4);
    writeRows(w, *this, 56, 60, c);
    w.i32(arrange);
    writeRows(w, *this, 61, 84, c);
    w.u8(textureChoice);
    writeRows(w, *this, 85, kBodyRows, c);
    // The sections open writers of their own on the same file, so this writer's result is checked
    // before they start.
    if (!w.ok()) return false;
    saveBrush_sections(f);
    return true;
  });
  if (!ok) MessageBoxMy(0, (std::wstring(L"Can not save brush file ") + path).c_str(), L"Error", 0);
  return ok;
}

int _brush::loadBrush(const wchar_t* path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return 0;
  _recordreader r(f);
  // All reading goes into this copy; the brush itself is not touched before commitTo.
  _brushimage img(*this);
  _bodycontext c;
  c.partnerIndex = partner;
  // A file too short for its version holds no brush at all.
  if (!r.i32(img.version)) r.markDamaged();
  // Must be set before the rows are read: taking row 105 or 125 from a file that does not hold it
  // would shift everything after it.
  c.hasGpuFlag = img.version >= 200;
  c.hasTextureName = img.version >= 230;
  r.i32(img.group);
  readRows(r, img.s, 1, 15, c);
  r.wstring(img.name);
  readRows(r, img.s, 16, 55, c);
  r.bytes(img.hotkey.key, 4);
  readRows(r, img.s, 56, 60, c);
  r.i32(img.arrange);
  readRows(r, img.s, 61, 84, c);
  r.u8(img.textureChoice);
  readRows(r, img.s, 85, kBodyRows, c);
  afterBodyRead(img.s, c);
  // Skipped sections leave the presets, the folder data and the current preset as the copy took
  // them from the brush.
  if (img.version >= 250 && !brtool.skipSections && !r.stopped()) {
    readSectionMain(r, img);
    readSectionPresets(r, img, partner);
  }
  std::fclose(f);
  // Damage is checked before anything is committed. A file that merely ends early is not refused,
  // since older versions have fewer rows.
  if (r.damaged()) {
    MessageBoxMy(0, (std::wstring(L"Damaged brush file ") + path).c_str(), L"Error", 0);
    return 0;
  }

  img.commitTo(*this);
  iconIdRead = c.iconIdRead;
  // Such a file says nothing about the GPU, so gpuFl still holds the brush's earlier value;
  // bristle brushes get 0 instead.
  if (!c.hasGpuFlag && isBristle) gpuFl = 0;
  _keystate::fixDefKey150(&hotkey);
  // These files name their texture only by id, which the conversion receives here. The pending
  // save then writes the brush in the current format.
  if (fileVersion < 230) {
    cobton.convert200to230(*this, c.textureIdRead);
    savePending = 1;
  }
  // Runs after the commit because it works on the whole brush; fileVersion is by then the version
  // just read.
  afterFileRead(*this, fileVersion);
  return 1;
}
