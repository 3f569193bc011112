// The document settings window: live changes that Cancel takes back, OK as
// one undo step and one script action, its height, the texture size and
// the texture chooser scrolled to the paper's texture.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "../ui/ui_fixture.h"
#include "gldraw/gldraw_globals.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "dialogs/document_properties/document_properties.h"
#include "dialogs/document_properties/paper_preview.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/options.h"
#include "library/library_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/messages.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

// Opens the window on a 300 x 200 document while the script records, so a test begins with the
// controls laid out and the canvas composited. Changes go through the window's messages and
// sliders, or straight into the document where a list would have set them.
class DocumentPropertiesTest : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    savedSteps = opt.undoSteps.val, savedMemory = opt.undoMemory.val;
    opt.undoSteps.val = 100, opt.undoMemory.val = 4000;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].newCanvas(300, 200, L"Untitled");
    for (int id : {kWndCombobox, kWndDocprop}) wndRow(id).create(wnd[id]);
    if (!script) script = new _script, ownScript = true;
    script->mode = 3;
    showMenuWnd(kWndDocprop, 100, 100);
    // The first layout has to run before a test reaches for sliders and buttons by index.
    send(kMsgMove);
    upload();
  }
  void TearDown() override {
    // Recording is stopped first, since a script this fixture did not make lives on after the
    // test.
    if (script) script->mode = 0;
    if (ownScript) delete script, script = nullptr;
    delete[] doc;
    doc = nullptr;
    opt.undoSteps.val = savedSteps, opt.undoMemory.val = savedMemory;
    UiTest::TearDown();
  }
  _DOCUMENT& d() { return doc[1]; }
  _wnd& w() { return wnd[kWndDocprop]; }
  void send(unsigned msg) {
    w().layoutOnly = 1;
    wndRow(kWndDocprop).draw(w());
    w().layoutOnly = 0;
    wndRow(kWndDocprop).message(w(), msg);
  }
  // Tag 2 is the background list, where item 1 is black and item 0 the mode the document starts
  // with.
  void choose(int tag, int item) {
    irf->combobox.owner = kWndDocprop, irf->combobox.tag = tag, irf->combobox.result = item;
    send(kMsgComboChosen);
  }
  // Refreshes the document, then draws the whole canvas, so renderdata holds the present look and
  // not an earlier one.
  void upload() {
    d().refresh();
    d().canvas.putx1 = 0, d().canvas.puty1 = 0;
    d().canvas.putx2 = d().canvas.width, d().canvas.puty2 = d().canvas.height;
    d().canvas.drawSubImage();
  }
  // Returns a copy, so a picture taken before a change can be compared with one taken after it.
  // With no renderdata it is empty, which a caller must rule out before comparing.
  std::vector<uint8_t> composite() {
    upload();
    const size_t n = size_t(d().canvas.width) * size_t(d().canvas.height) * 4;
    return d().renderdata ? std::vector<uint8_t>(d().renderdata, d().renderdata + n) : std::vector<uint8_t>();
  }

  float savedSteps = 0, savedMemory = 0;
  bool ownScript = false;
};

}  // namespace

TEST_F(DocumentPropertiesTest, OkIsOneUndoStepAndOneScriptAction) {
  const int steps = d().ctrlz.pos, actions = script->count;
  // Three live changes before one OK, ending on a background other than the first, must still add
  // a single step and a single action.
  choose(2, 1);
  choose(2, 0);
  choose(2, 1);
  send(kMsgConfirm);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(d().bgMode, 1);
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  EXPECT_EQ(script->count, actions + 1);
  EXPECT_EQ(script->actions[size_t(actions)].type, 15);
  // Opened again and closed by OK without a change: the action only.
  showMenuWnd(kWndDocprop, 100, 100);
  send(kMsgMove);
  send(kMsgConfirm);
  // Nothing differed from the state at opening, so the undo position stays where the first OK left
  // it, while the script gets its second action.
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  EXPECT_EQ(script->count, actions + 2);
}

