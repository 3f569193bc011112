// Brush settings files: a saved brush loads back equal; hand-made files of
// older versions, short files, presets with unknown chunks and damaged
// files load as the format says; the byte that tells whether the brush
// follows the global stabiliser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <map>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush_test_support.h"
#include "foundation/options.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"

using brushtest::Bytes;
using brushtest::kNaN;

namespace {

// The settings body as the format lists it, one letter per row 1..154:
// f float, b byte, i int32, c colour (4 floats), C curve, G gradient, P form
// pack, W texture name, T texture pack names, g GPU flag; '-' continues the
// field before.
constexpr char kRowTypes[] =
    "ffffffbfff" "fffbcffbbC" "ffffiiffff" "bbffffffbi" "fffffffbff"
    "ibibcbffff" "bffbfbbbbf" "ffibbbG-iP" "-iiibbbbbb" "bbbbfffbbb"
    "ffbfgbbbbb" "bbbbfbbfff" "fbbfWfbbbb" "bffbiffbiT" "-bffbbffii" "ffbb";
// 154 letters and the terminating zero. Row n is the letter at index n - 1.
static_assert(sizeof(kRowTypes) == 155);

// Gives each row a value of its own, for example 0.172 for row 72, so a field read from the wrong
// row shows up in the comparison.
float rowFloat(int row) { return 0.1f + row / 1000.f; }

// A hand-made file: its bytes and where each row starts and ends.
struct HandFile {
  Bytes bytes;
  // Indexed by row number, so element 0 stays unused. The offsets count from the start of bytes
  // and let a test cut the file at a row or overwrite one field.
  size_t rowStart[155] = {}, rowEnd[155] = {};
  size_t nameAt = 0;
};

using Overrides = std::map<int, double>;

// Writes rows from to to inclusive. Overrides reach only the letters f, b, i and g; colours,
// curves and the other composite rows are the same in each file. With preset set, the texture name
// and the GPU flag are written whatever the version.
void handRows(HandFile& h, int version, int from, int to, const Overrides& o, bool preset = false) {
  Bytes& b = h.bytes;
  for (int row = from; row <= to; ++row) {
    h.rowStart[row] = b.size();
    const auto it = o.find(row);
    const bool over = it != o.end();
    switch (kRowTypes[row - 1]) {
      case 'f': b.f32(over ? float(it->second) : rowFloat(row)); break;
      case 'b': b.u8(over ? uint8_t(it->second) : uint8_t(row)); break;
      case 'i': b.i32(over ? int32_t(it->second) : row); break;
      case 'c': b.f32(row + 0.1f).f32(row + 0.2f).f32(row + 0.3f).f32(row + 0.4f); break;
      case 'C': b.curve({{0, 1}, {0.5, 0.25}, {1, 0}}); break;
      case 'G':
        b.i32(3);
        // Stops at 0, 0.5 and 1, written as raw structs, so these files depend on the memory
        // layout of _gradstop being the layout in the file.
        for (int k = 0; k < 3; ++k) {
          _gradstop s;
          s.pos = k * 0.5f;
          s.r = 0.25f * k;
          b.raw(&s, sizeof s);
        }
        break;
      case 'P': b.i32(1).i32(7); break;
      case 'W':
        // The row takes no bytes at all in files before version 230, so the following rows move
        // up. The GPU flag below does the same before version 200.
        if (preset || version >= 230) b.wstr(L"paper");
        break;
      case 'T': b.i32(2).wstr(L"t/a").wstr(L"t/b"); break;
      case 'g':
        if (preset || version >= 200) b.u8(over ? uint8_t(it->second) : uint8_t(row));
        break;
      default: break;
    }
    // For a '-' row start and end are equal, since its bytes were written with the row before.
    h.rowEnd[row] = b.size();
  }
}

// Builds a settings file without sections. The rows are written in runs because some fields stand
// between them: the name after row 15, four hotkey bytes after row 55, the arrange slot 9 after
// row 60 and the texture choice after row 84. The fourth hotkey byte is 250 on purpose, a value
// the reader has to replace.
HandFile handFile(int version, const Overrides& o = {}) {
  HandFile h;
  Bytes& b = h.bytes;
  b.i32(version).i32(5);
  handRows(h, version, 1, 15, o);
  h.nameAt = b.size();
  b.wstr(L"Hand");
  handRows(h, version, 16, 55, o);
  b.u8(1).u8(2).u8(3).u8(250);
  handRows(h, version, 56, 60, o);
  b.i32(9);
  handRows(h, version, 61, 84, o);
  b.u8(1);
  handRows(h, version, 85, 154, o);
  return h;
}

// A control record with a pressure source and a recognisable range.
void handControl(Bytes& b, bool tail) {
  // The first source byte is pressure. The first graph flag is set and followed by a flat curve at
  // 0.5, and the other six graphs have none. With tail, the off flag and the two fade flags end
  // the record instead of standing in blocks behind all records.
  b.u8(1);
  for (int k = 1; k < 17; ++k) b.u8(0);
  b.f32(10).f32(90).f32(3.5f).f32(250);
  b.u8(1).curve({{0, 0.5}, {1, 0.5}});
  for (int k = 1; k < 7; ++k) b.u8(0);
  if (tail) b.u8(0).u8(1).u8(0);
}

// Frames nest: the record 4410102 holds chunk 2001 with the name and settings and chunk 2002 with
// the controls. Each close patches the length of its own frame, so the inner ones must be closed
// before the record.
void handPreset(Bytes& b, const std::wstring& name, bool unknownChunk) {
  const size_t rec = b.open(4410102);
  const size_t body = b.open(2001);
  b.wstr(name);
  HandFile h;
  // In a preset the 154 rows run without the fields that handFile puts between them. They are
  // built in a HandFile of their own, so its row offsets do not apply to b.
  handRows(h, 250, 1, 154, {{65, 5000}, {138, 0}}, true);
  b.raw(h.bytes.b.data(), h.bytes.size());
  b.close(body);
  const size_t ctrl = b.open(2002);
  // One control only, so a preset read from this keeps its defaults from control 1 on.
  b.i32(1);
  handControl(b, true);
  b.close(ctrl);
  if (unknownChunk) {
    const size_t junk = b.open(7777);
    b.i32(1).i32(2).i32(3);
    b.close(junk);
    const size_t late = b.open(2001);  // after an unknown chunk nothing is read
    b.wstr(L"too late");
    b.close(late);
  }
  b.close(rec);
}

// A brush saved again: the bytes every stored field makes.
std::vector<uint8_t> savedBytes(_brush& b, const std::string& path) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns one.
  EXPECT_TRUE(b.saveBrush(brushtest::widen(path).c_str()));
  return brushtest::readBytes(brushtest::widen(path));
}

class BrushFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = cvtest::freshFolder("brushfiles");
    // Reading limits sizes to this preference, which is why the tests expect a size maximum of
    // 1000.
    opt.maxBrushSize.val = 1000;
    // The names and relative paths match what handRows writes: the texture name "paper" is index
    // 1, and the pack names are the relPath values of both entries. numberOfTextures has to agree
    // with the length of the list.
    texturef.assign(2, _texture());
    texturef[0].name = L"grain";
    texturef[0].relPath = L"t/a";
    texturef[1].name = L"paper";
    texturef[1].relPath = L"t/b";
    for (_texture& t : texturef) t.present = 1;
    numberOfTextures = 2;
  }
  void TearDown() override {
    texturef.clear();
    numberOfTextures = 0;
    brushf.clear();
    numberOfBrushes = 0;
  }
  std::wstring file(const std::string& name, const Bytes& b) {
    return brushtest::writeBytes(dir + "/" + name, b.b);
  }
  std::string dir;
  brushtest::MessageCapture messages;
};

}  // namespace

TEST_F(BrushFiles, SavedBrushLoadsBackEqual) {
  // Slot 1 is the folder and slot 2 the partner of the brush below. The brush refers to them by
  // index, while the file stores the folder's unique id, 4444.
  brushf.assign(3, _brush());
  numberOfBrushes = 3;
  brushf[1].isFolder = 1;
  brushf[1].uniqueId = 4444;
  brushf[1].arrange = 6;
  brushf[1].name = L"Inks";
  brushf[2].uniqueId = 5555;

  _brush b;
  b.init();
  b.name = L"Pencil";
  b.group = 3;
  b.arrange = 2;
  b.hotkey.key[0] = 12;
  b.folder = 1;
  b.partner = 2;
  b.partnerCopy = 2;
  // The last number equals the limit set in SetUp, so reading has nothing to reduce and the size
  // comes back unchanged.
  b.size = {40, 40, 3, 1000};
  b.opacity.val = 0.7f;
  b.textureContrast.val = 130;
  b.textureBrightness.val = 80;
  b.textureIndex = 1;
  b.stab.curve.val = 2.5f;
  b.ctrl[5].useRandom = 1;
  b.ctrl[5].graphEdited[kRandomGraph] = 1;
  b.ctrl[5].graph[kRandomGraph].reset(1);
  b.ctrl[28].storedValue = 8;
  b.follow[kFollowSize] = 1;
  b.grad.count = 3;
  b.grad.stops[2].pos = 0.3f;
  b.curPreset = 1;
  b.presets.resize(2);
  b.presets[1].presetName = L"Soft";
  b.presets[1].hardness.val = 0.25f;
  b.presets[1].ctrl[29].storedValue = 4;
  b.presets[1].ctrl[29].fadeMax = 1;
  b.partnerPresets.resize(2);
  b.partnerPresets[0].blendMode = 9;
  // Reading floors a small second jitter and gives every preset the owner's
  // partner, so the brush starts from values that read back unchanged.
  b.jitterCount.val = 0.5f;
  for (auto* list : {&b.presets, &b.partnerPresets})
    for (_brushsettings& p : *list) p.partnerCopy = 2;

  const std::string path = dir + "/pencil.dat";
  const std::vector<uint8_t> bytes = savedBytes(b, path);
  // Saving goes through a file with ".tmp" added to the name, and none may be left after success.
  EXPECT_FALSE(std::ifstream(path + ".tmp").good());
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(brushtest::i32At(bytes, 0), 250);
  EXPECT_EQ(brushtest::i32At(bytes, 4), 3);

  // The Main section: tag 10001 holding one record 1001 that names the folder.
  size_t main = 0;
  // The section comes after fields of varying length, so it is searched for. A frame is a tag and
  // a length, 8 bytes, so the tag of the first record lies at i + 8, and the loop needs 12 bytes
  // to be left.
  for (size_t i = 8; i + 12 <= bytes.size(); ++i)
    if (brushtest::i32At(bytes, i) == 10001 && brushtest::i32At(bytes, i + 8) == 1001) {
      main = i;
      break;
    }
  ASSERT_NE(main, 0u);
  // Two frame headers of 8 bytes each lie before the record's contents. The byte skipped between
  // the folder flag and the id is the separator flag.
  const size_t rec = main + 16;
  EXPECT_EQ(bytes[rec], 0);                          // not a folder
  EXPECT_EQ(brushtest::i32At(bytes, rec + 2), 4444); // the folder's unique id
  EXPECT_EQ(brushtest::i32At(bytes, rec + 6), 6);    // its arrange slot
  // The length does not count the header itself, so the next section starts at 8 plus the length.
  // The check on its own length then shows that the presets reach exactly to the end of the file.
  const size_t presets = main + 8 + size_t(brushtest::i32At(bytes, main + 4));
  EXPECT_EQ(brushtest::i32At(bytes, presets), 10102);
  EXPECT_EQ(size_t(brushtest::i32At(bytes, presets + 4)), bytes.size() - presets - 8);
  EXPECT_EQ(brushtest::i32At(bytes, presets + 8), 1);   // current preset
  EXPECT_EQ(brushtest::i32At(bytes, presets + 12), 2);  // preset count
  EXPECT_EQ(brushtest::i32At(bytes, presets + 16), 4410102);

  _brush r;
  r.init();
  // Presets take the partner of the brush they are read into, so it must be set before loading for
  // the second save to match.
  r.partner = 2;
  ASSERT_EQ(r.loadBrush(brushtest::widen(path).c_str()), 1);
  EXPECT_EQ(r.name, L"Pencil");
  EXPECT_EQ(r.fileVersion, 250);
  EXPECT_EQ(r.folderIdRead, 4444);
  EXPECT_EQ(r.folderNameRead, L"Inks");
  EXPECT_EQ(r.curPreset, 1);
  ASSERT_EQ(r.presets.size(), 2u);
  EXPECT_EQ(r.presets[1].presetName, L"Soft");
  EXPECT_FLOAT_EQ(r.presets[1].hardness.val, 0.25f);
  EXPECT_FLOAT_EQ(r.presets[1].ctrl[29].storedValue, 4);
  EXPECT_EQ(r.presets[1].ctrl[29].fadeMax, 1);
  EXPECT_EQ(r.partnerPresets[0].blendMode, 9);
  EXPECT_FLOAT_EQ(r.textureContrast.val, 130);
  EXPECT_EQ(r.textureIndex, 1);  // found again by its name
  // A file of the current version needs no conversion and so is not marked to be saved again.
  EXPECT_EQ(r.savePending, 0);
  EXPECT_TRUE(messages.texts().empty());
  // Every stored field: the loaded brush writes the same bytes again.
  r.folder = 1;
  EXPECT_EQ(savedBytes(r, dir + "/again.dat"), bytes);
}

