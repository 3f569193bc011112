// Layout of the library lists: the texture grid in folders, its narrow and
// empty cases, the icon grid, the form-pack rows, the texture pack and the
// preset rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../ui_fixture.h"
#include "../../common/library_setup.h"
#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "gldraw/gldraw_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/wnd.h"
#include "panels/textures/textures_panel.h"
#include "ui/widgets/edit_field.h"

namespace {

namespace fs = std::filesystem;

class ResourceLists : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    cvtest::resetLists();
    listState = _liststate();
    listState.buttonsShown = 0;
    resourceView = _resourcelistview();
    notRealDrawFl = true;
  }
  void TearDown() override {
    notRealDrawFl = false;
    cvtest::resetLists();
    UiTest::TearDown();
  }
  // Folder "A" with three textures, folder "B" empty.
  void textures() {
    textureFolders = {L"A", L"B"};
    texturef.assign(3, _texture{});
    numberOfTextures = 3;
    for (int i = 0; i < 3; i++) {
      _texture& t = texturef[size_t(i)];
      t.folderIndex = 0, t.present = 1;
      t.name = L"T" + std::to_wstring(i);
      t.relPath = L"A/" + t.name + L".png";
    }
    texarr.init();
  }
  _sheet& sheet(int owner, float w) {
    l.owner = owner, l.listIndex = owner == 12 ? 2 : 0;
    l.width = w, l.height = 300;
    return l;
  }
  _sheet l;
};

TEST_F(ResourceLists, TextureGridInFolders) {
  textures();
  _sheet& s = sheet(14, 400);
  s.initForTextures();
  const float z = 400.0f / 3, fh = z / 6;
  EXPECT_FLOAT_EQ(s.drawItemsForTextures(0), 2 * fh + 2 * z);  // the open empty folder keeps a row
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(s.items[i].x, z * float(i), 1e-3) << i;
    EXPECT_NEAR(s.items[i].y, fh, 1e-3);
    EXPECT_NEAR(s.items[i].width, z - 1, 1e-3);
  }
  EXPECT_NEAR(s.folders[1].y, fh + z, 1e-3);
  // The user's order: T0 last.
  texarr.folders[0].files[0].arrange = 2;
  texarr.folders[0].files[1].arrange = 0;
  texarr.folders[0].files[2].arrange = 1;
  s.drawItemsForTextures(0);
  EXPECT_NEAR(s.items[1].x, 0, 1e-3);
  EXPECT_NEAR(s.items[0].x, 2 * z, 1e-3);
  // A closed folder takes only its row.
  s.folders[0].open = 0;
  EXPECT_NEAR(s.drawItemsForTextures(0), 2 * fh + z, 1e-3);
  // Narrower than one 128-unit column: one column of the list's width.
  s.folders[0].open = 1;
  s.width = 100;
  s.drawItemsForTextures(0);
  EXPECT_NEAR(s.items[1].width, 99, 1e-3);
  EXPECT_NEAR(s.items[2].y, 100.0f / 6 + 100, 1e-3);
  // View 2: one texture per row, list width / 4 high.
  resourceView.textureView = 2;
  s.width = 400;
  s.drawItemsForTextures(0);
  EXPECT_NEAR(s.items[2].y, 100.0f / 3 + 100, 1e-3);
  EXPECT_NEAR(s.items[2].width, 400, 1e-3);
}