TEST_F(DocumentPropertiesTest, HeightFollowsTheTextureAndSmallSizesBecomeTen) {
  send(kMsgMove);
  EXPECT_EQ(w().h, 170);
  // The flag is set by hand, without doEnable. The window's height is worked out during layout, so
  // a move follows to take it from 170 to 430.
  d().paperTexture.enabled = 1;
  send(kMsgMove);
  EXPECT_EQ(w().h, 430);
  _polzun& size = w().polzuns[0];
  ASSERT_EQ(size.paramId, 229);
  // 5 is under the slider's minimum, so both the slider's value and the paper's size must end at
  // 10.
  size.setParam(5);
  EXPECT_EQ(d().paperTexture.sizeValue.val, 10);
  EXPECT_EQ(d().paperTexture.size, 10);
  d().paperTexture.enabled = 0;
}

namespace {

// The texture library replaced by two small textures of the test's own.
class LibraryTexturesTest : public DocumentPropertiesTest {
 protected:
  void SetUp() override {
    DocumentPropertiesTest::SetUp();
    // A skip in the base SetUp ends just that function, so it is checked again here before the
    // document and the library are touched.
    if (IsSkipped()) return;
    savedTextures = std::move(texturef);
    savedCount = numberOfTextures;
    texturef.assign(2, _texture());
    for (int i = 0; i < 2; ++i) {
      _texture& t = texturef[size_t(i)];
      t.name = i == 0 ? L"Grain" : L"Canvas";
      t.width = t.height = 16;
      // The texture points at the fixture's own array, so the bytes written on the next line show
      // through it, and the array must live as long as the texture is in use.
      t.grey = grey[i];
      // The product wraps at 256, which gives the two textures different patterns: byte 100 is 300
      // - 256 = 44 in the first and 400 - 256 = 144 in the second.
      for (int k = 0; k < 256; ++k) grey[i][k] = uint8_t(k * (i + 3));
    }
    numberOfTextures = 2;
  }
  void TearDown() override {
    // The paper made from the test's textures goes before the library is put back, and the base
    // TearDown comes last because it deletes the document used here.
    d().paperTexture.destroy();
    d().paperTexture.enabled = 0;
    texturef = std::move(savedTextures);
    numberOfTextures = savedCount;
    DocumentPropertiesTest::TearDown();
  }

  uint8_t grey[2][256] = {};
  std::vector<_texture> savedTextures;
  int32_t savedCount = 0;
};

// The new-document window's paper preview: window 67 edits the settings of
// the document to be made, on two small library textures of its own.
class PaperPreviewTest : public LibraryTexturesTest {
 protected:
  void SetUp() override {
    LibraryTexturesTest::SetUp();
    if (IsSkipped()) return;
    // The base fixture left the window open on the current document. It is closed here so that
    // Start is what opens it for the preview.
    w().shown = 0;
    wndRow(kWndFileNew).create(wnd[kWndFileNew]);
    // Fields 1 and 2 are the width and height of the document to be made.
    wnd[kWndFileNew].edits[1].number = 1600, wnd[kWndFileNew].edits[2].number = 900;
    resetPreview();
    nftex.edited.tex.enabled = newfile.settings.tex.enabled = 1;
  }
  void TearDown() override {
    resetPreview();
    newfile.settings.tex.enabled = 0;
    LibraryTexturesTest::TearDown();
  }
  // Ends any running preview first, then sets both the edited and the saved settings to defaults,
  // so nothing from an earlier test can come back through Cancel.
  static void resetPreview() {
    nftex.cancel();
    const _docset fresh;
    equateDocsets(&nftex.edited, &fresh);
    equateDocsets(&nftex.saved, &fresh);
  }
  // Aims 5 pixels inside the box's top left corner. The move comes before the press, so the window
  // has laid out and met the pointer by then.
  void click(_cheackbtn& c) {
    mousex = mousestartx = w().x + c.x + 5, mousey = mousestarty = w().y + c.y + 5;
    send(kMsgMove);
    pen.penDown = 1;
    send(kMsgLeftDown);
    pen.penDown = 0;
    send(kMsgLeftUp);
  }
};

}  // namespace

