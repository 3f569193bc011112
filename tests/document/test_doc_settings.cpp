// Document settings: copies that never share the paper texture's buffers,
// the texture comparison, and applying settings with their undo step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "../common/test_support.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "doc_fixture.h"
#include "document/doc_settings.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "platform/platform_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

std::vector<std::wstring> shown;
// Stands in for the message box and answers 1 without waiting for a user. Null text is stored as
// an empty string, because a wstring cannot be built from a null pointer.
int recordBox(const wchar_t* text, const wchar_t*, int) {
  shown.push_back(text ? text : L"");
  return 1;
}

class DocSettingsTest : public DocTest {
 protected:
  // The undo history is cleared after opening, so tests count only their own steps. docsetSaved is
  // then filled from the document, as it is the "before" state that changeDocSet records for undo.
  // One test also calls SetUp and TearDown by hand, so the pair must stay repeatable.
  void SetUp() override {
    CV_REQUIRE_GL();
    wnd = new _wnd[kWindowCount];
    messageBoxHook = recordBox;
    shown.clear();
    openDocument(256, 200, 2);
    doc[1].ctrlz.clearAllCtrlzMemory();
    equateDocsets(&docsetSaved);
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    DocTest::TearDown();
    delete[] wnd;
    wnd = nullptr;
  }
  // Steps before pos are applied and those from pos on can be redone. Undo therefore takes step
  // pos - 1 and redo takes step pos, and undoOnce needs at least one recorded step.
  void undoOnce() { d().ctrlz.undo(d().ctrlz.pos - 1, true); }
  void redoOnce() { d().ctrlz.undo(d().ctrlz.pos, false); }
};

}  // namespace

static_assert(!std::is_copy_constructible_v<_docset>,
              "settings are copied through equateDocsets, which never takes the texture's buffers");

TEST_F(DocSettingsTest, CopiesTakeSettingsButNeverTheTexturesBuffers) {
  _docset owner;
  owner.bgMode = 2;
  owner.bgColor = _rgba{10, 20, 30, 255};
  owner.tex.enabled = 1;
  owner.tex.underOpacity.val = 0.25f;
  owner.tex.overBlend = 7;
  owner.tex.paperData = new uint8_t[64];
  owner.tex.brushData = new uint8_t[64];
  owner.tex.width = 8;
  owner.tex.offsetXPx = 3;
  {
    _docset copy;
    equateDocsets(&copy, &owner);
    EXPECT_EQ(copy.bgMode, 2);
    EXPECT_EQ(copy.bgColor.g, 20);
    EXPECT_EQ(copy.tex.enabled, 1);
    EXPECT_EQ(copy.tex.underOpacity.val, 0.25f);
    EXPECT_EQ(copy.tex.overBlend, 7);
    EXPECT_EQ(copy.tex.paperData, nullptr);
    EXPECT_EQ(copy.tex.brushData, nullptr);
    // The width and pixel offset go with the buffers, so the copy has 0 for both instead of the
    // owner's 8 and 3.
    EXPECT_EQ(copy.tex.width, 0);
    EXPECT_EQ(copy.tex.offsetXPx, 0);
  }  // the copy goes; the owner's buffers must survive it
  // Writing the last byte of each buffer after the copy has been destroyed would touch freed
  // memory if the copy had shared and released them.
  owner.tex.paperData[63] = 1;
  owner.tex.brushData[63] = 1;

  // Into the document and back out again.
  equateDocsets_cd(&owner);
  EXPECT_EQ(d().bgMode, 2);
  EXPECT_EQ(d().paperTexture.paperData, nullptr);
  _docset back;
  equateDocsets(&back);
  EXPECT_EQ(back.bgColor.b, 30);
  EXPECT_EQ(back.tex.overBlend, 7);
  owner.tex.overBlend = 9;
  owner.bgMode = 1;
  // Both the texture blend and the background mode differ now, but only the blend may reach the
  // document.
  equateDocsets_cd_texonly(&owner);
  EXPECT_EQ(d().paperTexture.overBlend, 9);
  EXPECT_EQ(d().bgMode, 2) << "the texture-only copy changed the background";
}