TEST_F(ResourceLists, IconGridPacksAndPresets) {
  // Brush icons 95 wide: 3 columns of 31.67.
  _sheet& s = sheet(19, 95);
  _item* icons = new _item[4];
  for (int i = 0; i < 4; i++) icons[i].folder = 0, icons[i].owner = 19;
  s.setItems(icons, 4);
  _folder* f = new _folder[1];
  s.setFolders(f, 1);
  const float z = 95.0f / 3;
  EXPECT_NEAR(s.drawItemsForBrprev(0), z / 2 + 2 * z, 1e-3);
  EXPECT_NEAR(s.items[2].x, 2 * z, 1e-3);
  EXPECT_NEAR(s.items[3].x, 0, 1e-3);
  EXPECT_NEAR(s.items[3].y, z / 2 + z, 1e-3);
  s.width = 20;  // narrower than a column
  s.drawItemsForBrprev(0);
  EXPECT_NEAR(s.items[1].x, 0, 1e-3);

  // A brush without presets shows one row; an empty texture pack nothing,
  // and its entry stays.
  brushf.assign(1, _brush{});
  numberOfBrushes = 1;
  brush = &brushf[0];
  brush->texPack.names.clear();
  brush->texPack.current = 2;
  _sheet& p = sheet(79, 200);
  p.setItems(new _item[3], 3);
  EXPECT_FLOAT_EQ(p.drawItemsForBrushPresets(0), 19);
  EXPECT_EQ(p.items[1].visible, 0);
  brush->presets.resize(2);
  EXPECT_FLOAT_EQ(p.drawItemsForBrushPresets(0), 57);
  EXPECT_FLOAT_EQ(p.drawItemsForTextures_pack(0), 0);
  EXPECT_EQ(brush->texPack.current, 2);
  EXPECT_EQ(p.items[0].visible, 0);

  // The form packs start with the current brush's own row.
  _sheet& k = sheet(12, 200);
  k.scroll = -10;
  k.setItems(new _item[2], 2);
  k.items[1].folder = 0;
  k.setFolders(new _folder[1], 1);
  bfp.packs.assign(2, _pack{});
  EXPECT_FLOAT_EQ(k.drawItemsForBrformsPack2(0), 50 + 16 + 50);
  EXPECT_FLOAT_EQ(k.items[0].y, -10);
  EXPECT_FLOAT_EQ(k.items[1].y, -10 + 50 + 16);
}


// Dragging T0 of the 400-wide grid [T0, T1, T2]: where the pointer is in
// the cells gives the drop, and the release moves T0 there.
TEST_F(ResourceLists, TextureDropTable) {
  GETProfilePath();
  createCorvendaleFolders(0);
  textures();
  wnd[14].x = wnd[14].y = 0;
  _sheet& s = sheet(14, 400);
  s.initForTextures();
  s.drawItemsForTextures(0);
  const float z = 400.0f / 3, cy = s.items[0].y + z / 2;
  struct Case { const char* what; float x, y; int drop; uint8_t intoFolder; };
  const Case cases[] = {
      {"right half of T2", 2 * z + 3 * z / 4, cy, 2, 0},
      {"left half of T2", 2 * z + z / 4, cy, 1, 0},      // before T2: after T1
      {"left half of T1", z + z / 4, cy, -1, 0},         // the cell right after T0
      {"right half of T1", z + 3 * z / 4, cy, 1, 0},
      // The ghost's top near the empty folder's row.
      {"over the empty folder B", 5, s.folders[1].y + s.items[0].height / 2 + 2, 1, 1},
  };
  for (const Case& c : cases) {
    irf->currentTexture = 0;
    tool = kToolTextureDrag, irf->pointerCaptured = 1, s.dragItem = 0;
    mousex = c.x, mousey = c.y;
    s.drawItemsForTextures(0);
    EXPECT_EQ(s.dropPos, c.drop) << c.what;
    if (c.drop >= 0) {
      EXPECT_EQ(resourceView.dropIntoFolder, c.intoFolder) << c.what;
    }
  }
  // The release on T2's right half: T1, T2, T0 on screen and in the file.
  mousex = 2 * z + 3 * z / 4, mousey = cy;
  s.drawItemsForTextures(0);
  s.getMessage_forTextures(kMsgLeftUp);
  EXPECT_EQ(tool, kToolInterface);
  EXPECT_EQ(irf->pointerCaptured, 0);
  s.drawItemsForTextures(0);
  EXPECT_NEAR(s.items[1].x, 0, 1e-3);
  EXPECT_NEAR(s.items[2].x, z, 1e-3);
  EXPECT_NEAR(s.items[0].x, 2 * z, 1e-3);
  texarr.loadList();
  EXPECT_EQ(texarr.findFiles_id_ByArrange(0, 0), 1);
  EXPECT_EQ(texarr.findFiles_id_ByArrange(0, 2), 0);
}