// Background, texture size and blend modes all change the document at
// once; Cancel takes every one back, the texture at its old size.
TEST_F(LibraryTexturesTest, CancelTakesBackTheLiveChangesWithoutAStep) {
  // Cancel goes back to the state at opening. The window is therefore closed, the paper given its
  // texture, and the window opened again, so that the textured paper is what Cancel must restore.
  send(kMsgCancel);  // opened again over a textured paper
  _doctex& t = d().paperTexture;
  t.textureIndex = 0;
  t.doEnable();
  ASSERT_EQ(t.size, 512);
  showMenuWnd(kWndDocprop, 100, 100);
  send(kMsgMove);
  const std::vector<uint8_t> before = composite();
  ASSERT_FALSE(before.empty());
  // Copies the texture's own bytes as well. After Cancel they are compared one by one, so a
  // texture rebuilt at the wrong size or from other settings would show.
  const std::vector<uint8_t> paperBefore(t.paperData, t.paperData + size_t(t.width) * size_t(t.height) * size_t(t.channels()));
  const int steps = d().ctrlz.pos;
  _polzun& size = w().polzuns[0];
  ASSERT_EQ(size.paramId, 229);
  size.setParam(40);
  size.onEndMove();  // as a released drag ends it
  EXPECT_EQ(t.size, 40);
  EXPECT_NE(composite(), before) << "the smaller texture shows at once";
  choose(2, 1);  // black, at once
  EXPECT_EQ(d().bgMode, 1);
  d().paperTexture.underBlend = 5, d().paperTexture.overBlend = 13;  // as the lists set them
  send(kMsgCancel);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(d().bgMode, 0);
  // 3 and 12 are the blend modes the paper had at opening.
  EXPECT_EQ(t.underBlend, 3);
  EXPECT_EQ(t.overBlend, 12);
  EXPECT_EQ(t.size, 512);
  EXPECT_FLOAT_EQ(t.sizeValue.val, 512);
  // Must hold before the next line reads through paperData.
  ASSERT_TRUE(t.enabled && t.paperData);
  EXPECT_EQ(std::vector<uint8_t>(t.paperData, t.paperData + paperBefore.size()), paperBefore);
  EXPECT_EQ(composite(), before);
  EXPECT_EQ(d().ctrlz.pos, steps);
}