TEST_F(DocSettingsTest, TextureComparison) {
  _docset a, b;
  EXPECT_TRUE(isEqualeDocsets(&a, &b, L"no such texture"));
  b.tex.enabled = 1;
  EXPECT_FALSE(isEqualeDocsets(&a, &b, L"")) << "enabled flags differ";
  a.tex.enabled = 1;
  b.tex.offsetY.val = 0.5f;
  EXPECT_FALSE(isEqualeDocsets(&a, &b, L""));
  b.tex.offsetY.val = 0;
  a.bgMode = 1;
  a.colorMode = 1;
  EXPECT_TRUE(isEqualeDocsets(&a, &b, L"")) << "background and colour mode are not compared";
  // b's index follows the name; a name that is not in the library is 0.
  if (numberOfTextures > 1 && texturef.size() > 1) {
    // The comparison also writes: it looks the name up and stores the index found in b before
    // comparing. Here b goes from 0 to 1 and so matches a.
    b.tex.textureIndex = 0;
    a.tex.textureIndex = 1;
    EXPECT_TRUE(isEqualeDocsets(&a, &b, texturef[1].name));
    EXPECT_EQ(b.tex.textureIndex, 1);
  }
  // The stale index 5 must be replaced by 0 for the unknown name, otherwise it would differ from
  // a's 0.
  b.tex.textureIndex = 5;
  a.tex.textureIndex = 0;
  EXPECT_TRUE(isEqualeDocsets(&a, &b, L"no such texture"));
  EXPECT_EQ(b.tex.textureIndex, 0);
}

TEST_F(DocSettingsTest, IdenticalSettingsRecordNothing) {
  _docset same;
  equateDocsets(&same);
  same.bgColor.a = 7;  // alpha is not part of the background
  const int steps = d().ctrlz.pos;
  // Cleared so that a needless refresh would show up below, along with a needless undo step.
  d().needUpload.store(0);
  d().changeDocSet(same, true, true);
  EXPECT_EQ(d().ctrlz.pos, steps);
  EXPECT_EQ(d().needUpload.load(), 0);
}

TEST_F(DocSettingsTest, BackgroundAndTextureChangeIsOneUndoStep) {
  // The paper-texture window edits the document live; the saved record holds
  // the state from when it opened.
  d().paperTexture.underOpacity.val = 0.5f;
  // Filled after the live edit, so s carries the opacity 0.5 while docsetSaved still holds 1.0.
  // Undo must return to the saved value, not to what the document held just before the call.
  _docset s;
  equateDocsets(&s);
  // Mode 1 means black, so the colour given with it is ignored in favour of (0, 0, 0).
  s.bgMode = 1;
  s.bgColor = _rgba{200, 1, 2, 255};
  const int steps = d().ctrlz.pos;
  d().changeDocSet(s, true, true);
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  EXPECT_EQ(d().bgMode, 1);
  EXPECT_TRUE(d().bgColor.r == 0 && d().bgColor.g == 0 && d().bgColor.b == 0)
      << "a black RGB background is (0, 0, 0)";
  EXPECT_EQ(d().needUpload.load(), 1);
  EXPECT_EQ(d().canvas.putx2, 256);
  EXPECT_EQ(d().underlayer[0], 0) << "the underlayer was not rebuilt black";
  EXPECT_EQ(d().bundle.slots, std::vector<int32_t>{d().currentLayer});

  undoOnce();
  // One undo takes back both the background and the texture opacity, which shows that they share a
  // step.
  EXPECT_EQ(d().bgMode, 0);
  EXPECT_EQ(d().bgColor.r, 255);
  EXPECT_EQ(d().paperTexture.underOpacity.val, 1.0f);
  redoOnce();
  EXPECT_EQ(d().bgMode, 1);
  EXPECT_EQ(d().paperTexture.underOpacity.val, 0.5f);

  // A custom colour is kept as given.
  equateDocsets(&docsetSaved);
  s.bgMode = 2;
  // The second argument asks for an undo step. With false the settings are still applied, but pos
  // stays where the redo left it.
  d().changeDocSet(s, false, true);
  EXPECT_EQ(d().bgColor.r, 200);
  EXPECT_EQ(d().ctrlz.pos, steps + 1) << "recorded without being asked to";
}

// Crossing between RGB and LAB converts every layer through the tables, as
// one undo step; the painting colours follow the current document's mode.
TEST_F(DocSettingsTest, ColourModeChangeConvertsTheLayers) {
  _layer& l = d().layers[0];
  fillTiles(l, {{0, 0}});
  // This pointer is read again after the mode change, so the checks rely on the layer being
  // converted in its existing tile buffer.
  uint8_t* px = l.tiles[0].pixels;
  px[0] = 200, px[1] = 40, px[2] = 40;
  maincolor = {255, 0, 0, 255};
  _docset s;
  equateDocsets(&s);
  s.colorMode = 1;
  const int steps = d().ctrlz.pos;
  d().changeDocSet(s, true, true);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(d().colorMode, 1);
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  uint8_t L, a, b;
  _mlab::RGB2LAB_table(200, 40, 40, &L, &a, &b);
  EXPECT_EQ(px[0], L);
  EXPECT_EQ(px[1], a);
  EXPECT_EQ(px[2], b);
  EXPECT_EQ(px[3], 255);
  // The second pixel is still the grey from fillTiles. A neutral grey has no colour part, so both
  // a and b sit at their midpoint of 128.
  _mlab::RGB2LAB_table(128, 128, 128, &L, &a, &b);
  EXPECT_EQ(px[4], L);
  EXPECT_EQ(px[5], 128);
  EXPECT_EQ(px[6], 128);
  // The painting colours follow the current document, so they are checked only if document 1 is
  // the current one.
  if (cd == 1) {
    // The painting colour is the same red in LAB bytes.
    _mlab::RGB2LAB_table(255, 0, 0, &L, &a, &b);
    EXPECT_EQ(maincolor.r, L);
    EXPECT_EQ(maincolor.g, a);
    EXPECT_EQ(maincolor.b, b);
  }
  undoOnce();
  EXPECT_EQ(d().colorMode, 0);
  // The tile is fetched anew, since undo may put back another buffer than the one px points to.
  const uint8_t* back = d().layers[0].tiles[0].pixels;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[0], 200) << "undo brings the RGB pixels back";
  EXPECT_EQ(back[1], 40);
  EXPECT_EQ(back[2], 40);
  // The table mode is shared state outside the document, so it is set back to RGB for whatever
  // runs next.
  _mlab::useMode(0);
}

