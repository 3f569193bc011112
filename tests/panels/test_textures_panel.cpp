// The textures popup: the brush's texture pack edited within its 50 slots,
// Escape in mode 0 keeping the kind of texture the brush uses, and modes 1
// to 3 setting the document's paper, the fill and the new document's paper,
// without the pack's controls.
#include <gtest/gtest.h>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "gldraw/gldraw_globals.h"
#include "panels/textures/textures_panel.h"
#include "selection/fills.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

using namespace texturespanel;

TEST(TexturesPanel, PackEditsKeepTheirLimits) {
  _texselfpack p;
  p.names = {L"a"};
  p.current = 0;
  // The refusal comes first, while the pack still holds a single name.
  EXPECT_FALSE(removeFromPack(p)) << "one name stays";
  ASSERT_TRUE(addToPack(p, L"b"));
  ASSERT_TRUE(addToPack(p, L"c"));
  EXPECT_EQ(p.names, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  // Each added name becomes the current one, so after b and c the index has gone from 0 to 1 to 2.
  EXPECT_EQ(p.current, 2);
  // Removal takes the current entry, here c at index 2. That index no longer exists, so current
  // drops to 1, which is b.
  ASSERT_TRUE(removeFromPack(p));
  EXPECT_EQ(p.current, 1) << "the last removed: the new last is current";
  ASSERT_TRUE(addToPack(p, L"d"));
  EXPECT_EQ(p.names, (std::vector<std::wstring>{L"a", L"b", L"d"})) << "adding goes after it";
  p.current = 0;
  ASSERT_TRUE(addToPack(p, L"e"));
  // With current at 0 the new name goes in at index 1 and pushes b and d back; it is not appended.
  EXPECT_EQ(p.names[1], L"e");
  p.names.assign(50, L"x");
  EXPECT_FALSE(addToPack(p, L"y")) << "50 slots at most";
  EXPECT_EQ(p.names.size(), 50u);
}

TEST(TexturesPanel, EscapeKeepsThePackAndModeTwoSetsTheFill) {
  std::vector<_texture> saved;
  // The global list is swapped out so that indices 0 to 2 mean this test's textures; the swap at
  // the end brings the real list back.
  saved.swap(texturef);
  const int savedCount = numberOfTextures;
  texturef.resize(3);
  numberOfTextures = 3;
  for (int i = 0; i < 3; ++i) texturef[size_t(i)].relPath = L"d/" + std::to_wstring(i) + L".png";
  for (int i = 0; i < 3; ++i) texturef[size_t(i)].present = 1;
  irf = new _INTERFACE;
  _brush b;
  _brush* savedBrush = brush;
  brush = &b;
  b.textureOn = 0;
  // The names run against the order of texturef, so a pack position cannot be mistaken for a
  // texture index: position 0 is d/2.png, which is texture 2.
  b.texPack.names = {L"d/2.png", L"d/1.png", L"d/0.png"};
  b.texPack.on = 1;
  b.texPack.sequential = 1;
  // Starting at 1, a plain step would end at 2. The expected 0 shows that the step is counted from
  // the last entry and wraps round.
  b.texPack.current = 1;
  _wnd w;
  w.panelParam = 0;
  w.shown = 1;
  confirm(w, true);
  EXPECT_EQ(b.texPack.on, 1) << "Escape keeps the pack";
  EXPECT_EQ(b.texPack.current, 0) << "stepped once from the last entry: the first, in order";
  EXPECT_EQ(b.textureIndex, 2);
  EXPECT_EQ(w.shown, 0);

  b.texPack.on = 0;
  irf->chosenTexture = 1;
  confirm(w, true);
  EXPECT_EQ(b.texPack.on, 0) << "without the pack Escape applies the chosen texture";
  EXPECT_EQ(b.textureIndex, 1);

  w.panelParam = 2;
  irf->chosenTexture = 2;
  // The fill starts at 0, so the 2 found afterwards can only have come from confirm.
  filltex.texture = 0;
  const int before = b.textureIndex;
  confirm(w, false);
  EXPECT_EQ(filltex.texture, 2);
  EXPECT_EQ(b.textureIndex, before) << "mode 2 leaves the brush";

  // brush points at the local b and must be put back before b goes out of scope.
  brush = savedBrush;
  delete irf;
  irf = nullptr;
  for (_texture& t : texturef) t.destructor();
  texturef.swap(saved);
  numberOfTextures = savedCount;
}

TEST(TexturesPanel, ModesOneToThreeSetTheirTargetWithoutThePack) {
  std::vector<_texture> saved;
  saved.swap(texturef);
  const int savedCount = numberOfTextures;
  texturef.resize(3);
  numberOfTextures = 3;
  // Papers are made from the textures' grey pictures.
  for (int i = 0; i < 3; ++i) {
    _texture& t = texturef[size_t(i)];
    t.relPath = L"d/" + std::to_wstring(i) + L".png";
    t.width = t.height = 8;
    // One byte for each of the 8 by 8 pixels, all zero.
    t.grey = new uint8_t[64]();
    t.present = 1;
  }
  irf = new _INTERFACE;
  wnd = new _wnd[kWindowCount];
  for (int i = 0; i < kWindowCount; i++) wnd[i].id = i;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  doc[1].init(64, 64, 1);
  _docset pending;
  // The new document's settings are reached through this pointer to a local, so it is set back to
  // null before the test ends.
  quickTargets.newDocument = &pending;
  _brush b;
  _brush* savedBrush = brush;
  brush = &b;
  b.textureIndex = 0;
  b.texPack.names = {L"d/0.png"};
  notRealDrawFl = true;

  _wnd& w = wnd[kWndTextures];
  w.w = 700, w.h = 600;
  createObj_Textures(w);
  // A control counts as hidden when its y is -1000 or less. One visible control is enough for
  // true, so a false result means that all four are hidden.
  auto packShown = [&] {
    return w.buttons[3].y > -1000 || w.buttons[4].y > -1000 || w.buttons[5].y > -1000 || w.items[0].y > -1000;
  };
  // Mode 0 goes first: once the controls have been seen in place, their absence in the later modes
  // shows that they were moved away.
  w.panelParam = 0;
  drawObjects_Textures(w);
  EXPECT_TRUE(packShown()) << "mode 0 edits the pack";

  struct Case {
    int mode;
    const int* target;
  };
  const Case cases[] = {{1, &doc[1].paperTexture.textureIndex}, {2, &filltex.texture}, {3, &pending.tex.textureIndex}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // All three targets go back to 0 in every round, or the 2 left by the round before would pass
    // for a fresh write or look like a stray one.
    doc[1].paperTexture.textureIndex = pending.tex.textureIndex = filltex.texture = 0;
    w.panelParam = c.mode;
    // confirm hides the window, so each round has to show it again.
    w.shown = 1;
    drawObjects_Textures(w);
    EXPECT_FALSE(packShown());
    irf->chosenTexture = 2;
    confirm(w, false);
    EXPECT_EQ(*c.target, 2);
    for (const int* other : {&doc[1].paperTexture.textureIndex, &filltex.texture, &pending.tex.textureIndex}) {
      if (other == c.target) continue;
      EXPECT_EQ(*other, 0) << "another target";
    }
    EXPECT_EQ(b.textureIndex, 0) << "the brush keeps its texture";
    EXPECT_EQ(b.texPack.names.size(), 1u);
    EXPECT_EQ(w.shown, 0);
  }

  notRealDrawFl = false;
  // The window's sheets are dropped by window id while wnd still exists.
  setWndSheets(kWndTextures, nullptr, 0);
  quickTargets.newDocument = nullptr;
  brush = savedBrush;
  delete[] doc;
  doc = nullptr;
  delete[] wnd;
  wnd = nullptr;
  delete irf;
  irf = nullptr;
  for (_texture& t : texturef) t.destructor();
  texturef.swap(saved);
  numberOfTextures = savedCount;
}