// The texture preview opens the library as the paper's chooser, scrolled
// so that the paper's texture stands in the middle of the list.
TEST_F(LibraryTexturesTest, TheChooserScrollsToThePapersTexture) {
  texturef.assign(60, _texture());
  for (size_t i = 0; i < texturef.size(); ++i) {
    texturef[i].name = L"T" + std::to_wstring(i);
    texturef[i].width = texturef[i].height = 16;
    texturef[i].grey = grey[0];
    texturef[i].present = 1;
  }
  numberOfTextures = 60;
  const std::vector<std::wstring> folders = textureFolders;
  // The folder list is set before the library window is created, so that its list comes up with
  // exactly this one folder. The folder is then opened so that its textures are laid out.
  textureFolders.assign(1, L"Paper");
  _wnd& lib = wnd[kWndTextures];
  wndRow(kWndTextures).create(lib);
  lib.w = 300, lib.h = 300;
  _sheet* list = sheetOf(kWndTextures, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->folderCount, 1);
  list->folders[0].open = 1;
  send(kMsgCancel);
  _doctex& t = d().paperTexture;
  // 50 has enough list on both sides to stand in the middle; 0 and 59 are the ends, where the
  // scroll has to stop short of centring.
  for (int entry : {50, 0, 59}) {
    t.textureIndex = entry;
    t.doEnable();
    // Back to the top each time, so a position left by the entry before can't pass for the right
    // one.
    list->scroll = 0;
    lib.shown = 0;
    showMenuWnd(kWndDocprop, 100, 100);
    send(kMsgMove);
    // Button 3 is the texture preview, and a click on it opens the library.
    const _button& b = w().buttons[3];
    mousex = mousestartx = w().x + b.x + b.w / 2, mousey = mousestarty = w().y + b.y + b.h / 2;
    send(kMsgMove);
    pen.penDown = 1;
    send(kMsgLeftDown);
    pen.penDown = 0;
    send(kMsgLeftUp);
    ASSERT_TRUE(lib.shown) << entry;
    // A layout pass without real drawing, so the items' places and the scroll are up to date for
    // the checks.
    notRealDrawFl = true;
    wndRow(kWndTextures).draw(lib);
    notRealDrawFl = false;
    const _item& it = list->items[entry];
    ASSERT_GT(list->contentHeight, list->height * 2) << "a list longer than its window";
    if (entry == 0) {
      EXPECT_FLOAT_EQ(list->scroll, 0) << "the top stays at the top";
    } else if (entry == 59) {
      // The scroll runs from 0 down to a negative end: a list 200 high with 1000 of content would
      // stop at -800.
      EXPECT_FLOAT_EQ(list->scroll, list->height - list->contentHeight) << "the end stays at the bottom";
    } else {
      EXPECT_NEAR(it.y + it.height / 2, list->height / 2, 1) << entry;
    }
    EXPECT_GE(it.y, 0) << entry;
    EXPECT_LE(it.y + it.height, list->height + 1) << entry;
    lib.shown = 0;
    send(kMsgCancel);
  }
  irf->modalOpen = 0;
  // The fixture saves the textures but not the folders, so the test puts them back itself.
  textureFolders = folders;
}

TEST_F(PaperPreviewTest, CancelAfterEverySliderRestoresEveryValueAndTheTexture) {
  nftex.Start();
  ASSERT_TRUE(nftex.active);
  EXPECT_TRUE(w().shown);
  EXPECT_FALSE(wnd[kWndFileNew].shown);
  EXPECT_EQ(w().w, 1024) << "the preview's own size";
  EXPECT_NE(nftex.paperTex, 0u);
  // A reference, so the checks after Cancel read the live settings and not a copy from before.
  const _doctex& t = nftex.edited.tex;
  const float before[7] = {t.sizeValue.val, t.contrast.val,    t.brightness.val, t.offsetX.val,
                           t.offsetY.val,   t.underOpacity.val, t.overOpacity.val};
  const float values[7] = {700, 150, 40, 0.25f, 0.75f, 0.3f, 0.6f};
  send(kMsgMove);
  // The seven sliders stand in the same order as the values and the before and after arrays, so
  // one index serves all of them.
  for (int i = 0; i < 7; ++i) w().polzuns[size_t(i)].setParam(values[i]);
  EXPECT_EQ(t.size, 700);
  EXPECT_FLOAT_EQ(t.overOpacity.val, 0.6f);
  nftex.edited.tex.textureIndex = 1;  // as the texture chooser leaves it
  send(kMsgCancel);
  EXPECT_FALSE(nftex.active);
  EXPECT_FALSE(w().shown);
  EXPECT_TRUE(wnd[kWndFileNew].shown) << "the new-document window comes back";
  const float after[7] = {t.sizeValue.val, t.contrast.val,    t.brightness.val, t.offsetX.val,
                          t.offsetY.val,   t.underOpacity.val, t.overOpacity.val};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << "slider " << i;
  EXPECT_EQ(t.textureIndex, 0);
  EXPECT_EQ(nftex.paperTex, 0u);
  // OK hands the edited settings to the new document instead.
  nftex.Start();
  send(kMsgMove);
  // The same kind of edits as before, this time ended by OK: size 300 and texture 1 must arrive in
  // newfile.settings.
  w().polzuns[0].setParam(300);
  nftex.edited.tex.textureIndex = 1;
  send(kMsgConfirm);
  EXPECT_FALSE(nftex.active);
  EXPECT_EQ(newfile.settings.tex.size, 300);
  EXPECT_EQ(newfile.settings.tex.textureIndex, 1);
  EXPECT_EQ(d().paperTexture.enabled, 0) << "the current document is left alone";
}