// Undoing a crossing between RGB and LAB gives every layer its own bytes
// back, the text layers' pixels too, and redoing gives the converted bytes
// again; in both directions.
TEST_F(DocSettingsTest, ColourModeUndoRestoresEveryLayersBytes) {
  // Fills a tile with bytes that depend on position and seed, so swapped tiles or layers compare
  // unequal. The i * 7 part repeats every 256 bytes, and i / 509 slowly shifts it: with seed 1,
  // byte 0 is 31 and byte 512 is 32.
  auto fillPattern = [](_layer& l, int column, int row, int seed) {
    uint8_t* t = l.tileForWrite(column, row);
    for (int i = 0; i < tilegrid::tileBytes; ++i) t[i] = uint8_t(i * 7 + seed * 31 + i / 509);
    l.optSetFull(slotOf(column, row));
  };
  // Puts each tile's slot number in front of its bytes, so that the right pixels in the wrong slot
  // still count as a difference. Slots without pixels are left out, so a tile gained or lost shows
  // too.
  auto bytesOf = [](const _layer& l) {
    std::vector<uint8_t> all;
    for (int s = 0; s < tilegrid::gridSlots; ++s)
      if (l.tiles[s].pixels) {
        all.insert(all.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 4);
        all.insert(all.end(), l.tiles[s].pixels, l.tiles[s].pixels + tilegrid::tileBytes);
      }
    return all;
  };
  struct Case {
    const char* name;
    int from, to;
  } cases[] = {{"RGB to LAB", 0, 1}, {"LAB to RGB", 1, 0}, {"RGB to the second LAB mode", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp for the first case, so each round tears down before it
    // builds a fresh document.
    TearDown();
    SetUp();
    _docset start;
    equateDocsets(&start);
    start.colorMode = c.from;
    // Brings the document to the starting mode without a step. This runs before the patterns are
    // written, so they are not converted by it.
    d().changeDocSet(start, false, true);
    d().ctrlz.clearAllCtrlzMemory();
    // A plain layer with tiles far apart, a text layer and a semi-transparent one.
    fillPattern(d().layers[0], 80, 80, 1);
    fillPattern(d().layers[0], 3, 400, 2);
    fillPattern(d().layers[1], 81, 80, 3);
    d().layers[1].isText = 1;
    d().layers[0].calculateMinmaxtileAll();
    const std::vector<uint8_t> before0 = bytesOf(d().layers[0]), before1 = bytesOf(d().layers[1]);
    _docset s;
    equateDocsets(&s);
    s.colorMode = c.to;
    d().changeDocSet(s, true, true);
    ASSERT_EQ(d().colorMode, c.to);
    const std::vector<uint8_t> after0 = bytesOf(d().layers[0]), after1 = bytesOf(d().layers[1]);
    // Without this check the undo comparisons would also pass if the mode change had left the
    // pixels alone.
    EXPECT_NE(after0, before0) << "the mode change converts the pixels";
    EXPECT_NE(after1, before1);
    undoOnce();
    EXPECT_EQ(d().colorMode, c.from);
    // Converting back through 8-bit values would lose some to rounding, so only stored bytes can
    // match exactly. Comparing inside EXPECT_TRUE keeps a failure from printing whole tiles.
    EXPECT_TRUE(bytesOf(d().layers[0]) == before0) << "undo restores the layer's bytes";
    EXPECT_TRUE(bytesOf(d().layers[1]) == before1) << "undo restores the text layer's bytes";
    redoOnce();
    EXPECT_EQ(d().colorMode, c.to);
    EXPECT_TRUE(bytesOf(d().layers[0]) == after0) << "redo gives the converted bytes";
    EXPECT_TRUE(bytesOf(d().layers[1]) == after1);
    undoOnce();
    // A second undo shows that the redo left the step fit to be undone again.
    EXPECT_TRUE(bytesOf(d().layers[0]) == before0);
    d().layers[1].isText = 0;
  }
  _mlab::useMode(0);
}