// A click on a texture chooses it; a drag starts only from the chosen one
// and never while hand scrolling.
TEST_F(ResourceLists, TextureChoiceAndDragStart) {
  textures();
  wnd[14].x = wnd[14].y = 0;
  _sheet& s = sheet(14, 400);
  s.initForTextures();
  s.drawItemsForTextures(0);
  irf->currentTexture = 0;
  const float z = 400.0f / 3, cy = s.items[0].y + z / 2;
  tool = kToolInterface;
  mousex = mousestartx = z + 10, mousey = mousestarty = cy;
  s.getMessage_forTextures(kMsgMove);
  s.getMessage_forTextures(kMsgLeftUp);
  EXPECT_EQ(irf->currentTexture, 1);
  EXPECT_EQ(irf->chosenTexture, 1);
  // Mode 1: moving with the pen down on the chosen texture starts its drag.
  listState.barMode = 1;
  wacom->penDown = 1;
  mousex += 5;
  s.getMessage_forTextures(kMsgMove);
  s.getMessage_forTextures(kMsgMove);
  EXPECT_EQ(tool, kToolTextureDrag);
  EXPECT_EQ(s.dragItem, 1);
  wacom->penDown = 0;
  irf->pointerCaptured = 0;
  tool = kToolHandScroll;
  s.getMessage_forTextures(kMsgLeftUp);
  EXPECT_EQ(irf->currentTexture, 1);
  tool = kToolInterface;
}


// A double click renames only the chosen texture, only on its name and
// only in views 1 and 2; the typed name must be a plain file name.
TEST_F(ResourceLists, TextureRenameStartsOnlyOnTheChosenName) {
  GETProfilePath();
  createCorvendaleFolders(0);
  textures();
  for (int i = 0; i < 3; i++) {
    const fs::path f = fs::path(cvtest::homeDir()) / "Corvendale/Brush/Textures/A" / ("T" + std::to_string(i) + ".png");
    fs::create_directories(f.parent_path());
    std::ofstream(f) << "x";
  }
  wnd[14].x = wnd[14].y = 0;
  createObj_Textures(wnd[14]);
  _sheet& s = sheet(14, 400);
  s.initForTextures();
  irf->currentTexture = 1;
  struct Case { int view; int item; float dy; bool starts; };
  const Case cases[] = {
      {1, 1, -5, true},    // the name strip at the cell's foot
      {1, 1, -40, false},  // the picture above it
      {1, 2, -5, false},   // not the chosen texture
      {0, 1, -5, false},   // view 0 has no names
      {2, 1, 0, true},     // rows: the name beside the preview
  };
  for (const Case& c : cases) {
    resourceView.textureView = c.view;
    s.drawItemsForTextures(0);
    const _item& it = s.items[c.item];
    tool = kToolInterface, irf->pointerCaptured = 0, resourceView.renaming = -1;
    mousex = c.view == 2 ? it.x + it.height + 20 : it.x + it.width / 2;
    mousey = c.view == 2 ? it.y + it.height / 2 : it.y + it.height + c.dy;
    s.getMessage_forTextures(kMsgDoubleClick);
    EXPECT_EQ(wnd[14].edits[0].active(), c.starts) << c.view << " " << c.item << " " << c.dy;
    if (c.starts) {
      EXPECT_EQ(wnd[14].edits[0].text, L"T1");
    }
  }
  // Confirming a name with a slash changes nothing; a plain one renames.
  _edit& e = wnd[14].edits[0];
  e.text = L"a/b";
  e.confirm();
  EXPECT_EQ(texturef[1].relPath, L"A/T1.png");
  s.getMessage_forTextures(kMsgDoubleClick);
  ASSERT_TRUE(e.active());
  e.text = L"Grain";
  e.confirm();
  EXPECT_EQ(texturef[1].relPath, L"A/Grain.png");
  tool = kToolInterface;
}

}  // namespace