TEST_F(PaperPreviewTest, TheDocumentsProportionsFitTheFrame) {
  struct Row {
    // The two extremes of the size limits, lying and standing, and an ordinary shape. 1600 x 900
    // is held by the width: 984 / 1600 = 0.615, which makes it 553.5 high.
    float docW, docH;
  } rows[] = {{30000, 8}, {8, 30000}, {1600, 900}};
  for (const Row& r : rows) {
    const _previewfit f = fitPreview(984, 700, r.docW, r.docH);
    EXPECT_LE(f.w, 984.001f);
    EXPECT_LE(f.h, 700.001f);
    EXPECT_TRUE(std::fabs(f.w - 984) < 0.01f || std::fabs(f.h - 700) < 0.01f) << r.docW << "x" << r.docH;
    // The tolerance is a thousandth of the ratio itself, because the ratios run from about 0.00027
    // to 3750 and no fixed number would suit both.
    EXPECT_NEAR(f.w / f.h, r.docW / r.docH, r.docW / r.docH * 1e-3f);
    EXPECT_NEAR(f.x * 2 + f.w, 984, 0.01f) << "centred";
    EXPECT_NEAR(f.y * 2 + f.h, 700, 0.01f);
  }
  const _previewfit wide = fitPreview(984, 700, 30000, 8);
  EXPECT_FLOAT_EQ(wide.w, 984);
  // 984 * 8 / 30000 is about 0.26, so a very flat document may be thickened a little but must stay
  // under 3.
  EXPECT_LT(wide.h, 3) << "a few pixels high at most";
}

TEST_F(PaperPreviewTest, MirroringChangesTheWrapModeNotThePicture) {
  nftex.Start();
  ASSERT_NE(nftex.pictureTex, 0u) << "the installed sample picture";
  const uint32_t picture = nftex.pictureTex, paper = nftex.paperTex;
  send(kMsgMove);
  _cheackbtn& mirror = w().checkButtons[4];
  // Makes sure the box has a place in the window, as the click is aimed from its coordinates.
  ASSERT_GT(mirror.y, -1000);
  click(mirror);
  EXPECT_EQ(nftex.edited.tex.mirrored, 1);
  // The same texture names as before the click show that neither picture was made again.
  EXPECT_EQ(nftex.pictureTex, picture);
  EXPECT_EQ(nftex.paperTex, paper);
  for (int m : {1, 0}) {
    // The flag is set directly and draw has to pass it on, so the wrap mode is read back from the
    // paper's texture after each draw, first on and then off.
    nftex.edited.tex.mirrored = uint8_t(m);
    nftex.draw(40);
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, nftex.paperTex);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, m ? GL_MIRRORED_REPEAT : GL_REPEAT);
  }
}

TEST_F(PaperPreviewTest, WithoutTheSamplePictureThereIsNoPicture) {
  const char* was = std::getenv("CORVENDALE_DATA");
  // A copy, because the pointer from getenv may no longer be good once setenv has run.
  const std::string keep = was ? was : "";
  setenv("CORVENDALE_DATA", "/nonexistent-corvendale-data", 1);
  nftex.Start();
  // Put back right after Start and before the checks, so later tests find the environment as it
  // was. A variable that was not set is removed, not left empty.
  if (was) setenv("CORVENDALE_DATA", keep.c_str(), 1);
  else unsetenv("CORVENDALE_DATA");
  EXPECT_TRUE(nftex.active);
  EXPECT_EQ(nftex.pictureTex, 0u);
  EXPECT_EQ(nftex.picWidth, 0);
  nftex.draw(40);  // draws without it
}