TEST_F(BrushFiles, HandMadeFilesOfEachVersion) {
  struct Case {
    int version;
    bool hasGpu, hasName, converted;
  };
  // The versions lie on both sides of two limits: 229 has the GPU flag but no texture name, and
  // 199 has neither. Both older ones are expected to be marked for saving.
  for (const Case& c : {Case{250, true, true, false}, Case{229, true, false, true},
                        Case{199, false, false, true}}) {
    SCOPED_TRACE(c.version);
    // Row 65 at 5000 lets the spacing through as stored, and row 138 at 0 switches the texture
    // pack off. The pack's names are still read, as checked below.
    HandFile h = handFile(c.version, {{65, 5000}, {138, 0}});
    _brush b;
    b.init();
    ASSERT_EQ(b.loadBrush(file("hand.dat", h.bytes).c_str()), 1);
    EXPECT_EQ(b.fileVersion, c.version);
    EXPECT_EQ(b.group, 5);
    EXPECT_EQ(b.name, L"Hand");
    EXPECT_EQ(b.arrange, 9);
    EXPECT_EQ(b.textureChoice, 1);
    EXPECT_EQ(b.hotkey.key[2], 3);
    EXPECT_EQ(b.hotkey.key[3], 200);  // no such key
    EXPECT_FLOAT_EQ(b.spacing.min, rowFloat(1));
    EXPECT_FLOAT_EQ(b.spacing.val2, 1);
    EXPECT_EQ(b.jitterBySize, 7);
    EXPECT_FLOAT_EQ(b.dirtColor.g, 15.2f);
    EXPECT_EQ(b.hardnessCurve.count, 3);
    EXPECT_FLOAT_EQ(b.opacity.min, rowFloat(21));
    EXPECT_FLOAT_EQ(b.opacity.val, rowFloat(22));
    EXPECT_EQ(b.tipKind, 25);
    EXPECT_FLOAT_EQ(b.stab.strength.val, rowFloat(28));
    EXPECT_EQ(b.grad.count, 3);
    // The file keeps contrast and brightness as offsets around zero: 0.172 in row 72 becomes
    // 117.2.
    EXPECT_FLOAT_EQ(b.textureContrast.val, 100 * rowFloat(72) + 100);
    // The follow flags are not stored in index order: row 85 is follow[3] and row 90 is follow[0].
    EXPECT_EQ(b.follow[3], 85);
    EXPECT_EQ(b.follow[0], 90);
    EXPECT_EQ(b.follow[9], 94);
    EXPECT_FLOAT_EQ(b.formsdvig.distance, rowFloat(97));
    EXPECT_EQ(b.formsPack.sequential, 106);
    EXPECT_EQ(b.stab.catchUp, 113);
    EXPECT_FLOAT_EQ(b.stab.curve.val, rowFloat(119));
    EXPECT_FLOAT_EQ(b.hardness.val, rowFloat(124));
    // Read directly after the hardness when the file has no texture name.
    EXPECT_FLOAT_EQ(b.textureBrightness.val, 100 * rowFloat(126) + 100);
    EXPECT_EQ(b.usePaperTexture, 131);
    EXPECT_FLOAT_EQ(b.paperContrast.val, 100 * rowFloat(137) + 100);
    ASSERT_EQ(b.texPack.names.size(), 2u);
    EXPECT_EQ(b.texPack.names[1], L"t/b");
    EXPECT_EQ(b.hardnessNoise, 142);
    EXPECT_FLOAT_EQ(b.bristleSize.min, rowFloat(143));
    EXPECT_EQ(b.formColorMode, 150);
    EXPECT_FLOAT_EQ(b.doubleEffect.min, rowFloat(152));
    EXPECT_EQ(b.formsdvig.randomFlipY, 154);
    // "paper" is found at index 1. Without a stored name the index is expected to be 0.
    EXPECT_EQ(b.textureIndex, c.hasName ? 1 : 0);
    // Without a stored GPU flag a bristle brush is kept off the GPU.
    EXPECT_EQ(b.gpuFl, c.hasGpu ? 105 : 0);
    EXPECT_EQ(b.savePending, c.converted ? 1 : 0);
    // Of the three files only 199 gets here. Its shifts are moved to a scale with 0.5 as the
    // middle: 0.144 in row 44 becomes 0.144 * 0.5 + 0.5 = 0.572. The hardness curve is switched on
    // whatever row 123 holds. Version 229 is marked for saving too, yet its shifts stay as stored.
    if (c.version <= 200) {
      EXPECT_FLOAT_EQ(b.hueShift.val, rowFloat(42) / 360 + 0.5f);
      EXPECT_FLOAT_EQ(b.saturationShift.val, rowFloat(44) * 0.5f + 0.5f);
      EXPECT_FLOAT_EQ(b.brightnessShift.min, 0.5f);
      EXPECT_EQ(b.hardnessCurveOn, 1);
    } else {
      EXPECT_FLOAT_EQ(b.hueShift.val, rowFloat(42));
      EXPECT_EQ(b.hardnessCurveOn, 123);
    }
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(BrushFiles, FollowingTheGlobalStabiliserIsStoredInTheStabiliserByte) {
  // Row 122 holds 1 for a brush with its own stabiliser settings, as every
  // file written before brushes could follow the global one does; 0 for a
  // brush that follows it. Other values are damage and change nothing.
  struct Case {
    int stored;
    uint8_t before, follows;
  };
  // The starting value shows who decides. A stored 1 clears the flag even when it was set, while 2
  // and 255 leave 0 and 1 as they were.
  for (const Case& c : {Case{1, 0, 0}, Case{1, 1, 0}, Case{0, 0, 1}, Case{2, 0, 0},
                        Case{255, 1, 1}}) {
    SCOPED_TRACE(c.stored);
    const HandFile h = handFile(250, {{65, 5000}, {122, c.stored}});
    _brush b;
    b.init();
    b.followsGlobalStabilizer = c.before;
    ASSERT_EQ(b.loadBrush(file("hand.dat", h.bytes).c_str()), 1);
    EXPECT_EQ(b.followsGlobalStabilizer, c.follows);
  }
  for (uint8_t follows : {uint8_t(1), uint8_t(0)}) {
    _brush b;
    b.init();
    b.followsGlobalStabilizer = follows;
    b.presets.resize(1);
    b.presets[0].followsGlobalStabilizer = follows;
    const std::string path = dir + "/follow.dat";
    savedBytes(b, path);
    _brush r;
    r.init();
    // Starting from the opposite value proves that loading sets the flag and does not merely leave
    // it alone.
    r.followsGlobalStabilizer = !follows;
    ASSERT_EQ(r.loadBrush(brushtest::widen(path).c_str()), 1);
    EXPECT_EQ(r.followsGlobalStabilizer, follows);
    ASSERT_EQ(r.presets.size(), 1u);
    EXPECT_EQ(r.presets[0].followsGlobalStabilizer, follows);
  }
}

TEST_F(BrushFiles, FileEndingEarlyKeepsTheLaterDefaults) {
  const HandFile h = handFile(250, {{65, 5000}});
  // The second cut falls inside the four bytes of row 143. A field that is only partly there
  // counts as missing, so both files must give the same result, with row 142 as the last one read.
  for (size_t cut : {h.rowEnd[142], h.rowEnd[142] + 2}) {
    Bytes b;
    b.b.assign(h.bytes.b.begin(), h.bytes.b.begin() + long(cut));
    // A brush that only went through init gives the expected defaults, so the test holds whatever
    // those values are.
    _brush fresh, r;
    fresh.init();
    r.init();
    ASSERT_EQ(r.loadBrush(file("short.dat", b).c_str()), 1);
    EXPECT_EQ(r.hardnessNoise, 142);
    EXPECT_FLOAT_EQ(r.bristleSize.val, fresh.bristleSize.val);
    EXPECT_FLOAT_EQ(r.bristleSize.min, fresh.bristleSize.min);
    EXPECT_EQ(r.angleFollows, fresh.angleFollows);
    EXPECT_EQ(r.angleOffsetFollows, fresh.angleOffsetFollows);
    EXPECT_FLOAT_EQ(r.formColor.val, fresh.formColor.val);
    EXPECT_EQ(r.formColorBlend, fresh.formColorBlend);
    EXPECT_EQ(r.formColorMode, fresh.formColorMode);
    EXPECT_FLOAT_EQ(r.doubleEffect.min, fresh.doubleEffect.min);
    EXPECT_EQ(r.formsdvig.randomFlipX, fresh.formsdvig.randomFlipX);
    EXPECT_EQ(r.formsdvig.randomFlipY, fresh.formsdvig.randomFlipY);
  }
  // Cut before the texture pack flag: the pack is switched off.
  Bytes b;
  b.b.assign(h.bytes.b.begin(), h.bytes.b.begin() + long(h.rowEnd[137]));
  _brush r;
  r.init();
  // Switched on beforehand, so that the 0 expected below has to come from loading. The pack still
  // ends up with one name rather than none.
  r.texPack.on = 1;
  ASSERT_EQ(r.loadBrush(file("older.dat", b).c_str()), 1);
  EXPECT_EQ(r.texPack.on, 0);
  ASSERT_EQ(r.texPack.names.size(), 1u);
  EXPECT_EQ(r.texPack.names[0], L"t/a");
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(BrushFiles, ReadingRepairsSizesSpacingsAndNaNs) {
  struct Case {
    const char* what;
    Overrides rows;
    float sizeVal, sizeMin, spacingVal, spacingMin, opacityVal, opacityMin;
  };
  // Rows 1 and 2 are the spacing's minimum and value, 3 and 4 the size's, 21 and 22 the opacity's.
  // In both old spacing cases the value expected is the number in row 65, and the minimum keeps
  // its ratio to the value: 10 / 30 of 100 is 33.3, and 1 / 2 of 20 is 10. A NaN opacity value
  // replaces the minimum as well, although row 21 holds an ordinary number.
  const Case cases[] = {
      {"size above the preference", {{3, 2000}, {4, 3000}, {65, 5000}}, 1000, 1000,
       rowFloat(2), rowFloat(1), rowFloat(22), rowFloat(21)},
      {"old spacing as a fraction", {{1, 10}, {2, 30}, {52, 0}, {65, 100}}, rowFloat(4),
       rowFloat(3), 100, 100.f / 3, rowFloat(22), rowFloat(21)},
      {"old absolute spacing", {{1, 1}, {2, 2}, {52, 1}, {65, 20}}, rowFloat(4), rowFloat(3), 20,
       10, rowFloat(22), rowFloat(21)},
      {"NaN values", {{2, kNaN}, {3, kNaN}, {22, kNaN}, {65, 5000}}, rowFloat(4), 0, 0.0001f,
       rowFloat(1), 1, 0.00001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _brush b;
    b.init();
    ASSERT_EQ(b.loadBrush(file("repair.dat", handFile(250, c.rows).bytes).c_str()), 1);
    EXPECT_FLOAT_EQ(b.size.val, c.sizeVal);
    EXPECT_FLOAT_EQ(b.size.min, c.sizeMin);
    // Both maxima are the same in all cases: the size's comes from the preference, and the
    // spacing's is 5000 even where row 65 held 100 or 20.
    EXPECT_FLOAT_EQ(b.size.max, 1000);
    EXPECT_NEAR(b.spacing.val, c.spacingVal, 1e-4);
    EXPECT_NEAR(b.spacing.min, c.spacingMin, 1e-4);
    EXPECT_FLOAT_EQ(b.spacing.max, 5000);
    EXPECT_FLOAT_EQ(b.opacity.val, c.opacityVal);
    EXPECT_FLOAT_EQ(b.opacity.min, c.opacityMin);
  }
}

TEST_F(BrushFiles, PresetRecordsSkipUnknownChunks) {
  HandFile h = handFile(250, {{65, 5000}, {138, 0}});
  Bytes& b = h.bytes;
  const size_t mainSec = b.open(10001);
  const size_t rec = b.open(1001);
  // The folder record in the order the saved-brush test reads it: folder flag, separator flag,
  // unique id, arrange slot, then the name. Only the separator flag is set, and -1 stands where no
  // folder is named.
  b.u8(0).u8(1).i32(-1).i32(-1).wstr(L" ").u8(1);
  b.close(rec);
  b.close(mainSec);
  const size_t presets = b.open(10102);
  // Current preset and preset count come first, then that many records, then one closing byte.
  b.i32(0).i32(2);
  // The record with the unknown chunk comes first on purpose: the second preset is found only if
  // the reader goes on from the end given by the record's length. The name must also stay "first",
  // not that of the late chunk.
  handPreset(b, L"first", true);
  handPreset(b, L"second", false);
  b.u8(0);
  b.close(presets);

  _brush r;
  r.init();
  ASSERT_EQ(r.loadBrush(file("presets.dat", b).c_str()), 1);
  EXPECT_EQ(r.isSeparator, 1);
  ASSERT_EQ(r.presets.size(), 2u);
  EXPECT_EQ(r.presets[0].presetName, L"first");
  EXPECT_EQ(r.presets[1].presetName, L"second");
  for (const _brushsettings& p : r.presets) {
    EXPECT_EQ(p.tipKind, 25);
    EXPECT_EQ(p.gpuFl, 105);
    EXPECT_EQ(p.textureIndex, 1);
    EXPECT_EQ(p.ctrl[0].usePressure, 1);
    EXPECT_EQ(p.ctrl[0].sourceIcon, 17);
    EXPECT_FLOAT_EQ(p.ctrl[0].fadeLength, 250);
    EXPECT_EQ(p.ctrl[0].fadeMax, 1);
    // The curve in the file is flat, so 0.5 is expected at 0.3 as anywhere else between its two
    // points.
    EXPECT_NEAR(p.ctrl[0].graph[kPressureGraph].returnXY(0.3).y, 0.5, 1e-12);
    EXPECT_EQ(p.ctrl[1].usePressure, 0);
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(BrushFiles, SectionsCanBeSkipped) {
  _brush b;
  b.init();
  b.presets.resize(3);
  const std::string path = dir + "/skip.dat";
  savedBytes(b, path);
  _brush r;
  r.init();
  r.presets.resize(1);
  // A program-wide switch, so it is set back right after the load. While it is set, the three
  // presets in the file are passed over, the brush keeps its single one, and loading still
  // succeeds.
  brtool.skipSections = 1;
  ASSERT_EQ(r.loadBrush(brushtest::widen(path).c_str()), 1);
  brtool.skipSections = 0;
  EXPECT_EQ(r.presets.size(), 1u);
  _brush missing;
  EXPECT_EQ(missing.loadBrush(brushtest::widen(dir + "/none.dat").c_str()), 0);
}

TEST_F(BrushFiles, DamagedFilesAreRefusedAndChangeNothing) {
  const HandFile h = handFile(250, {{65, 5000}, {138, 0}});
  auto at = [&](int row) { return h.rowStart[row]; };
  // A file with sections whose frames can be broken.
  HandFile s = handFile(250, {{65, 5000}, {138, 0}});
  const size_t mainAt = s.bytes.open(10001);
  s.bytes.close(mainAt);
  const size_t presetsAt = s.bytes.open(10102);
  s.bytes.i32(0);
  const size_t presetCountAt = s.bytes.size();
  s.bytes.i32(1);
  // The record begins with its 4-byte tag, so this is the offset of the length that handPreset is
  // about to write.
  const size_t recordAt = s.bytes.size() + 4;
  handPreset(s.bytes, L"p", false);
  s.bytes.u8(0);
  s.bytes.close(presetsAt);

  struct Case {
    const char* what;
    const HandFile* base;
    size_t offset;
    int32_t value;
  };
  // Each case replaces one 32-bit count or length. The gradient, curve and pack rows begin with
  // their count, so the start of the row is the place to write. Negative values and values near
  // 2^31 are there because a size calculated from them could overflow or pass a check made only
  // against an upper limit.
  const Case cases[] = {
      {"gradient of -1 stops", &h, at(77), -1},
      {"gradient of 25 stops", &h, at(77), 25},
      {"gradient of -2^31 stops", &h, at(77), std::numeric_limits<int32_t>::min()},
      {"curve of 2^31-1 points", &h, at(20), 0x7fffffff},
      {"curve of -1 points", &h, at(20), -1},
      {"name longer than the file", &h, h.nameAt, 0x7fffffff},
      {"form pack of 2^31-1 entries", &h, at(80), 0x7fffffff},
      {"texture pack of -1 names", &h, at(140), -1},
      {"preset count of -1", &s, presetCountAt, -1},
      {"preset count of 2^31-1", &s, presetCountAt, 0x7fffffff},
      {"section longer than the file", &s, mainAt, 0x7ffffff0},
      {"preset record longer than the file", &s, recordAt, 1 << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, so that the base files stay whole and each case has a single fault.
    Bytes b = c.base->bytes;
    std::memcpy(&b.b[c.offset], &c.value, 4);
    _brush r;
    r.init();
    r.name = L"Untouched";
    r.presets.resize(2);
    // The saved bytes serve as a snapshot of the stored fields. Loading reads most of the file
    // before it meets some of these faults, so a brush filled in along the way would save
    // differently afterwards.
    const std::vector<uint8_t> before = savedBytes(r, dir + "/before.dat");
    // Emptied after the save, so the one message counted below belongs to the load.
    messages.texts().clear();
    EXPECT_EQ(r.loadBrush(file("bad.dat", b).c_str()), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find(L"Damaged brush file"), std::wstring::npos);
    EXPECT_EQ(savedBytes(r, dir + "/after.dat"), before);
    // The snapshot cannot show this field, since a save writes 250 whatever it holds. 230 is its
    // value in a brush that has not been loaded, and the damaged files say 250.
    EXPECT_EQ(r.fileVersion, 230);
  }
}

TEST_F(BrushFiles, FailedSaveKeepsTheOldFileAndReports) {
  const std::string path = dir + "/kept.dat";
  brushtest::writeBytes(path, {'O', 'L', 'D'});
  // A directory under the temporary name makes opening that file for writing fail, without
  // depending on the permissions of the user who runs the tests.
  ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
  _brush b;
  b.init();
  EXPECT_FALSE(b.saveBrush(brushtest::widen(path).c_str()));
  // The old contents survive because the target is not touched until the temporary file has been
  // written.
  EXPECT_EQ(brushtest::readBytes(brushtest::widen(path)), (std::vector<uint8_t>{'O', 'L', 'D'}));
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_NE(messages.texts()[0].find(L"Can not save brush file"), std::wstring::npos);
}
